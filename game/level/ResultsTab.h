#pragma once
// The results panel. Hidden 3840 canvas units below its authored place until shown, it slides
// there at `showingSpeed`. CompleteLevel (the road's level-end list) reports the level completed
// with the rescued humans, then counts the human counter down one human at a time, filling the
// stars in proportion (a full row stands for all the level's humans), and shows the next-level
// button once the counter is empty or every star is full. It acts once per scene. Under the
// stars, `summary` names the level, the humans rescued of the level's own, and the nuts the
// level won (`nutCounter`'s, counted on while the last nuts fly in).
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class UIAnimationHelper;
class UICounter;
class Text;

class ResultsTab : public Component {
 public:
  static constexpr float kHideDrop = 3840;

  float showingSpeed = 0;
  Ref<UICounter> humanCounter;
  std::vector<Ref<UIAnimationHelper>> stars;
  Ref<UIAnimationHelper> nextLevelButton;
  Ref<Text> summary;
  Ref<UICounter> nutCounter;

  // The summary's text.
  static std::string SummaryText(int levelNumber, int rescued, int humans, int nutsWon);

  static inline Ref<ResultsTab> instance;
  // Whether the running scene's level has been completed (falls no longer count then).
  static bool LevelCompleted();

  void CompleteLevel();
  void Show() { showing_ = true; }
  void Hide() { showing_ = false; }

  bool showing() const { return showing_; }
  bool completed() const { return completed_; }
  // The star sequence has ended with the next-level button shown.
  bool finished() const { return finished_; }
  int collectedCount() const { return collectedCount_; }
  int totalCount() const { return totalCount_; }
  int currentStarIdx() const { return currentStarIdx_; }
  // The star value this panel reported with the completion.
  float starValue() const { return starValue_; }
  const Vec3& showPos() const { return showPos_; }
  const Vec3& hidePos() const { return hidePos_; }

  // The stars earned by the humans counted off so far: 3 x counted / total, as the panel
  // computes it (k: what the counter still holds). 0 for a level without humans.
  static float StarsCounted(int collected, int total, int k);

  void Awake() override;
  void Update() override;
  static void Describe(TypeBuilder<ResultsTab>& d);

 private:
  void TryToFill(float fillValue);
  void FillStep(float fillValue);
  void ShowNextLevelButton();
  void ShowSummary();

  Vec3 showPos_{0};
  Vec3 hidePos_{0};
  bool showing_ = false;
  int collectedCount_ = 0;
  int totalCount_ = 0;
  int currentStarIdx_ = 0;
  float starValue_ = 0;
  bool completed_ = false;
  bool finished_ = false;
  int levelNumber_ = 0;
  int nutsShown_ = -1;
  // A star that reports at once calls back inside its own Fill: such steps are queued and run
  // by the outer step, so a long run of them never deepens the stack.
  bool filling_ = false;
  bool queued_ = false;
  float queuedValue_ = 0;
};

}  // namespace cw
