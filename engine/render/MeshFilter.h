#pragma once
// Holds the mesh a renderer on the same object draws: authored as a primitive and a size, or
// set by code. Objects authored with the same primitive and size share one mesh, so they draw
// instanced.
#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace cw {

enum class MeshPrimitive { None, Box, Sphere, Cylinder, Capsule, Plane, Cone };

class MeshFilter : public Component {
 public:
  MeshPrimitive primitive = MeshPrimitive::None;
  Vec3 size{1, 1, 1};

  // The mesh as shared with others (a primitive is made when the object is built, or on first
  // use when set by code).
  const std::shared_ptr<Mesh>& sharedMesh();
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);
  // This holder's own mesh: a copy of the shared one, made on first use, so that changing it
  // touches no other object.
  const std::shared_ptr<Mesh>& mesh();
  void SetMesh(std::shared_ptr<Mesh> mesh);

  static void Describe(TypeBuilder<MeshFilter>& d);
  void OnBuilt() override { sharedMesh(); }

 private:
  // The renderer on this object judged its box by the mesh it had.
  void TellRenderer();

  std::shared_ptr<Mesh> mesh_;
  bool own_ = false;
};

}  // namespace cw
