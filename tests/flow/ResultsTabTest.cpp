// The results panel: the stars the rescued humans fill, the star value reported with the
// completion, the slide into view, and one completion per scene.
#include "FlowFixture.h"
#include "TestTypes.h"
#include "engine/store/Store.h"
#include "game/hud/UIAnimationHelper.h"
#include "game/level/ResultsTab.h"

using namespace cw;
using cwtest::HudProbe;

// Builds a small results panel in a headless game and plays it frame by frame. The fixture lays
// out the star images, the counter of rescued humans and the next-level button, and hands them to
// the tab. The sequence tests then call CompleteLevel, run frames until the tab reports it has
// finished, and read the outcome from the fill amounts, the counter, the analytics events and the
// stored level. The slide test drives Show and Hide instead, and the last two tests call static
// functions that need no panel.
CW_TEST_COMPONENT(HudProbe);

namespace {

// The pointers lead to objects of the game now running. Panel sets them anew but only appends to
// fills, so a test that builds a second panel must clear that list first.
struct Results : cwtest::FlowFixture {
  UICounter* humans = nullptr;
  std::vector<Image*> fills;
  UIAnimationHelper* button = nullptr;
  ResultsTab* tab = nullptr;

  // The panel at (540, 900) with `starCount` stars over `humanCount` humans, `rescued` counted.
  ResultsTab& Panel(int humanCount, int rescued, int starCount = 3) {
    // The size of the level and the number rescued are set separately, so a row can make them
    // disagree, such as five rescued in a level of two.
    Catalogue(humanCount);
    humans = &Counter("Humans", rescued);
    RectTransform& panel = Element("Results", {540, 900}, {900, 1000});
    std::vector<Ref<UIAnimationHelper>> stars;
    for (int i = 0; i < starCount; ++i) {
      RectTransform& s = Element("Star" + std::to_string(i), {200.0f + 300.0f * i, 600}, {200, 200}, &panel.gameObject());
      Image& im = s.gameObject().AddComponent<Image>();
      im.imageType = ImageType::Filled;
      // Each star starts empty, so whatever fill a test reads later was put there during play.
      im.fillAmount = 0;
      auto& h = s.gameObject().AddComponent<UIAnimationHelper>();
      h.fillSpeed = 2;
      Activate(s);
      fills.push_back(&im);
      stars.emplace_back(&h);
    }
    RectTransform& b = Element("NextLevel", {450, 150}, {300, 120}, &panel.gameObject());
    button = &b.gameObject().AddComponent<UIAnimationHelper>();
    Activate(b);
    tab = &panel.gameObject().AddComponent<ResultsTab>();
    tab->showingSpeed = 5;
    tab->humanCounter = humans;
    tab->stars = stars;
    tab->nextLevelButton = button;
    // Activated last, when the counter, stars and button are all in place, so the tab never wakes
    // half set up.
    Activate(*tab);
    return *tab;
  }
};

// One level and its expected end state. The list of fills needs exactly starCount entries, as the
// test compares the sizes before it reads the stars.
struct StarCase {
  const char* name;
  int humanCount, rescued, starCount;
  std::vector<float> fills;
  int humansLeft;
  bool buttonAtOnce;  // shown within CompleteLevel itself
  float reported;     // the star value of the completion report
};

// The reported value is rescued * 3 / humans, at most 3, and 0 for a level without humans. Two of
// five give 1.2, which fills the first star and a fifth of the second; five of two stay at 3. The
// number of star images does not change it: with two images, three of three still report 3.
TEST_F(Results, RescuedHumansFillTheStars) {
  const StarCase rows[] = {
      {"all three of three", 3, 3, 3, {1, 1, 1}, 0, false, 3},
      {"one of three", 3, 1, 3, {1, 0, 0}, 0, false, 1},
      {"none of three", 3, 0, 3, {0, 0, 0}, 0, true, 0},
      {"two of five", 5, 2, 3, {1, 0.2f, 0}, 0, false, 1.2f},
      {"the only one", 1, 1, 3, {1, 1, 1}, 0, false, 3},
      {"all six of six", 6, 6, 3, {1, 1, 1}, 0, false, 3},
      {"a level without humans", 0, 0, 3, {0, 0, 0}, 0, true, 0},
      {"a level without humans, yet the counter holds two", 0, 2, 3, {0, 0, 0}, 2, true, 0},
      {"more rescued than the level has", 2, 5, 3, {1, 1, 1}, 3, false, 3},
      {"two stars: the row is full before the humans run out", 3, 3, 2, {1, 1}, 1, false, 3},
      {"no stars at all", 3, 2, 0, {}, 1, true, 2},
  };
  for (const StarCase& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row expects a single star report and a stored level of 1, so each needs a fresh game;
    // the results of the row before would spoil both counts.
    Start();
    // The old entries point at images of the previous row's game.
    fills.clear();
    ResultsTab& r = Panel(row.humanCount, row.rescued, row.starCount);
    Frames(1);
    r.CompleteLevel();
    // With nobody to count off there is nothing to wait for, so the button shows before another
    // frame runs.
    EXPECT_EQ(r.finished(), row.buttonAtOnce);
    EXPECT_EQ(r.collectedCount(), row.rescued) << "the counter as it was before any human was counted off";
    EXPECT_EQ(r.totalCount(), row.humanCount);
    // The limit of 600 frames ends the wait even if the sequence hangs; the assertion after it
    // then fails the test.
    FramesUntil([&] { return r.finished(); }, 600);
    ASSERT_TRUE(r.finished());
    EXPECT_TRUE(button->showing()) << "the next-level button";
    ASSERT_EQ(fills.size(), row.fills.size());
    for (size_t i = 0; i < fills.size(); ++i) EXPECT_NEAR(fills[i]->fillAmount, row.fills[i], 1e-5f) << "star " << i;
    EXPECT_EQ(humans->Count(), row.humansLeft);
    auto stars = Analytics("stars");
    ASSERT_EQ(stars.size(), 1u);
    EXPECT_NEAR(stars[0]["value"].get<float>(), row.reported, 1e-5f);
    EXPECT_NEAR(r.starValue(), row.reported, 1e-5f);
    // The default of -1 tells a level that was never stored from one stored as 0.
    EXPECT_EQ(engine->store().GetInt("level", -1), 1);
  }
}

TEST_F(Results, CompletesOncePerSceneAndIgnoresFillsBeforeIt) {
  ResultsTab& r = Panel(3, 2);
  Frames(1);
  // A star filled by something else during play counts nobody off.
  r.stars[0]->Fill(0.5f);
  Frames(30);
  EXPECT_EQ(humans->Count(), 2);
  EXPECT_FALSE(r.completed());

  r.CompleteLevel();
  r.CompleteLevel();  // the vehicle back in the end trigger
  FramesUntil([&] { return r.finished(); }, 600);
  // The second call came while the stars were still filling, this one comes after the end; both
  // must be ignored.
  r.CompleteLevel();
  Frames(30);
  EXPECT_EQ(engine->store().GetInt("level", -1), 1) << "one level further, not two";
  EXPECT_EQ(Analytics("complete").size(), 1u);
  EXPECT_EQ(Analytics("stars").size(), 1u);
  EXPECT_EQ(humans->Count(), 0);
  // Two of three are worth two full stars. The half put into the first star before completion
  // neither overfills it nor spills into the third.
  EXPECT_NEAR(fills[0]->fillAmount, 1, 1e-6f);
  EXPECT_NEAR(fills[1]->fillAmount, 1, 1e-6f);
  EXPECT_NEAR(fills[2]->fillAmount, 0, 1e-6f);
  EXPECT_TRUE(ResultsTab::LevelCompleted());
}

TEST_F(Results, ThePanelWaitsBelowTheScreenAndSlidesUpWhenShown) {
  ResultsTab& r = Panel(1, 0);
  const Vec3 authored(540, 900, 0);
  EXPECT_EQ(r.showPos(), authored);
  EXPECT_EQ(r.transform().position(), authored + Vec3(0, -3840, 0)) << "moved down when created";
  Frames(60);
  EXPECT_EQ(r.transform().position(), r.hidePos()) << "and it stays there";

  r.Show();
  Frames(1);
  const float t = 0.02f * 5;  // one frame at showingSpeed 5
  // The first frame covers a tenth of the way: from 900 - 3840 = -2940 up by 384 to -2556.
  EXPECT_NEAR(r.transform().position().y, r.hidePos().y + 3840 * t, 1e-2f);
  // If each frame covers a tenth of what is left, the panel nears its place without ever reaching
  // it. After about 90 frames some 0.29 units remain, whose square is below 0.1, so 300 frames are
  // ample.
  Frames(300);
  const Vec3 d = r.showPos() - r.transform().position();
  EXPECT_LE(glm::dot(d, d), 0.1f);
  const Vec3 rest = r.transform().position();
  Frames(10);
  EXPECT_EQ(r.transform().position(), rest) << "within a squared distance of 0.1 it does not move";

  r.Hide();
  Frames(300);
  // The tolerance is wide because the slide may stop a little short of its goal.
  EXPECT_NEAR(r.transform().position().y, r.hidePos().y, 1.0f);
}

// The value is (collected - left) * 3 / total, so it grows as humans are counted off: with two of
// three left it is 1. A total of 0 must give 0 rather than a division by zero, whatever is left.
TEST_F(Results, StarValuesOfTheSequence) {
  struct Row {
    const char* name;
    int collected, total, left;
    float value;
  };
  const Row rows[] = {
      {"nobody counted off yet", 3, 3, 3, 0},
      {"one of three counted off", 3, 3, 2, 1},
      {"the last one counted off", 3, 3, 0, 3},
      {"the last of five", 2, 5, 0, 1.2f},
      {"no humans in the level", 2, 0, 0, 0},
      {"no humans in the level, some left", 2, 0, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(ResultsTab::StarsCounted(row.collected, row.total, row.left), row.value, 1e-6f);
  }
}

}  // namespace

// The rows cover the three wordings for the nuts: none, a single one, and the plural.
TEST(ResultsSummary, NamesTheLevelTheRescuesAndTheNutsWon) {
  struct Case {
    const char* name;
    int level, rescued, humans, nuts;
    const char* text;
  };
  const Case cases[] = {
      {"nothing won", 1, 0, 1, 0, "Level 1\nrescued 0 / 1   no nuts"},
      {"one nut", 4, 2, 3, 1, "Level 4\nrescued 2 / 3   +1 nut"},
      {"several nuts", 12, 5, 5, 7, "Level 12\nrescued 5 / 5   +7 nuts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cw::ResultsTab::SummaryText(c.level, c.rescued, c.humans, c.nuts), c.text);
  }
}
