// Day and night: the choice by mode and levels completed, the light and the look it gives each
// location, how long the choice lasts, and the night-only and day-only parts of pooled props.
#include "game/GameFixture.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcessProfile.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderSettings.h"
#include "game/core/PoolManager.h"
#include "game/level/LevelManager.h"
#include "game/level/Zone.h"
#include "game/terrain/DaySystem.h"
#include "game/terrain/Ground.h"

using namespace cw;

namespace {

// A catalogue of three levels, meadow, lake, meadow: the meadow has a look of its own by day and
// by night, the lake takes the scene's. The meadow's obstacles are lamps whose glow shows at night
// and whose bulb shows by day, and night moths that are night-only as a whole.
struct DayFixture : cwtest::GameFixture {
  // Each source of light has its own colour, so a comparison tells whether the scene's value or
  // the meadow's was used. The alpha is 1 throughout because Load writes a fixed 1 as the fourth
  // number.
  static constexpr Color kDay{1, 0.9f, 0.8f, 1}, kNight{0.4f, 0.5f, 1, 1}, kNightAmbient{0.2f, 0.2f, 0.4f, 1};
  static constexpr Color kMeadowDay{1, 1, 0.7f, 1}, kMeadowNight{0.3f, 0.4f, 0.9f, 1},
      kMeadowAmbient{0.1f, 0.3f, 0.5f, 1};

  // These assets stay in place through the later calls of Start. The scene list already names
  // scenes/level.json, which Load writes before it reads the list.
  void SetUp() override {
    assets.Write("post/meadow.json", R"({"saturation": 1.2})");
    assets.Write("post/meadow_night.json", R"({"brightness": 0.7})");
    assets.Write("templates/lamp.json", R"({"name": "Lamp", "children": [
        {"name": "Glow", "components": [{"type": "DaySystemAgent"}]},
        {"name": "Bulb", "components": [{"type": "DaySystemAgent", "activeAtNight": false}]}]})");
    assets.Write("templates/moth.json", R"({"name": "Moth", "components": [{"type": "DaySystemAgent"}]})");
    // Equal bounds fix the count at six obstacles for each ground tile. The night look is not
    // named here: it comes from the day system's entry for this location, which Load writes.
    assets.Write("zones/meadow.json", R"({"postProcessing": "post/meadow.json",
        "obstacles": ["templates/lamp.json", "templates/moth.json"], "minObstacleCount": 6, "maxObstacleCount": 6})");
    assets.Write("zones/lake.json", "{}");
    assets.Write("levels/meadow.json", R"({"tiles": [], "location": "zones/meadow.json"})");
    assets.Write("levels/lake.json", R"({"tiles": [], "location": "zones/lake.json"})");
    assets.Write("scenes/empty.json", R"({"objects": []})");
    assets.Write("scenes.json", R"({"scenes": ["scenes/level.json", "scenes/empty.json"]})");
    Start();
  }

  // The level scene for `levels` completed. The ground comes first in the file and hands its
  // props out while it is created: the choice of day or night must already stand by then.
  void Load(const std::string& mode, int levels) {
    Start();
    // std::to_string writes six decimals, so 0.9f becomes 0.900000. The colours above have one
    // decimal at most and therefore come back from the JSON unchanged, which the comparisons need.
    auto c = [](Color k) {
      return "[" + std::to_string(k.r) + "," + std::to_string(k.g) + "," + std::to_string(k.b) + ", 1]";
    };
    assets.Write("scenes/level.json", R"({"objects": [
        {"name": "Ground", "components": [{"type": "Ground"}]},
        {"name": "DaySystem", "components": [{"type": "DaySystem", "mode": ")" + mode +
                                              R"(", "mainLight": "sun", "dayColor": )" + c(kDay) +
                                              R"(, "nightColor": )" + c(kNight) + R"(, "nightAmbientColor": )" +
                                              c(kNightAmbient) + R"(, "locations": [{"location": "zones/meadow.json",
            "dayColor": )" + c(kMeadowDay) + R"(, "nightColor": )" + c(kMeadowNight) +
                                              R"(, "nightAmbientColor": )" + c(kMeadowAmbient) + R"(,
            "nightPostProcessing": "post/meadow_night.json"}]}]},
        {"name": "Sun", "id": "sun", "components": [{"type": "Light"}]},
        {"name": "LevelManager", "components": [{"type": "LevelManager",
            "levels": ["levels/meadow.json", "levels/lake.json", "levels/meadow.json"]}, {"type": "PostProcessVolume"}]}]})");
    // The count has to be in the store before the scene loads, since both the level and the choice
    // of day or night depend on it while the scene is created.
    engine->store().SetInt("level", levels);
    std::string error;
    ASSERT_TRUE(engine->LoadSceneList(&error)) << error;
    ASSERT_TRUE(engine->LoadSceneNow(0, &error)) << error;
    engine->Frame();
  }
  std::vector<GameObject*> PropsNamed(const std::string& name) {
    std::vector<GameObject*> out;
    for (auto& tile : Ground::instance->groundTiles)
      for (auto& p : *Ground::instance->PropsOn(*tile))
        if (p->name().starts_with(name)) out.push_back(p.Get());
    return out;
  }
};

TEST_F(DayFixture, ModeAndLevelsCompletedChooseTheLightAndTheLook) {
  struct Case {
    const char* mode;
    int levels;
    bool meadow, day;
  };
  // Counts that leave 0 or 2 when divided by three give the meadow, those that leave 1 the lake.
  // In the Auto rows the even counts are day and the odd ones night. So 4 is the lake by day, and
  // 1000000001, odd with remainder 2, is the meadow by night. The Night and Day rows fix the light
  // while the location still follows the count.
  const Case cases[] = {
      {"Auto", 0, true, true},   {"Auto", 1, false, false}, {"Auto", 3, true, false},
      {"Auto", 4, false, true},  {"Auto", 7, false, false}, {"Auto", 1000000001, true, false},
      {"Night", 0, true, false}, {"Night", 4, false, false}, {"Day", 3, true, true},
      {"Day", 7, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " with " + std::to_string(c.levels) + " levels completed");
    // The settings are static and the night cases replace this colour, so it is set anew for each
    // case. The day cases expect to find exactly this colour again.
    RenderSettings::ambientColor = Color(0.42f, 0.42f, 0.48f, 1);
    Load(c.mode, c.levels);
    EXPECT_EQ(DaySystem::IsDay(), c.day);
    const Color light = c.meadow ? (c.day ? kMeadowDay : kMeadowNight) : (c.day ? kDay : kNight);
    EXPECT_EQ(scene().Find("Sun")->GetComponent<Light>()->color, light);
    EXPECT_FLOAT_EQ(RenderSettings::ambientIntensity, c.day ? 1.0f : 0.5f);
    const Color ambient = c.day ? Color(0.42f, 0.42f, 0.48f, 1) : c.meadow ? kMeadowAmbient : kNightAmbient;
    EXPECT_EQ(RenderSettings::ambientColor, ambient);
    const PostProcessProfile* post = PostProcessVolume::main()->profile.get();
    // Comparing pointers shows that the volume uses the location's own profile and not a copy.
    // This also holds for the lake at night, because only the meadow has a night look of its own.
    const PostProcessProfile* own = LevelManager::CurrentLevel().location->postProcessing.get();
    if (c.meadow && !c.day) EXPECT_EQ(post->brightness, 0.7f) << "the meadow's night look";
    else EXPECT_EQ(post, own) << "the location's own look";
  }
}

TEST_F(DayFixture, TheChoiceOutlivesItsSceneButTheAmbientLightDoesNot) {
  EXPECT_FALSE(DaySystem::IsDay()) << "no level has been played in this run yet";
  Load("Auto", 0);
  ASSERT_TRUE(DaySystem::IsDay());
  Load("Auto", 1);
  ASSERT_FALSE(DaySystem::IsDay());
  ASSERT_EQ(RenderSettings::ambientIntensity, 0.5f);
  // This load goes without Start, unlike those in Load, so static state from the night scene could
  // still be there. The ambient light must be put back as that scene goes, while the choice stays.
  ASSERT_TRUE(engine->LoadSceneNow(1));
  EXPECT_FALSE(DaySystem::IsDay()) << "a scene without a day system keeps the last choice";
  EXPECT_EQ(RenderSettings::ambientIntensity, 1.0f) << "the night's light went with its scene";
  Start();
  EXPECT_FALSE(DaySystem::IsDay());
}

TEST_F(DayFixture, NightAndDayPartsDecideAtEveryHandOut) {
  // Both counts lead to the meadow, 0 by day and 3 by night, so the same kinds of prop are handed
  // out and only the light differs.
  for (int levels : {0, 3}) {
    const bool day = levels == 0;
    SCOPED_TRACE(day ? "by day" : "by night");
    Load("Auto", levels);
    auto lamp = Assets::Load<const Template>("templates/lamp.json");
    auto moth = Assets::Load<const Template>("templates/moth.json");
    const auto* lamps = scene().FindObjectOfType<PoolManager>()->InstancesOf(*lamp);
    const auto* moths = scene().FindObjectOfType<PoolManager>()->InstancesOf(*moth);
    ASSERT_TRUE(lamps && moths) << "the ground handed out both";
    // The checks come first in a round: round 0 sees what the ground handed out, rounds 1 and 2
    // see the props after they went through the pool again.
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE("round " + std::to_string(round) + " of hand-outs");
      for (auto& l : *lamps) {
        EXPECT_EQ(l->transform().Find("Glow")->gameObject().activeSelf(), !day);
        EXPECT_EQ(l->transform().Find("Bulb")->gameObject().activeSelf(), day);
      }
      // A moth that hid by day went back to the pool; handed out again it hides again.
      for (auto& m : *moths) EXPECT_EQ(m->activeSelf(), !day);
      engine->Frame();
      const size_t n = lamps->size(), k = moths->size();
      for (auto& l : *lamps) PoolManager::Erase(l.Get());
      for (auto& m : *moths) PoolManager::Erase(m.Get());
      for (size_t i = 0; i < n; ++i) PoolManager::Create(*lamp, {0, 0, 50});
      for (size_t i = 0; i < k; ++i) PoolManager::Create(*moth, {0, 0, 50});
    }
  }
}

}  // namespace
