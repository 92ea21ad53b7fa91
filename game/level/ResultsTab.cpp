#include "game/level/ResultsTab.h"

#include <algorithm>

#include "engine/data/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/hud/UIAnimationHelper.h"
#include "game/hud/UICounter.h"
#include "game/level/LevelManager.h"

namespace cw {

bool ResultsTab::LevelCompleted() {
  ResultsTab* r = instance.Get();
  return r && r->completed_;
}

float ResultsTab::StarsCounted(int collected, int total, int k) {
  if (total <= 0) return 0;  // nothing to divide among: a level without humans earns no stars
  if (k >= 1) return static_cast<float>(collected - k) / (static_cast<float>(total) / 3.0f);
  return static_cast<float>(3LL * collected) / static_cast<float>(total);
}

void ResultsTab::Awake() {
  instance = this;
  showPos_ = transform().position();
  hidePos_ = showPos_ + Vec3(0, -kHideDrop, 0);
  transform().SetPosition(hidePos_);
  for (auto& s : stars)
    if (UIAnimationHelper* star = s.Get()) star->FillEvent.Add(this, &ResultsTab::TryToFill);
}

void ResultsTab::Update() {
  ShowSummary();
  const Vec3 target = showing_ ? showPos_ : hidePos_;
  const Vec3 p = transform().position();
  const Vec3 d = target - p;
  if (glm::dot(d, d) <= 0.1f) return;
  const float t = std::clamp(Time::deltaTime() * showingSpeed, 0.0f, 1.0f);
  transform().SetPosition(p + d * t);
}

std::string ResultsTab::SummaryText(int levelNumber, int rescued, int humans, int nutsWon) {
  std::string s = "Level " + std::to_string(levelNumber) + "\nrescued " + std::to_string(rescued) + " / " +
                  std::to_string(humans);
  s += nutsWon > 0 ? "   +" + std::to_string(nutsWon) + (nutsWon == 1 ? " nut" : " nuts") : "   no nuts";
  return s;
}

void ResultsTab::ShowSummary() {
  Text* t = summary.Get();
  if (!t || !completed_) return;
  const UICounter* nuts = nutCounter.Get();
  const int won = nuts ? nuts->added() : 0;
  if (won == nutsShown_) return;
  nutsShown_ = won;
  t->text = SummaryText(levelNumber_, collectedCount_, totalCount_, won);
}

void ResultsTab::CompleteLevel() {
  // The end trigger fires again when the vehicle re-enters it: a second completion would skip
  // a level and report twice.
  if (completed_) return;
  completed_ = true;
  UICounter* counter = humanCounter.Get();
  collectedCount_ = counter ? counter->Count() : 0;
  totalCount_ = LevelManager::CurrentLevel().humanCount;  // before the next step moves to the next level
  levelNumber_ = SaturatingAdd(LevelManager::CurrentLevelID(), 1);
  starValue_ = LevelManager::StarValue(collectedCount_, totalCount_);
  LevelManager::CompleteLevel(collectedCount_);
  showing_ = true;
  if (counter) counter->Show();
  ShowSummary();
  TryToFill(0);
}

// Also every star's FillEvent; only the sequence CompleteLevel started takes part.
void ResultsTab::TryToFill(float fillValue) {
  if (!completed_ || finished_) return;
  if (filling_) {
    queued_ = true;
    queuedValue_ = fillValue;
    return;
  }
  Ref<ResultsTab> self(this);
  filling_ = true;
  FillStep(fillValue);
  while (self && queued_ && !finished_) {
    queued_ = false;
    FillStep(queuedValue_);
  }
  if (self) filling_ = false;
}

void ResultsTab::FillStep(float fillValue) {
  if (totalCount_ <= 0) {
    ShowNextLevelButton();
    return;
  }
  UICounter* counter = humanCounter.Get();
  if (fillValue == 1) {
    ++currentStarIdx_;  // that star is full; the same value carries on into the next
  } else if (!counter || !counter->Substract()) {
    ShowNextLevelButton();
    return;
  }
  if (currentStarIdx_ >= static_cast<int>(stars.size())) {
    ShowNextLevelButton();
    return;
  }
  UIAnimationHelper* star = stars[static_cast<size_t>(currentStarIdx_)].Get();
  // A star switched off would never report back: the sequence ends rather than wait for ever.
  if (!star || !star->gameObject().activeInHierarchy()) {
    ShowNextLevelButton();
    return;
  }
  const float v = StarsCounted(collectedCount_, totalCount_, counter ? counter->Count() : 0);
  star->Fill(v - static_cast<float>(currentStarIdx_));
}

void ResultsTab::ShowNextLevelButton() {
  finished_ = true;
  queued_ = false;
  if (UIAnimationHelper* b = nextLevelButton.Get()) b->Show();
}

void ResultsTab::Describe(TypeBuilder<ResultsTab>& d) {
  d.Needs<LevelManager>();  // the level's humans and the completion report
  d.Field("showingSpeed", &ResultsTab::showingSpeed)
      .Field("humanCounter", &ResultsTab::humanCounter)
      .Required()
      .Field("stars", &ResultsTab::stars)
      .Field("nextLevelButton", &ResultsTab::nextLevelButton)
      .Required()
      .Field("summary", &ResultsTab::summary)
      .Field("nutCounter", &ResultsTab::nutCounter);
  d.Op("CompleteLevel", &ResultsTab::CompleteLevel).Op("Show", &ResultsTab::Show).Op("Hide", &ResultsTab::Hide);
}

CW_REGISTER_COMPONENT(ResultsTab);

}  // namespace cw
