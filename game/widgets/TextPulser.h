#pragma once
// A human's call for help: a flat sprite above it that, cycle after cycle, grows, rises and
// fades along a curve, turns to a new random heading at each new cycle, and shows only while
// the vehicle is near. Once `stop` is set it finishes its cycle, hides and switches itself off.
#include "engine/anim/Curve.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class MeshRenderer;

class TextPulser : public Component {
 public:
  AnimationCurve curve;
  float verticalMultiplier = 0;
  float amplitude = 0;
  float duration = 0;
  float colorMultiplier = 2;
  bool stop = false;
  // Stands facing the camera, upright on the screen and rising straight up, whatever the object
  // it sits on does (a car pushed over), instead of lying flat at a new heading each cycle.
  bool faceCamera = false;
  float standHeight = 0;  // facing the camera, how far above the object it sits on it starts

  // 1 within 5 units of the vehicle, 0 from 15 on, linear in the squared distance between.
  static float Nearness(float squaredDistance);
  // The opacity at curve value c and nearness n (above 1 draws opaque).
  static float Alpha(float colorMultiplier, float c, float n);

  float current() const { return current_; }
  const Color& color() const { return color_; }
  MeshRenderer* text() const;
  // Pulsing again from the start of a cycle, for a pooled human handed out again.
  void Restart();

  void Awake() override;
  void Update() override;
  static void Describe(TypeBuilder<TextPulser>& d);

 private:
  void SetColor(const Color& c);
  void FaceCamera(float rise);

  Ref<MeshRenderer> text_;
  Color color_{1, 1, 1, 1};
  float current_ = 0;
  Ref<GameObject> host_;
};

}  // namespace cw
