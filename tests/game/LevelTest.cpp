// Level catalogue and progress: the counter, the catalogue wrap, star values, reports.
#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "game/level/LevelManager.h"

using namespace cw;

namespace {

// These tests cover the level counter kept in the store under "level", the catalogue entry it
// selects, and the analytics lines that report a start, a completion, its stars and a failure. A
// test that needs a counter other than 0 writes it to the store before making the manager, so the
// start line already carries it. The last part checks the star and tile arithmetic without an
// engine.
struct LevelFixture : cwtest::GameFixture {
  std::vector<std::shared_ptr<const LevelInfo>> Catalogue(int n) {
    std::vector<std::shared_ptr<const LevelInfo>> levels;
    for (int i = 0; i < n; ++i) {
      auto l = std::make_shared<LevelInfo>();
      l->humanCount = i + 1;  // entry i has i + 1 humans, so the entry can be told apart
      levels.push_back(l);
    }
    return levels;
  }
  LevelManager& MakeManager(int levels) {
    return Make<LevelManager>("Level", [&](LevelManager& m) { m.levels = Catalogue(levels); });
  }
};

TEST_F(LevelFixture, NewPlayerPlaysTheFirstEntryAndCompletingStoresTheNext) {
  MakeManager(5);
  EXPECT_EQ(LevelManager::CurrentLevelID(), 0);
  EXPECT_EQ(LevelManager::CurrentLevel().humanCount, 1);
  // One saved out of entry 0's single human is the full share, hence the 3 stars expected below;
  // they are reported under level 0 although the counter already reads 1.
  LevelManager::CompleteLevel(1);
  EXPECT_EQ(engine->store().GetInt("level", -1), 1);
  EXPECT_FALSE(engine->store().HasUnsavedChanges()) << "progress is written at once";
  auto lines = AnalyticsLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["event"], "start");
  EXPECT_EQ(lines[1]["event"], "complete");
  EXPECT_EQ(lines[2]["event"], "stars");
  EXPECT_FLOAT_EQ(lines[2]["value"].get<float>(), 3.0f);
  EXPECT_EQ(lines[2]["level"], 0);
}

TEST_F(LevelFixture, CounterWrapsTheCatalogueButIsNotWrappedItself) {
  engine->store().SetInt("level", 5);
  MakeManager(5);
  EXPECT_EQ(LevelManager::CurrentLevelID(), 5);
  EXPECT_EQ(LevelManager::CurrentLevel().humanCount, 1) << "counter 5 of 5 plays entry 0";
  EXPECT_EQ(AnalyticsLines().front()["level"], 5);
}

TEST_F(LevelFixture, FailingStoresNothingAndReportsOnlyTheFailure) {
  engine->store().SetInt("level", 2);
  MakeManager(5);
  LevelManager::FailLevel();
  EXPECT_EQ(engine->store().GetInt("level"), 2);
  auto lines = AnalyticsLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["event"], "failed");
}

TEST_F(LevelFixture, ProgressSurvivesANewRunOfTheApplication) {
  MakeManager(3);
  // Saving nobody still counts as completing, so the counter moves from 0 to 1.
  LevelManager::CompleteLevel(0);
  Start();  // a new engine on the same data folder
  MakeManager(3);
  EXPECT_EQ(LevelManager::CurrentLevelID(), 1);
}

TEST(LevelInfo, StarValuesAndTileCounts) {
  // Stars are three times the saved share: 1 of 4 gives 0.75, and 5 of 3 is held at 3.
  struct {
    int saved, humans;
    float stars;
  } stars[] = {{2, 3, 2.0f}, {1, 4, 0.75f}, {0, 3, 0.0f}, {3, 3, 3.0f},
               {1, 0, 0.0f}, {2, -3, 0.0f}, {5, 3, 3.0f}};  // no humans to save; more saved than authored
  for (auto& s : stars) EXPECT_FLOAT_EQ(LevelManager::StarValue(s.saved, s.humans), s.stars);

  struct {
    // The road is three tiles longer than the level's list; the ground count steps up between 2
    // and 3 tiles.
    int tiles, road, ground;
  } counts[] = {{10, 13, 3}, {0, 3, 1}, {2, 5, 1}, {3, 6, 2}, {16, 19, 3}};
  for (auto& c : counts) {
    LevelInfo l;
    l.tiles.resize(static_cast<size_t>(c.tiles));
    EXPECT_EQ(l.roadTileCount(), c.road) << c.tiles;
    EXPECT_EQ(l.groundTileCount(), c.ground) << c.tiles;
  }
}

TEST_F(LevelFixture, AnUnwritableDataFolderNeverStopsPlay) {
  // A directory under the file's own name makes opening it for writing fail.
  std::filesystem::create_directories(engine->dataDir() / "analytics.jsonl");  // a folder where the file goes
  cwtest::LogCapture log;
  MakeManager(2);
  LevelManager::CompleteLevel(1);
  EXPECT_EQ(LevelManager::CurrentLevelID(), 1);
  EXPECT_EQ(log.lines.size(), 1u) << "reported once";
}

}  // namespace
