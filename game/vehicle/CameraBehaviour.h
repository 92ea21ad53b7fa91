#pragma once
// Eases the camera towards a fixed offset from the vehicle and adds one screen
// shake merged from every sender's standing request.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class CameraBehaviour : public Component {
 public:
  float speed = 0;
  Vec3 offset{0};

  // One standing request per sender, replaced by its next call.
  static void SetShakeScreen(float radius, float speed, Component* sender);

  // The merged request: the largest radius, and the speed rule for it.
  struct Shake {
    float radius = 0, speed = 0;
  };
  struct Request {
    Ref<Component> sender;
    float radius, speed;
  };
  static Shake Merge(const std::vector<Request>& requests);
  // The standing request of `sender`, or null when it has none (for tools and tests).
  static const Request* RequestOf(const Component* sender);

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  static void Describe(TypeBuilder<CameraBehaviour>& d);

  const Vec3& currentShake() const { return currentShakeOffset; }

 private:
  Ref<GameObject> target;
  static inline Ref<CameraBehaviour> instance;
  float nextShakeTime = 0;
  Vec3 targetShakeOffset{0};
  Vec3 currentShakeOffset{0};
  std::vector<Request> shakeParams;
};

}  // namespace cw
