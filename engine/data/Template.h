#pragma once
// An immutable, fully checked object tree loaded from a data file: an object
// template, or a scene (a list of root objects). Instancing builds new objects and
// points references inside the tree at the new copies. A template's identity is the
// identity of its asset (the pool keys on it).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Registry.h"

namespace cw {

class AssetSource;
class GameObject;
class Scene;
class Transform;

class Template {
 public:
  struct ComponentEntry {
    const TypeDesc* type = nullptr;
    bool enabled = true;
    std::vector<FieldDesc<Component>::Setter> setters;
  };
  struct Node {
    int parent = -1;
    std::string name;
    int layer = 0;
    bool active = true;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    bool hasPosition = false, hasRotation = false, hasScale = false, hasName = false;
    bool hasLayer = false, hasActive = false;
    std::shared_ptr<const Template> nested;  // an instance of another template
    std::vector<ComponentEntry> components;
  };

  static std::shared_ptr<Template> LoadAsset(AssetSource& source);

  const std::string& path() const { return path_; }
  const std::vector<Node>& nodes() const { return nodes_; }
  bool isScene() const { return isScene_; }
  const std::string& rootName() const { return nodes_.front().name; }

  // A copy at the template's own pose, a root object of `scene`; created now.
  GameObject* Instantiate(Scene& scene) const;
  GameObject* Instantiate(Scene& scene, const Vec3& position, const Quat& rotation, Transform* parent = nullptr) const;
  // Every root object of a scene file, created in one batch.
  void InstantiateScene(Scene& scene) const;

  // Builds without creating (Awake) anything; the caller finishes the returned roots.
  std::vector<GameObject*> Build(Scene& scene, Transform* parent) const;

 private:
  std::string path_;
  bool isScene_ = false;
  std::vector<Node> nodes_;
};

// Instancing into the running engine's scene.
GameObject* Instantiate(const Template& t);
GameObject* Instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);

}  // namespace cw
