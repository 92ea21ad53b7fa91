#pragma once
// Eases the camera towards a fixed offset from the vehicle and adds one screen
// shake merged from every sender's standing request. On the start screen it frames more of the
// road ahead and the scenery from `menuOffset`, looking down `menuPitch` degrees and drifting
// slowly from side to side; once play starts it settles into the follow view in `settleTime` s.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class CameraBehaviour : public Component {
 public:
  float speed = 0;
  Vec3 offset{0};
  Vec3 menuOffset{0};  // all zero: the start screen has the follow view
  float menuPitch = 30;
  float settleTime = 1.2f;
  float driftRadius = 1.0f;   // sideways, world units
  float driftPeriod = 14.0f;  // seconds of one sway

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
  // 0 while the start screen's view holds, rising to 1 as the follow view takes over.
  float followWeight() const;

 private:
  Ref<GameObject> target;
  static inline Ref<CameraBehaviour> instance;
  float nextShakeTime = 0;
  Vec3 targetShakeOffset{0};
  Vec3 currentShakeOffset{0};
  std::vector<Request> shakeParams;
  Quat followRotation_{1, 0, 0, 0};
  bool framed_ = false;   // the first frame has chosen the start view or the follow view
  float settled_ = 1.0f;  // time share of the settling, 1 when done
};

}  // namespace cw
