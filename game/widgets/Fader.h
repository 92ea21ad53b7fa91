#pragma once
// Fades the interface graphic on its object (an image or a text) from its current colour to a
// target colour over a given time, in unscaled or scaled time, and switches the graphic off
// once it has faded to full transparency. While blocked, the latest fade request is held back
// and runs when the block is lifted.
#include <functional>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class Graphic;

class Fader : public Component {
 public:
  bool fadeOffOnEnable = false;  // on enable, bring the graphic in (transparent to white)
  bool fadeOnOnEnable = false;   // on enable, take the graphic out (opaque to transparent)

  // To opaque white in 0.25 s of unscaled time after a wait of `delay` x 0.25 s.
  void FadeOn(float delay);
  void FadeOn(Color color, float time);
  // To the current colour with alpha 0, in unscaled or in scaled time.
  void FadeOff(float time);
  void FadeOffNonRealtime(float time);
  // Switches the fader's object off as soon as no fade runs (at once when idle).
  void DisableSafety();
  bool Block() const { return _block; }
  void SetBlock(bool block);

  const Color& targetColor() const { return targetColor_; }
  // Progress of the fade: 1 or more idle, below 0 waiting to start.
  float coef() const { return coef_; }

  void OnEnable() override;
  void Update() override;
  static void Describe(TypeBuilder<Fader>& d);

 private:
  void Fade(Color newColor, float time, bool newRealtimeFlag, bool resetCurrentColor);
  Graphic* image();

  std::function<void()> fadeOffer;  // the request held back while blocked
  Ref<Graphic> _image;
  float coef_ = 1;
  bool realtime = true;
  float fadingSpeed = 0;
  Color targetColor_{0, 0, 0, 0};
  Color prevColor{0, 0, 0, 0};
  bool _block = false;
};

}  // namespace cw
