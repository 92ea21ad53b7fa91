// A human's pulsing call for help: its cycle, its scale, rise and opacity by the curve and the
// vehicle's distance, its end once stopped, its restart; and the sprite it is drawn from, as a
// mesh of the picture's opaque pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Sprite.h"
#include "game/vehicle/Human.h"
#include "game/vehicle/PlayerController.h"
#include "game/widgets/SpriteMesh.h"
#include "game/widgets/TextPulser.h"

using namespace cw;

namespace {

struct NearCase {
  const char* name;
  float distance;
  float nearness;
};

class PulserNearness : public ::testing::TestWithParam<NearCase> {};

// Nearness takes the squared distance and is linear in that square: at the root of 125 it is (225
// - 125) / (225 - 25) = 0.5, whereas a ramp over the plain distance would give about 0.38.
TEST_P(PulserNearness, FullWithinFiveUnitsNoneFromFifteenLinearInTheSquareBetween) {
  const NearCase& c = GetParam();
  EXPECT_NEAR(TextPulser::Nearness(c.distance * c.distance), c.nearness, 1e-5f);
}

const NearCase kNear[] = {
    {"Beside", 0, 1},      {"FourUnits", 4, 1},         {"FiveUnits", 5, 1},
    {"Between", std::sqrt(125.0f), 0.5f}, {"FifteenUnits", 15, 0}, {"TwentyUnits", 20, 0},
};
// The case names become part of the test names, where gtest does not accept spaces, so they are
// written as one word.
INSTANTIATE_TEST_SUITE_P(TextPulser, PulserNearness, ::testing::ValuesIn(kNear),
                         [](const auto& i) { return std::string(i.param.name); });

struct AlphaCase {
  const char* name;
  float multiplier, c, nearness, alpha;
};

class PulserAlpha : public ::testing::TestWithParam<AlphaCase> {};

// The product is multiplier * (1 - c) * nearness, for example 1.5 * 0.8 * 0.5 = 0.6. It is not
// clamped, so a near call starts its cycle at 2 and stays fully opaque until the curve passes one
// half.
TEST_P(PulserAlpha, PeakFactorTimesWhatIsLeftOfTheCurveTimesNearness) {
  const AlphaCase& a = GetParam();
  EXPECT_NEAR(TextPulser::Alpha(a.multiplier, a.c, a.nearness), a.alpha, 1e-5f);
}

const AlphaCase kAlpha[] = {
    {"NearAtTheStartOfACycleAboveOpaque", 2, 0, 1, 2},
    {"HalfWay", 2, 0.5f, 1, 1},
    {"AtThePeak", 2, 1, 1, 0},
    {"TooFar", 2, 0, 0, 0},
    {"Between", 1.5f, 0.2f, 0.5f, 0.6f},
};
INSTANTIATE_TEST_SUITE_P(TextPulser, PulserAlpha, ::testing::ValuesIn(kAlpha),
                         [](const auto& i) { return std::string(i.param.name); });

// A human with its call, and the vehicle (a bare controller) at a chosen distance.
struct Pulser : ::testing::Test {
  Engine engine{cwtest::TestConfig()};
  GameObject* vehicle = engine.scene().CreateObject("Vehicle");
  GameObject* human = engine.scene().CreateObject("Human");
  TextPulser* pulser = nullptr;
  MeshRenderer* text = nullptr;

  Pulser() {
    vehicle->AddComponent<PlayerController>();
    // Away from the origin, so that the call's local and world positions differ.
    human->transform().SetPosition({10, 0, 40});
    human->AddComponent<Human>();
  }
  void TearDown() override { Time::SetTimeScale(1); }
  // As with the fader, the object is inactive until it is fully set up. The default amplitude of 2
  // and rise of 3 are the factors behind the scales and heights expected below. Both pointers
  // refer to the newest call and must not be used once it is destroyed, until Make runs again.
  void Make(AnimationCurve curve, float duration = 1, float amplitude = 2, float rise = 3) {
    GameObject* call = engine.scene().CreateObject("Call", &human->transform());
    call->SetActive(false);
    text = &call->AddComponent<MeshRenderer>();
    text->sharedMaterial = std::make_shared<Material>("unlit");
    text->sharedMaterial->SetColor({0.9f, 0.2f, 0.1f, 1});
    pulser = &call->AddComponent<TextPulser>();
    pulser->curve = std::move(curve);
    pulser->duration = duration;
    pulser->amplitude = amplitude;
    pulser->verticalMultiplier = rise;
    call->SetActive(true);
  }
  // Places the vehicle relative to where the human stands now, so the human has to be moved first.
  void VehicleAt(float distance) { vehicle->transform().SetPosition(human->transform().position() + Vec3(0, 0, -distance)); }
  Color Shown() { return text->material().color(); }
};

// At most one whole cycle is taken off per frame. With a duration of 0.1 a frame of 0.25 s adds
// 2.5, so the phase goes to 2.5 - 1 = 1.5 and then to 1.5 + 2.5 - 1 = 3. The phase can therefore
// stay above 1 when frames are longer than a cycle.
TEST_F(Pulser, APhaseAdvancesByFrameTimeOverDurationAndOneCycleComesOffAtATime) {
  struct Case {
    const char* name;
    float duration, dt;
    int frames;
    float phase;
  };
  const Case cases[] = {
      {"QuarterSteps", 1, 0.25f, 3, 0.75f},
      {"WrapsAtOne", 1, 0.25f, 5, 0.25f},
      {"AFrameLongerThanACycle", 0.1f, 0.25f, 1, 1.5f},
      {"TheNextFrameStartsAnotherCycle", 0.1f, 0.25f, 2, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(AnimationCurve::Linear(0, 0, 1, 1), c.duration);
    for (int f = 0; f < c.frames; ++f) engine.Frame(c.dt);
    EXPECT_NEAR(pulser->current(), c.phase, 1e-5f);
    GameObject::Destroy(&pulser->gameObject());
    // A frame of zero length lets the requested destruction take place before the next case,
    // without advancing time.
    engine.Frame(0);
  }
}

TEST_F(Pulser, EachNewCycleLiesFlatWithAWholeDegreeHeading) {
  // The duration equals the frame time, so each frame below completes one cycle and the loop sees
  // twelve headings.
  Make(AnimationCurve::Constant(0), 0.1f);
  for (int cycle = 0; cycle < 12; ++cycle) {
    engine.Frame(0.1f);
    const Quat q = pulser->transform().localRotation();
    int heading = -1;
    // Tries the 360 whole degrees. The absolute value is needed because a quaternion and its
    // negative are the same rotation. The tolerance admits an error of about 0.16 degrees, so a
    // heading halfway between two degrees matches neither.
    for (int h = 0; h < 360 && heading < 0; ++h)
      if (std::abs(glm::dot(q, QuatFromEuler({90, static_cast<float>(h), 0}))) > 1 - 1e-6f) heading = h;
    EXPECT_GE(heading, 0) << "90 degrees about x, then a whole number of degrees about y";
  }
}

// Facing the camera, the call stays readable whatever its human does: turned to the camera,
// rising straight up from its stand height.
TEST_F(Pulser, FacingTheCameraItStandsUprightOverAHumanTurnedOver) {
  GameObject* camera = engine.scene().CreateObject("Camera");
  camera->transform().SetPositionAndRotation({0, 12, 20}, QuatFromEuler({35, 10, 0}));
  camera->AddComponent<Camera>();
  struct Case {
    const char* name;
    Vec3 humanEuler;
  };
  const Case cases[] = {{"standing", {0, 0, 0}}, {"on its side", {0, 40, 90}}, {"upside down", {180, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    human->transform().SetRotation(QuatFromEuler(c.humanEuler));
    Make(AnimationCurve::Constant(0.5f));
    // Set after activation but before the first frame, which is the one that places the call.
    pulser->faceCamera = true;
    pulser->standHeight = 2;
    engine.Frame(0.02f);
    EXPECT_GT(std::abs(glm::dot(pulser->transform().rotation(), camera->transform().rotation())), 1 - 1e-5f);
    // The call is a child of the human, so a fixed local offset would turn with it and point down
    // when the human is upside down. Measured in world space, the lift must stay 2 + 0.5 * 3 = 3.5
    // straight up.
    const Vec3 lift = pulser->transform().position() - human->transform().position();
    EXPECT_NEAR(glm::length(lift - Vec3(0, 2 + 0.5f * 3, 0)), 0, 1e-4f);
    GameObject::Destroy(&pulser->gameObject());
    engine.Frame(0);
  }
}

// A constant curve makes the result independent of the phase, so one short frame is enough. The
// last case gives a scale of 1 + 0.25 * 2 = 1.5, a height of 0.25 * 3 = 0.75 and an alpha of 2 *
// 0.75 * 0.5 = 0.75.
TEST_F(Pulser, GrowsRisesAndFadesByTheCurveOnlyNearTheVehicle) {
  struct Case {
    const char* name;
    float curve, distance, alpha;
  };
  const Case cases[] = {
      {"NearAtTheStart", 0, 4, 2},
      {"NearHalfWay", 0.5f, 4, 1},
      {"FarAway", 0, 20, 0},
      {"Between", 0.25f, std::sqrt(125.0f), 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(AnimationCurve::Constant(c.curve));
    VehicleAt(c.distance);
    engine.Frame(0.02f);
    EXPECT_NEAR(pulser->transform().localScale().x, 1 + c.curve * 2, 1e-5f);
    EXPECT_EQ(pulser->transform().localScale().x, pulser->transform().localScale().z);
    EXPECT_NEAR(pulser->transform().localPosition().y, c.curve * 3, 1e-5f);
    const Color shown = Shown();
    EXPECT_EQ(Vec3(shown.r, shown.g, shown.b), Vec3(0.9f, 0.2f, 0.1f)) << "its own colour is kept";
    EXPECT_NEAR(shown.a, c.alpha, 1e-5f);
    GameObject::Destroy(&pulser->gameObject());
    engine.Frame(0);
  }
}

TEST_F(Pulser, StoppedItFinishesItsCycleThenHidesForGoodUntilRestarted) {
  Make(AnimationCurve::Linear(0, 0, 1, 1), 1);
  VehicleAt(2);
  for (int f = 0; f < 2; ++f) engine.Frame(0.25f);
  // Set at phase 0.5. The next frame reaches 0.75 and still shows the call; the one after reaches
  // 1, where it disables itself and clears all four colour channels.
  pulser->stop = true;
  engine.Frame(0.25f);
  EXPECT_TRUE(pulser->isActiveAndEnabled()) << "the cycle runs on";
  EXPECT_GT(Shown().a, 0);
  engine.Frame(0.25f);  // phase 1: the end
  EXPECT_FALSE(pulser->isActiveAndEnabled());
  EXPECT_EQ(Shown(), Color(0, 0, 0, 0));
  // Two seconds, the length of two cycles, to show that the call does not come back by itself.
  for (int f = 0; f < 10; ++f) engine.Frame(0.2f);
  EXPECT_EQ(Shown(), Color(0, 0, 0, 0));
  EXPECT_TRUE(pulser->stop) << "never cleared by the pulser itself";

  pulser->Restart();
  EXPECT_FALSE(pulser->stop);
  // Restart begins a cycle from phase 0, so one frame of 0.2 s leads to 0.2 and not to a
  // continuation of the old phase.
  engine.Frame(0.2f);
  EXPECT_TRUE(pulser->isActiveAndEnabled());
  EXPECT_NEAR(pulser->current(), 0.2f, 1e-5f);
  EXPECT_GT(Shown().a, 0);
}

TEST_F(Pulser, FrozenWhileTheGameStandsStill) {
  Make(AnimationCurve::Linear(0, 0, 1, 1), 1);
  engine.Frame(0.3f);
  const float phase = pulser->current();
  Time::SetTimeScale(0);
  // Two seconds of frames would be two full cycles at normal speed. The phase is compared exactly,
  // since a scaled step of zero must add nothing.
  for (int f = 0; f < 20; ++f) engine.Frame(0.1f);
  EXPECT_EQ(pulser->current(), phase);
}

// 4 x 3 pixels: two colours in the first two rows, a third along the last, a faint pixel.
std::shared_ptr<Sprite> Picture() {
  // Four bytes per pixel, the last being alpha. The faint pixel has alpha 40 and counts as not
  // opaque when the mesh is built.
  const uint8_t R[4] = {255, 0, 0, 255}, G[4] = {0, 255, 0, 255}, B[4] = {0, 0, 255, 255}, faint[4] = {9, 9, 9, 40},
                clear[4] = {0, 0, 0, 0};
  const uint8_t* rows[3][4] = {{R, R, clear, G}, {R, R, faint, G}, {clear, B, B, B}};
  std::vector<uint8_t> px;
  for (auto& row : rows)
    for (const uint8_t* p : row) px.insert(px.end(), p, p + 4);
  return std::make_shared<Sprite>(4, 3, std::move(px), "picture");
}

// Each pixel is 0.5 units square, so the 4 by 3 picture measures 2 by 1.5 and, centred, runs from
// -1 to 1 and from -0.75 to 0.75. The first row lies at the top.
TEST(SpriteMesh, OneQuadPerBlockOfEqualOpaquePixelsCentredFacingMinusZ) {
  auto mesh = SpriteMesh::Build(*Picture(), 0.5f, 0.5f);
  ASSERT_EQ(mesh->vertexCount(), 12) << "red block, green column, blue row; the faint pixel left out";
  EXPECT_EQ(mesh->triangleCount(), 6);
  Vec3 lo(1e9f), hi(-1e9f);
  for (const Vec3& v : mesh->vertices()) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  EXPECT_EQ(lo, Vec3(-1, -0.75f, 0));
  EXPECT_EQ(hi, Vec3(1, 0.75f, 0));
  // The red block spans the first two columns and rows: x from -1 to 0, y from 0.75 to -0.25.
  float area[3] = {0, 0, 0};  // per colour channel that is full
  // Relies on the vertex count asserted above and on four consecutive vertices per quad, with the
  // first and third at opposite corners. A pixel covers 0.25, so four red, two green and three
  // blue pixels give 1, 0.5 and 0.75. Summing by colour leaves the order of the quads free.
  for (size_t q = 0; q < 3; ++q) {
    const Vec3 a = mesh->vertices()[q * 4], c = mesh->vertices()[q * 4 + 2];
    const Color col = mesh->colors()[q * 4];
    const int channel = col.r > 0.5f ? 0 : col.g > 0.5f ? 1 : 2;
    area[channel] += std::abs((c.x - a.x) * (c.y - a.y));
  }
  EXPECT_FLOAT_EQ(area[0], 1.0f);
  EXPECT_FLOAT_EQ(area[1], 0.5f);
  EXPECT_FLOAT_EQ(area[2], 0.75f);
  for (const Vec3& n : mesh->normals()) EXPECT_NEAR(n.z, -1.0f, 1e-5f);
}

}  // namespace
