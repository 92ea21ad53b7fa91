// The autopilot's way across tiles that allow less than their deck: it keeps to the safe ground
// it is given, turns no sharper than it can follow, and keeps clear of standing cars only where
// that costs no safe ground.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "game/autopilot/TileKnowledge.h"

using namespace cw;

namespace {

constexpr float kDeck = 3.35f;    // the band the vehicle's centre may use on a plain deck
constexpr float kMargin = 1.15f;  // what a dance tile asks the way to keep inside its safe ground
constexpr float kTurn = 0.25f;    // the most sideways per half unit forward a way may take

// Plain deck from z 0, a car standing on its middle and right from z 2 to 11, then from z 12 on
// only a stretch of the width is safe, as on a dance tile whose way begins on one side.
struct Fixture {
  float safeLo, safeHi;
  static constexpr float carFrom = 2, carTo = 11, carLeftEdge = -2.5f, narrowFrom = 12, end = 20;

  bool Safe(Vec2 q) const { return q.y < narrowFrom || (q.x >= safeLo && q.x <= safeHi); }
  static bool Avoid(Vec2 q) { return q.y >= carFrom && q.y <= carTo && q.x > carLeftEdge; }
  static float Margin(float z) { return z < narrowFrom ? 0.0f : kMargin; }
  std::vector<Vec2> Way(float startX) const {
    return TileKnowledge::Corridor([this](Vec2 q) { return Safe(q); }, Avoid, Margin, 0, end, -kDeck, kDeck, startX);
  }
};

TEST(TileKnowledgeCorridor, ReachesNarrowSafeGroundPastACarInTime) {
  struct Case {
    const char* name;
    float safeLo, safeHi;
    bool passesLeftOfCar;  // the safe ground ahead lies on the car's free side
  };
  const Case cases[] = {
      // The way left of the car, kept to for long, left the safe stretch too far to reach: the
      // vehicle came onto the dance tile off its way and the tile dropped.
      {"safe ground on the car's far side", 0.0f, 4.1f, false},
      {"safe ground right of the middle", -0.6f, 2.4f, false},
      {"safe ground on the car's free side", -4.4f, -0.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture f{c.safeLo, c.safeHi};
    const std::vector<Vec2> way = f.Way(-3);
    ASSERT_FALSE(way.empty());
    EXPECT_FLOAT_EQ(way.front().x, -3);
    EXPECT_GE(way.back().y, Fixture::end - 0.01f);
    bool besideCar = false;
    for (size_t i = 0; i < way.size(); ++i) {
      const Vec2 q = way[i];
      if (i > 0) {
        EXPECT_LE(std::abs(q.x - way[i - 1].x), kTurn + 1e-4f) << "at z " << q.y;
      }
      EXPECT_GE(q.x, -kDeck - 1e-4f);
      EXPECT_LE(q.x, kDeck + 1e-4f);
      if (q.y >= Fixture::narrowFrom) {
        EXPECT_GE(q.x, c.safeLo + kMargin - 0.11f) << "at z " << q.y;
        EXPECT_LE(q.x, c.safeHi - kMargin + 0.11f) << "at z " << q.y;
      }
      besideCar = besideCar || Fixture::Avoid(q);
    }
    // Clear of the car where that keeps the safe ground in reach.
    if (c.passesLeftOfCar) {
      EXPECT_FALSE(besideCar);
    }
  }
}

TEST(TileKnowledgeCorridor, NoSafeGroundAheadIsNoWay) {
  const Fixture f{1.0f, 1.5f};  // narrower than the margin either side
  EXPECT_TRUE(f.Way(0).empty());
}

}  // namespace
