// The screen mask: how far it is open, how fast it moves, and where its opening is centred.
#include <cmath>
#include <functional>
#include <optional>

#include "FlowFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/ScreenMask.h"
#include "game/level/MaskController.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;

namespace {

constexpr float kAspect = 1080.0f / 1920.0f;
// How far the mask opens when full on the 9:16 screen, 2 * 0.5625 * 0.5625 = about 0.633. The
// other expectations scale by it, and the aspect test at the end ties it to FullyOpenScale.
constexpr float kFull = 2 * kAspect * kAspect;

// The material is shared with the mask component, so a test can read what was sent even after the
// mask is destroyed. The two raw pointers belong to the scene and last only until the next
// Start().
struct Mask : cwtest::FlowFixture {
  std::shared_ptr<Material> material;
  GameObject* vehicle = nullptr;
  MaskController* mask = nullptr;

  // A camera at the origin looking along +z, the vehicle at `at`, and the mask.
  MaskController& Build(Vec3 at, float speed) {
    // The expected offsets divide by this 60 degree field of view, so changing it here means
    // changing right and up in the table test too.
    Make<Camera>("Camera", [](Camera& c) { c.fieldOfView = 60; });
    vehicle = &Make<PlayerController>("Vehicle", [&](PlayerController& p) { p.transform().SetPosition(at); }).gameObject();
    material = std::make_shared<Material>("screen_mask");
    // Make runs this setup while the object is still inactive, so the material and speed are in
    // place when the mask is activated.
    mask = &Make<MaskController>("Mask", [&](MaskController& m) {
      m.maskShaderMaterial = material;
      m.speed = speed;
    });
    return *mask;
  }
  // Build makes a new material each time, so a stored offset can only come from the mask under
  // test.
  bool OffsetsSent() const { return material->HasFloat("_OffsetX") || material->HasFloat("_OffsetY"); }
  Vec2 Offsets() const { return {material->GetFloat("_OffsetX"), material->GetFloat("_OffsetY")}; }
};

TEST_F(Mask, CreatedFullyOpenForTheScreensAspect) {
  MaskController& m = Build({0, 0, 20}, 1);
  EXPECT_EQ(ScreenMask::material(), material) << "the mask drawn over the screen";
  EXPECT_FLOAT_EQ(material->GetFloat("_Aspect"), kAspect);
  EXPECT_FLOAT_EQ(m.multiplier(), kFull);
  EXPECT_FLOAT_EQ(material->GetFloat("_Scale"), kFull);
  EXPECT_EQ(m.scale(), m.multiplier());
  EXPECT_EQ(m.goalScale(), m.multiplier());
  Frames(5);
  EXPECT_FALSE(OffsetsSent()) << "fully open: nothing to centre";
  // From here m is a dangling reference, so the checks below read only the material and the static
  // ScreenMask.
  scene().DestroyImmediate(&m.gameObject());
  EXPECT_EQ(ScreenMask::material(), nullptr) << "gone with its scene";
  EXPECT_FLOAT_EQ(material->GetFloat("_Scale"), kFull) << "and left fully open";
}

struct MaskCase {
  const char* name;
  Vec3 vehicle;
  float speed;
  // Runs on a mask that was created fully open, so a row that doesn't call ResetMaterial starts
  // its movement from there.
  std::function<void(MaskController&)> setup;
  int frames;
  float goal, scale;              // in parts of fully open
  std::optional<Vec2> offsets;    // what the material holds; none: never sent
};

TEST_F(Mask, OpeningAndCentre) {
  // The vehicle's angle off the view axis as a fraction of the field of view: atan(5 / 20) is
  // about 14.04 degrees, and 14.04 / 60 gives 0.234 upwards. Sideways the view is narrower by the
  // aspect, so the same angle gives 0.234 / 0.5625 = 0.416.
  const float right = std::atan(5.0f / 20.0f) * 180.0f / 3.14159265f / kAspect / 60.0f;
  const float up = std::atan(5.0f / 20.0f) * 180.0f / 3.14159265f / 60.0f;
  auto closedThen = [](float s) {
    // Captures s by value because the returned lambda outlives the call. ResetMaterial also sets
    // the goal to closed, so SetScale has to follow it.
    return [s](MaskController& m) {
      m.ResetMaterial();
      m.SetScale(s);
    };
  };
  // Offsets go out only in a frame that begins part open. A closed mask therefore needs at least
  // two frames before any are stored, and the rows that stay closed expect none. At 0.01 a frame,
  // the 5 % goal of 0.0316 is reached in the fourth frame, where the step is cut short to land on
  // it.
  const MaskCase rows[] = {
      {"two asks for fully open", {0, 0, 20}, 10, closedThen(2), 20, 1, 1, Vec2(0, 0)},
      {"minus one asks for closed", {0, 0, 20}, 10, [](MaskController& m) { m.SetScale(-1); }, 20, 0, 0, Vec2(0, 0)},
      {"closed at once", {0, 0, 20}, 10, [](MaskController& m) { m.ResetMaterial(); }, 1, 0, 0, std::nullopt},
      // speed 0.5 opens 0.01 a frame: two frames are part of the way to 5 %.
      {"five per cent, part of the way", {0, 0, 20}, 0.5f, closedThen(0.05f), 2, 0.05f, 0.02f / kFull, Vec2(0, 0)},
      {"five per cent, landing on it", {0, 0, 20}, 0.5f, closedThen(0.05f), 6, 0.05f, 0.05f, Vec2(0, 0)},
      {"speed 0 never moves", {0, 0, 20}, 0, closedThen(1), 50, 1, 0, std::nullopt},
      {"vehicle right of the centre", {5, 0, 20}, 0.5f, closedThen(0.05f), 3, 0.05f, 0.03f / kFull, Vec2(right, 0)},
      {"vehicle left of the centre", {-5, 0, 20}, 0.5f, closedThen(0.05f), 3, 0.05f, 0.03f / kFull, Vec2(-right, 0)},
      {"vehicle above the centre", {0, 5, 20}, 0.5f, closedThen(0.05f), 3, 0.05f, 0.03f / kFull, Vec2(0, up)},
      {"locked on the centre", {5, 5, 20}, 0.5f,
       [](MaskController& m) {
         m.ResetMaterial();
         m.SetScale(0.05f);
         // The vehicle stands off centre on both axes, so zero offsets here can come only from the
         // lock.
         m.shiftLock = true;
         m.shift = {0, 0};
       },
       3, 0.05f, 0.03f / kFull, Vec2(0, 0)},
  };
  for (const MaskCase& row : rows) {
    SCOPED_TRACE(row.name);
    // A new engine and scene for each row, so no earlier camera, vehicle or mask remains.
    Start();
    MaskController& m = Build(row.vehicle, row.speed);
    row.setup(m);
    Frames(row.frames);
    EXPECT_NEAR(m.goalScale(), row.goal * kFull, 1e-6f);
    EXPECT_NEAR(m.scale(), row.scale * kFull, 1e-6f);
    EXPECT_EQ(material->GetFloat("_Scale"), m.scale());
    EXPECT_EQ(OffsetsSent(), row.offsets.has_value());
    if (row.offsets) {
      EXPECT_NEAR(Offsets().x, row.offsets->x, 1e-4f);
      EXPECT_NEAR(Offsets().y, row.offsets->y, 1e-4f);
    }
  }
}

// At speed 100 a frame of 0.02 s can move the scale by 2, more than the whole range, so each goal
// is reached within one frame.
TEST_F(Mask, OffsetsStayOnceTheMaskIsFullyOpenOrClosed) {
  MaskController& m = Build({5, 0, 20}, 100);
  m.ResetMaterial();
  m.SetScale(0.5f);
  Frames(2);  // closed in the first frame, part open in the second: centred on the vehicle
  ASSERT_TRUE(OffsetsSent());
  const Vec2 before = Offsets();
  EXPECT_GT(before.x, 0);
  m.SetScale(1);
  Frames(1);  // still part open in this frame; fully open at its end
  EXPECT_EQ(m.scale(), m.multiplier());
  vehicle->transform().SetPosition({-5, 3, 20});
  Frames(3);
  EXPECT_EQ(Offsets(), before) << "fully open: the last offsets stay";
  // Slow enough that the second frame still begins part open, at about 0.623. At speed 100 the
  // mask would close in the first frame and send no new offsets.
  m.speed = 0.5f;
  m.SetScale(0);
  Frames(2);  // the first frame starts from fully open; the second is part open
  EXPECT_LT(Offsets().x, 0) << "moving again: centred on the vehicle once more";
  m.speed = 100;
  Frames(1);
  EXPECT_EQ(m.scale(), 0);
  const Vec2 closed = Offsets();
  vehicle->transform().SetPosition({5, 0, 20});
  Frames(3);
  EXPECT_EQ(Offsets(), closed) << "closed: the last offsets stay";
}

}  // namespace

namespace {

// Fully open, the opening (a circle of "_Scale" screen heights round the centre, its x stretched
// by the aspect) reaches past every corner of the screen, tall or wide.
TEST(MaskOpening, FullyOpenReachesPastEveryCornerAtEveryAspect) {
  struct Case {
    const char* name;
    float width, height;
  };
  const Case cases[] = {{"9:16", 1080, 1920},   {"390x844", 390, 844}, {"412x915", 412, 915},
                        {"9:20", 900, 2000},    {"3:4", 768, 1024},    {"16:9", 1920, 1080},
                        {"desktop", 1280, 800}, {"square", 500, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float aspect = c.width / c.height;
    const float open = MaskController::FullyOpenScale(aspect);
    for (Vec2 corner : {Vec2(-0.5f, -0.5f), Vec2(0.5f, -0.5f), Vec2(-0.5f, 0.5f), Vec2(0.5f, 0.5f)}) {
      // Distance from the centre in screen heights, the unit of the scale. For 9:16 it is about
      // 0.574, and with the 5 % margin 0.602, below the 0.633 of fully open.
      const float d = glm::length(Vec2(corner.x * aspect, corner.y));
      EXPECT_GT(open, d * 1.05f) << "corner " << corner.x << ", " << corner.y;
    }
  }
  EXPECT_FLOAT_EQ(MaskController::FullyOpenScale(kAspect), kFull) << "9:16 keeps its value";
}

}  // namespace

// The material stays registered while the mask lives, but drawn() returns it only when some of the
// screen is covered. It changes as soon as ResetMaterial is called, without waiting for a frame.
TEST_F(Mask, NoMaskPassIsDrawnWhileFullyOpen) {
  MaskController& m = Build({0, 0, 20}, 10);
  EXPECT_EQ(ScreenMask::drawn(), nullptr) << "created fully open";
  m.ResetMaterial();
  EXPECT_EQ(ScreenMask::drawn(), material.get()) << "closed: the mask hides the screen";
  m.SetScale(0.5f);
  // Speed 10 moves 0.2 a frame, so one frame stops short of the goal of 0.316.
  Frames(1);
  EXPECT_EQ(ScreenMask::drawn(), material.get()) << "partly open";
  m.SetScale(1);
  Frames(60);
  ASSERT_EQ(m.scale(), m.multiplier());
  EXPECT_EQ(ScreenMask::drawn(), nullptr) << "fully open again";
}
