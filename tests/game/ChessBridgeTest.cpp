// The chess bridge: phases by game time and tile index, opposite neighbours, the plates'
// ease, the ground that switches at once.
#include <cmath>

#include "GameFixture.h"
#include "engine/time/Time.h"
#include "game/road/ChessBridge.h"

using namespace cw;

namespace {

// Tests the chess bridge from its arithmetic up to a tile made from a template. The static phase
// and easing functions are checked with tables of numbers; the fixture then writes a four-cell
// tile as JSON, instantiates it and steps the engine across a swap to see ground and plates react.
// Ground is judged by whether its object is active, plates by the angle between two rotations,
// which this helper returns in degrees from 0 to 180.
float AngleBetween(const Quat& a, const Quat& b) {
  // A quaternion and its negative are the same rotation, hence the absolute value. Rounding can
  // lift the dot product just above 1, where acos would return NaN.
  float d = std::min(1.0f, std::abs(glm::dot(a, b)));
  return glm::degrees(2.0f * std::acos(d));
}

TEST(ChessPhase, ByGameTimeAndTileIndex) {
  struct Case {
    const char* name;
    double time;
    int index;
    bool oddSolid;
  } cases[] = {
      {"start, tile 0: the even set is solid", 0, 0, false},
      {"just before the first swap", 0.999, 0, false},
      {"the first swap", 1.0, 0, true},
      {"tile 1 at the start", 0, 1, true},
      {"tile 3 at 2.5 s", 2.5, 3, true},
      {"tile 4 at 2.5 s", 2.5, 4, false},
      {"after a day of play", 86400.5, 2, false},
      {"a second later", 86401.5, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tiles are 16 units apart, so index 3 lies at z 48. At 2.5 s two whole seconds have passed: 2
    // + 3 = 5 is odd, so the odd set is solid, while tile 4 gives 6 and the even set.
    EXPECT_EQ(ChessBridge::OddSolid(ChessBridge::Phase(c.time, 16.0f * float(c.index))), c.oddSolid);
  }
  for (double t = 0; t < 4; t += 0.05)
    for (int i = 0; i < 8; ++i)
      EXPECT_NE(ChessBridge::OddSolid(ChessBridge::Phase(t, 16.0f * float(i))),
                ChessBridge::OddSolid(ChessBridge::Phase(t, 16.0f * float(i + 1))))
          << "neighbours are in opposite phase at " << t << " s, tiles " << i << " and " << i + 1;
}

TEST(ChessPlates, EaseTowardsTheTarget) {
  Quat from(1, 0, 0, 0);
  Quat to = QuatFromEuler({85, 0, 0});
  struct Case {
    const char* name;
    float deltaTime;
    float share;  // of the 85 degrees covered in one step
  } cases[] = {
      {"a zero-length frame stays", 0, 0},
      {"0.01 s covers a tenth", 0.01f, 0.1f},
      {"0.05 s covers half", 0.05f, 0.5f},
      {"a long frame lands on the target, never past it", 0.5f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected share is ten times the frame length, capped at 1: 0.05 s gives 0.5, or 42.5
    // degrees, and 0.5 s would give 5 without the cap.
    Quat q = ChessBridge::Ease(from, to, c.deltaTime);
    EXPECT_NEAR(AngleBetween(from, q), 85.0f * c.share, 0.05f);
    // The remaining angle is checked too, because a turn of the right size about a wrong axis
    // would pass the first check alone.
    EXPECT_NEAR(AngleBetween(q, to), 85.0f * (1 - c.share), 0.05f);
  }
}

struct ChessFixture : cwtest::GameFixture {
  ChessBridge* bridge = nullptr;
  // Cells 0 and 3 odd, 1 and 2 even; each cell a forward and a backward plate and a ground.
  void Build(bool withReference = true) {
    std::string children, lists[6];
    const char* sets[] = {"odd", "even", "even", "odd"};
    for (int c = 0; c < 4; ++c) {
      std::string n = std::to_string(c), z = std::to_string(c * 4 - 6);
      children += R"({"name": "F)" + n + R"(", "position": [0, 0, )" + std::to_string(c * 4 - 4) + R"(]},
        {"name": "B)" + n + R"(", "position": [0, 0, )" + std::to_string(c * 4 - 8) + R"(]},
        {"name": "G)" + n + R"(", "position": [0, -0.5, )" + z + "]}" + (c < 3 ? ", " : "");
      // Offset into lists: entries 0 to 2 are the odd set's forward, backward and ground names,
      // entries 3 to 5 the even set's in the same order.
      int s = std::string(sets[c]) == "odd" ? 0 : 3;
      auto add = [](std::string& l, const std::string& v) { l += (l.empty() ? "\"Chess/" : ", \"Chess/") + v + "\""; };
      add(lists[s + 0], "F" + n);
      if (withReference || s != 0) add(lists[s + 1], "B" + n);
      add(lists[s + 2], "G" + n);
    }
    assets.Write("chess.json", R"({"name": "Chess", "components": [{"type": "ChessBridge",
      "oddForwardLeafs": [)" + lists[0] + R"(], "oddBackwardLeafs": [)" + lists[1] + R"(], "oddColliders": [)" +
                                   lists[2] + R"(], "evenForwardLeafs": [)" + lists[3] + R"(], "evenBackwardLeafs": [)" +
                                   lists[4] + R"(], "evenColliders": [)" + lists[5] + R"(]}], "children": [)" + children + "]}");
    // A template without the reference plate does not load, so here only the file is written and
    // bridge stays null; Child must not be called after that.
    if (!withReference) return;
    bridge = Assets::Load<const Template>("chess.json")->Instantiate(scene(), {0, 0, 48}, Quat(1, 0, 0, 0))
                 ->GetComponent<ChessBridge>();  // road index 3
  }
  GameObject* Child(const char* name) { return &bridge->transform().Find(name)->gameObject(); }
};

TEST_F(ChessFixture, OpenedPlatesFoldUpAboutTheRoadsSidewaysAxis) {
  Build();
  // A forward plate lies ahead of its hinge and folds up forward; a backward plate lies behind
  // its hinge and folds up backward.
  Vec3 forwardFreeEnd = bridge->openedForward * Vec3(0, 0, 1);
  Vec3 backwardFreeEnd = bridge->openedBackward * Vec3(0, 0, -1);
  // The free end starts one unit from the hinge, so at 85 degrees it stands sin 85 = 0.996 high.
  EXPECT_NEAR(forwardFreeEnd.y, std::sin(glm::radians(85.0f)), 1e-4f);
  EXPECT_NEAR(backwardFreeEnd.y, std::sin(glm::radians(85.0f)), 1e-4f);
  EXPECT_NEAR(forwardFreeEnd.x, 0.0f, 1e-5f);
  EXPECT_NEAR((bridge->openedForward * kRight).x, 1.0f, 1e-5f) << "about the sideways axis";
  EXPECT_NEAR(AngleBetween(bridge->closed, Quat(1, 0, 0, 0)), 0.0f, 1e-3f);
  EXPECT_NEAR(AngleBetween(Child("B0")->transform().localRotation(), bridge->closed), 0.0f, 1e-3f)
      << "the reference plate is back at its shut pose";
}

TEST_F(ChessFixture, GroundSwitchesAtTheSwapAndThePlatesFollow) {
  Build();
  // Index 3 at 0.9 s: phase 3, the odd set solid. Step to just past the swap at 1 s.
  engine->time().time = 0.9;
  // Both clocks are moved to the same moment, so that frame time and physics time do not start far
  // apart.
  engine->time().fixedTime = 0.9;
  Frames(1);
  EXPECT_TRUE(Child("G0")->activeSelf());
  EXPECT_FALSE(Child("G1")->activeSelf());
  while (Time::timeAsDouble() < 1.0 + 1e-9) Frames(1);
  EXPECT_FALSE(Child("G0")->activeSelf()) << "the ground goes at once";
  EXPECT_FALSE(Child("G3")->activeSelf());
  EXPECT_TRUE(Child("G1")->activeSelf());
  EXPECT_TRUE(Child("G2")->activeSelf());
  // F0 belongs to the odd set, which has just opened. At 60 frames a second one step covers a
  // sixth of 85 degrees, about 14, well between the two bounds.
  float justOpened = AngleBetween(Child("F0")->transform().localRotation(), bridge->closed);
  EXPECT_GT(justOpened, 1.0f);
  EXPECT_LT(justOpened, 85.0f * 0.3f) << "right after a swap the opened plates still look nearly shut";
  Frames(30);
  // Each such frame leaves five sixths of the gap, so after 30 frames about 0.4 of the 85 degrees
  // remain. That is half a second, too short for the next swap to turn the plates back.
  EXPECT_NEAR(AngleBetween(Child("F0")->transform().localRotation(), bridge->openedForward), 0.0f, 1.0f);
  EXPECT_NEAR(AngleBetween(Child("B3")->transform().localRotation(), bridge->openedBackward), 0.0f, 1.0f);
  EXPECT_NEAR(AngleBetween(Child("F1")->transform().localRotation(), bridge->closed), 0.0f, 1.0f);
}

TEST_F(ChessFixture, PlatesFarFromTheirTargetEaseIn) {
  Build();
  // At 0 s the even set of index 3 is open: its plates start shut and swing over several frames.
  Frames(1);
  float first = AngleBetween(Child("F1")->transform().localRotation(), bridge->closed);
  EXPECT_GT(first, 0.0f);
  EXPECT_LT(first, 85.0f * 0.25f);
}

TEST_F(ChessFixture, NoReferencePlateIsADataErrorAndNeverACrash) {
  Build(false);
  std::string error;
  EXPECT_FALSE(Assets::TryLoad<const Template>("chess.json", &error));
  EXPECT_NE(error.find("chess.json"), std::string::npos) << error;
  EXPECT_NE(error.find("oddBackwardLeafs"), std::string::npos) << error;

  // Made in code without one: reported, and the ground still swaps.
  cwtest::LogCapture log;
  GameObject* g0 = scene().CreateObject("G0");
  GameObject* g1 = scene().CreateObject("G1");
  // The sets are filled in the callback because Make has already reported the missing plate by the
  // time it returns.
  auto& c = Make<ChessBridge>("Bare", [&](ChessBridge& b) {
    b.oddColliders = {g0};
    b.evenColliders = {g1};
  });
  EXPECT_TRUE(log.Contains("Bare: ChessBridge \"oddBackwardLeafs\" has no reference plate"));
  Frames(60);
  // Exactly one of the two grounds may be active, whichever set the clock favours by now.
  EXPECT_NE(g0->activeSelf(), g1->activeSelf());
  EXPECT_EQ(c.OddSolidNow(), g0->activeSelf());
}

}  // namespace
