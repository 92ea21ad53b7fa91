#pragma once
// The full-screen mask that frames level changes: an opening that shrinks to nothing and grows
// again at `speed` per second, centred on the vehicle's place on screen while it is partly open.
// It drives the mask material's "_Scale" (0 closed, `multiplier` fully open), "_Aspect",
// "_OffsetX" and "_OffsetY" (the opening's centre from the screen centre, right and up positive).
#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class Camera;
class Material;

class MaskController : public Component {
 public:
  std::shared_ptr<Material> maskShaderMaterial;
  float speed = 0;
  Vec2 shift{0, 0};
  bool shiftLock = false;

  static inline Ref<MaskController> instance;

  // Asks for an opening of `scale` (clamped to 0..1) of fully open.
  void SetScale(float scale);
  void SetSpeed(float newSpeed) { speed = newSpeed; }
  // Closed at once.
  void ResetMaterial();

  float scale() const { return scale_; }
  float goalScale() const { return goalScale_; }
  float multiplier() const { return multiplier_; }

  // The fully open value for a screen of `aspect` (width / height): 2 x aspect^2, as long as that
  // reaches past the screen's corners; on screens taller than 9:16 it would not, and the
  // opening is then the half-diagonal with a tenth to spare.
  static float FullyOpenScale(float aspect);

  // The vehicle's offset from the view centre in the mask's terms (screen widths right, screen
  // heights up) for a camera looking along `forward` with `up` and `right`.
  static Vec2 ScreenShift(const Vec3& toTarget, const Vec3& forward, const Vec3& up, const Vec3& right, float aspect,
                          float fieldOfView);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  static void Describe(TypeBuilder<MaskController>& d);

 private:
  void Send(const char* property, float value);
  void SendScale(float value);

  Ref<Camera> cam;
  Ref<GameObject> target;
  float scale_ = 0;
  float multiplier_ = 0;
  float goalScale_ = 0;
};

}  // namespace cw
