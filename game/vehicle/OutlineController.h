#pragma once
// Owns the colour of the one outline material every car highlight shares: pulses its
// opacity along a curve, and changes its colour by fading out, swapping and fading in,
// telling the components that asked at the swap point (while the outline is invisible).
#include <memory>

#include "engine/anim/Curve.h"
#include "engine/core/Math.h"
#include "engine/scene/CallbackList.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class Material;

class OutlineController : public Component {
 public:
  std::shared_ptr<Material> pulseMaterial;
  AnimationCurve curve;
  float pulseLength = 1;
  CallbackList<> ColorSwapped;
  float swapHalfTime = 0.25f;

  static float ApplySpeed();
  template <class C>
  static void Subscribe(C* target, void (C::*op)()) {
    if (OutlineController* o = instance.Get()) o->ColorSwapped.Add(target, op);
  }
  template <class C>
  static void Unsibscribe(C* target, void (C::*op)()) {
    if (OutlineController* o = instance.Get()) o->ColorSwapped.Remove(target, op);
  }
  // Fades the outline out, switches to newColor's red, green and blue, raises
  // ColorSwapped and fades in to newColor's alpha. A swap in progress is abandoned
  // where it stands; its subscribers run at the new swap point.
  static void SwapColor(const Color& newColor);

  // The controller of the running scene, or null.
  static OutlineController* Current() { return instance.Get(); }
  // The outline colour before the multiplier and the pulse; its alpha is the swap fade.
  const Color& CurrentColor() const { return color; }
  bool swapping() const { return swapRunning; }

  void Awake() override;
  void Update() override;
  static void Describe(TypeBuilder<OutlineController>& d);

 private:
  Routine SwappingColor(Color newColor, uint64_t token);

  float _applySpeed = 1;
  Color color{0, 0, 0, 0};
  Color baseMultiplier{1, 1, 1, 1};
  RoutineHandle swapRoutine = 0;
  // Which start of the swap routine is the current one: an abandoned run that is
  // still on the stack (a callback swapped again) stops at its next step.
  uint64_t swapToken = 0;
  bool swapRunning = false;
  static inline Ref<OutlineController> instance;
  double offset = 0;
};

}  // namespace cw
