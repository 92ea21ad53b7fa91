#pragma once
// Shows a new player how to steer: a hand that presses on the lower screen and drags from side
// to side, with a line of text (the arrow keys on a desktop, where no touch has been seen).
// As hint 2's piece it shows from the start of play until the first steering input, then
// reports done through the SimpleAction on its object and switches itself off. As the idle
// reminder it shows its `content` whenever play runs, the start-up drive is over, and the
// vehicle has stood still with no steering for `idleSeconds`, on a player's first levels only.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class RectTransform;
class Text;

class SteerGuide : public Component {
 public:
  Ref<RectTransform> hand;
  Ref<Text> label;
  std::string touchText = "Drag on the lower screen to steer";
  std::string keysText = "Steer with the arrow keys or a drag";
  float dragDistance = 150;  // canvas units to each side
  float cycleSeconds = 1.8f;

  bool reminder = false;
  Ref<GameObject> content;  // what the reminder shows and hides
  float idleSeconds = 1.5f;
  int maxCompletedLevels = 3;
  float stillSpeed = 0.5f;  // units per second below which the vehicle stands still

  // Whether a touch has reached the game in this run (else it is played with mouse and keys).
  static bool TouchSeen();
  // The hand's offset from its rest place and its scale at `phase` (0..1) of the motion: it
  // presses, drags right, left, back to the middle, and lifts.
  static void HandPose(float phase, float drag, float& offsetX, float& scale);
  // Whether the reminder should show, from what it sees.
  static bool ReminderWanted(bool playing, float stillFor, float idleSeconds, int completed, int maxCompleted);

  bool shown() const { return shown_; }
  // Whether a hint piece is on screen (the reminder waits for it to go).
  static bool LessonShowing();

  void Start() override;
  void Update() override;
  static void Describe(TypeBuilder<SteerGuide>& d);

 private:
  void Animate();
  void Show(bool on);

  float phase_ = 0;
  float stillFor_ = 0;
  bool shown_ = false;
  float handRestX_ = 0;
  static inline Ref<SteerGuide> lesson_;
};

}  // namespace cw
