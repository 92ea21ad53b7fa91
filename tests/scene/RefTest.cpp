// Safe references, transforms and the hierarchy helpers.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "TestTypes.h"
#include "engine/core/AppStatic.h"
#include "engine/data/Describe.h"
#include "engine/scene/Scene.h"

using namespace cw;

namespace {

// Carries no data: the tests use it for its address and for whether it can still be found.
class Marker : public Component {
 public:
  static void Describe(TypeBuilder<Marker>&) {}
};
CW_TEST_COMPONENT(Marker);

// Destroying the parent has to empty the references to the child and to the child's component as
// well, neither of which is named in the call.
TEST(Ref, EmptyOnceTheTargetIsDestroyedAtFrameEnd) {
  Engine e(cwtest::TestConfig());
  GameObject* o = e.scene().CreateObject("o");
  GameObject* child = e.scene().CreateObject("child", &o->transform());
  Ref<GameObject> ro(o), rc(child);
  Ref<Marker> rm(&child->AddComponent<Marker>());
  GameObject::Destroy(o);
  EXPECT_TRUE(ro && rc && rm) << "deferred destruction keeps targets until the frame ends";
  // The end of this frame carries out the destruction, so the same three references that held
  // above must now be empty.
  e.Frame();
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rm);
  // WasSet stays true after the target has gone, although the reference itself tests false.
  EXPECT_TRUE(ro.WasSet());
}

TEST(Ref, EmptyAfterASceneIsUnloadedAndNotRevivedBySlotReuse) {
  Engine e(cwtest::TestConfig());
  Ref<Marker> r(&e.scene().CreateObject("o")->AddComponent<Marker>());
  e.NewScene();
  EXPECT_FALSE(r);
  // New objects reuse freed slots; the old reference must not see them.
  for (int i = 0; i < 10; ++i) e.scene().CreateObject("n")->AddComponent<Marker>();
  EXPECT_FALSE(r);
}

TEST(Ref, DestroyingAComponentLeavesTheObject) {
  Engine e(cwtest::TestConfig());
  GameObject* o = e.scene().CreateObject("o");
  Marker& m = o->AddComponent<Marker>();
  Ref<Marker> r(&m);
  e.scene().DestroyImmediate(&m);
  // From here m refers to a destroyed component, so only the reference and the object are asked.
  EXPECT_FALSE(r);
  EXPECT_EQ(o->GetComponent<Marker>(), nullptr);
}

TEST(AppStatic, ANewEngineIsANewRunOfTheApplication) {
  // Static, so the one variable outlives both engines and has to be reset by the new engine, not
  // by being constructed again.
  static AppStatic<int> launches(0);
  {
    // The inner block ends the first engine before the second starts. The count stands at 2 by
    // then and must be back at its initial 0.
    Engine e(cwtest::TestConfig());
    ++*launches;
    ++*launches;
  }
  Engine e(cwtest::TestConfig());
  EXPECT_EQ(*launches, 0);
}

TEST(Transform, WorldAndLocalPosesThroughParents) {
  Engine e(cwtest::TestConfig());
  GameObject* p = e.scene().CreateObject("p");
  GameObject* c = e.scene().CreateObject("c", &p->transform());
  p->transform().SetPosition({10, 0, 0});
  p->transform().SetRotation(QuatFromEuler({0, 90, 0}));  // +z turns to +x
  // One unit along the parent's z becomes one unit along world x after the turn, so the child
  // stands at 10 + 1 = 11.
  c->transform().SetLocalPosition({0, 0, 1});
  EXPECT_NEAR(c->transform().position().x, 11, 1e-5);
  EXPECT_NEAR(c->transform().position().z, 0, 1e-5);
  EXPECT_NEAR(c->transform().forward().x, 1, 1e-5);
  // The way back: (11, 0, 0) less the parent's position is (1, 0, 0), which turned back by 90
  // degrees is (0, 0, 1).
  Vec3 local = p->transform().InverseTransformPoint({11, 0, 0});
  EXPECT_NEAR(local.z, 1, 1e-5);

  // Re-parenting keeps the world pose unless asked not to.
  uint64_t stamp = c->transform().worldStamp();
  c->transform().SetParent(nullptr, true);
  EXPECT_NEAR(c->transform().position().x, 11, 1e-5);
  // The stamp changes with the parent even though the world pose stays the same, so an equal pose
  // does not promise an equal stamp.
  EXPECT_NE(stamp, c->transform().worldStamp());
  // With false the local values are kept and the world pose moves. The local (11, 0, 0) is turned
  // to (0, 0, -11) by the parent and lands at (10, 0, -11).
  c->transform().SetParent(&p->transform(), false);
  EXPECT_NEAR(c->transform().localPosition().x, 11, 1e-5);
  EXPECT_NEAR(c->transform().position().z, -11, 1e-4);
}

// The child itself is not touched; a change of the parent's scale alone must give it a new stamp
// and a new world scale.
TEST(Transform, ParentChangeRestampsChildren) {
  Engine e(cwtest::TestConfig());
  GameObject* p = e.scene().CreateObject("p");
  GameObject* c = e.scene().CreateObject("c", &p->transform());
  uint64_t before = c->transform().worldStamp();
  p->transform().SetLocalScale({2, 2, 2});
  EXPECT_NE(before, c->transform().worldStamp());
  EXPECT_FLOAT_EQ(c->transform().lossyScale().y, 2);
}

TEST(Transform, SettingTheLocalPoseItAlreadyHasChangesNothing) {
  Engine e(cwtest::TestConfig());
  GameObject* p = e.scene().CreateObject("p");
  GameObject* c = e.scene().CreateObject("c", &p->transform());
  p->transform().SetLocalPosition({1, 2, 3});
  p->transform().SetLocalRotation(QuatFromEuler({0, 30, 0}));
  p->transform().SetLocalScale({2, 2, 2});
  // Taken on the child after the first round of setting, because a change to the parent would show
  // there too.
  const uint64_t before = c->transform().worldStamp();
  p->transform().SetLocalPosition({1, 2, 3});
  p->transform().SetLocalRotation(QuatFromEuler({0, 30, 0}));
  p->transform().SetLocalScale({2, 2, 2});
  EXPECT_EQ(before, c->transform().worldStamp()) << "nothing below is told of a move";
  // One changed coordinate, z from 3 to 4, shows that the stamp still reacts and that the equality
  // above was not due to a stuck value.
  p->transform().SetLocalPosition({1, 2, 4});
  EXPECT_NE(before, c->transform().worldStamp());
}

// Angles in degrees about x, y and z, and the direction in which kForward must point after the
// rotation.
struct EulerCase {
  Vec3 euler;
  Vec3 forward;
};

TEST(Math, EulerAnglesApplyZThenXThenYAboutFixedAxes) {
  const EulerCase cases[] = {
      {{0, 90, 0}, {1, 0, 0}},
      {{90, 0, 0}, {0, -1, 0}},   // pitch down: forward tips towards -y
      {{0, 0, 90}, {0, 0, 1}},    // roll leaves forward alone
      {{90, 90, 0}, {0, -1, 0}},  // x first, then y: still straight down
      {{0, 90, 90}, {1, 0, 0}},
  };
  // The row (90, 90, 0) tells the order: x first tips forward to (0, -1, 0), which the turn about
  // y leaves alone. With y first, forward would go to (1, 0, 0) and stay there.
  for (auto& c : cases) {
    Vec3 f = QuatFromEuler(c.euler) * kForward;
    EXPECT_NEAR(glm::distance(f, c.forward), 0, 1e-5) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
  }
  for (Vec3 e : {Vec3(10, 20, 30), Vec3(-40, 170, 5), Vec3(80, -90, -45)}) {
    Quat q = QuatFromEuler(e);
    Quat back = QuatFromEuler(EulerFromQuat(q));
    // Compared as rotations, since different angles can describe the same one. The absolute value
    // lets q and -q count as equal.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1, 1e-5);
  }
  // Explicit order check: the same result as rotating by z, then x, then y in sequence.
  Vec3 e(30, 40, 50);
  Vec3 v(0.3f, -0.2f, 0.9f);
  // The innermost rotation acts first, so reading outwards gives z, x, y.
  Vec3 stepwise = AngleAxis(e.y, kUp) * (AngleAxis(e.x, kRight) * (AngleAxis(e.z, kForward) * v));
  EXPECT_NEAR(glm::distance(QuatFromEuler(e) * v, stepwise), 0, 1e-5);
}

TEST(Math, SignedAngleAndNormalise) {
  EXPECT_FLOAT_EQ(SignedAngle({0, 0, 1}, {1, 0, 0}, kUp), 90);
  EXPECT_FLOAT_EQ(SignedAngle({1, 0, 0}, {0, 0, 1}, kUp), -90);
  EXPECT_FLOAT_EQ(SignedAngle({0, 0, 1}, {0, 0, -1}, kUp), 180) << "a sign of 0 counts as positive";
  EXPECT_FLOAT_EQ(SignedAngle({0, 0, 0}, {0, 0, 1}, kUp), 0);
  // The cut-off lies between these two lines: a length of 1e-5 gives the zero vector, 2e-5 is
  // already scaled to length 1.
  EXPECT_EQ(SafeNormalize(Vec3(1e-5f, 0, 0)), Vec3(0));
  EXPECT_NEAR(glm::length(SafeNormalize(Vec3(2e-5f, 0, 0))), 1, 1e-5);
}

TEST(Hierarchy, ComponentSearchesRespectActiveFlags) {
  Engine e(cwtest::TestConfig());
  GameObject* root = e.scene().CreateObject("root");
  GameObject* a = e.scene().CreateObject("a", &root->transform());
  GameObject* b = e.scene().CreateObject("b", &a->transform());
  Marker& mb = b->AddComponent<Marker>();
  // Switches off a, not b: the marker's own object keeps its flag and is hidden only through its
  // parent.
  a->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(true), &mb);
  EXPECT_EQ(e.scene().FindObjectOfType<Marker>(), nullptr);
  EXPECT_EQ(e.scene().FindObjectOfType<Marker>(true), &mb);
  a->SetActive(true);
  root->AddComponent<Marker>();
  // The search upwards starts at the object itself, so b finds its own marker before the one just
  // added to root.
  EXPECT_EQ(b->GetComponentInParent<Marker>(), &mb);
  std::vector<Marker*> all;
  root->GetComponentsInChildren(all);
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(e.scene().Find("root/a/b"), b);
  EXPECT_EQ(e.scene().Find("root/x"), nullptr);
}

}  // namespace
