// Look-ups that remember their answers: component types per object, modules per engine, and the
// lazily kept world poses. Each remembered answer must follow a change made after it was given.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestSupport.h"
#include "TestTypes.h"
#include "engine/Engine.h"
#include "engine/data/Describe.h"
#include "engine/scene/Scene.h"

using namespace cw;

namespace {

// Shape is asked for in these tests but not added itself. It has no Describe and no
// CW_TEST_COMPONENT line, so a look-up by Shape has to be answered through the classes derived
// from it.
class Shape : public Component {};
class Square : public Shape {
 public:
  static void Describe(TypeBuilder<Square>&) {}
};
class Circle : public Shape {
 public:
  static void Describe(TypeBuilder<Circle>&) {}
};
class Label : public Component {
 public:
  static void Describe(TypeBuilder<Label>&) {}
};
// Found through Shape like the others, although no CW_TEST_COMPONENT line names it; two cases
// below depend on that line being absent.
class Loose : public Shape {};  // never registered
CW_TEST_COMPONENT(Square);
CW_TEST_COMPONENT(Circle);
CW_TEST_COMPONENT(Label);

// Each case asks a question whose answer is "none" or is about to go out of date, then changes the
// components and asks again. The early look-ups are therefore part of the set-up: without them
// nothing would have been remembered that could be wrong later.
TEST(ComponentLookup, AnswersFollowComponentsAddedAndRemovedAfterAFailedLookUp) {
  struct Case {
    const char* name;
    void (*run)(Scene& s);
  };
  const Case cases[] = {
      {"a base type first asked of an object without one, then found on another",
       [](Scene& s) {
         GameObject* plain = s.CreateObject("plain");
         // The Label makes the failed look-up meet a component that is no Shape, so a refusal for
         // that type can be remembered, which an object without components would not give.
         plain->AddComponent<Label>();
         EXPECT_EQ(plain->GetComponent<Shape>(), nullptr);
         GameObject* other = s.CreateObject("other");
         // The Label goes in before the Square, so the search first passes a type already refused
         // on the other object and must still go on to the next component.
         other->AddComponent<Label>();
         Square& sq = other->AddComponent<Square>();
         EXPECT_EQ(other->GetComponent<Shape>(), &sq);
         EXPECT_EQ(plain->GetComponent<Shape>(), nullptr);
       }},
      {"added to the object asked before",
       [](Scene& s) {
         GameObject* o = s.CreateObject("o");
         o->AddComponent<Label>();
         EXPECT_EQ(o->GetComponent<Circle>(), nullptr);
         Circle& c = o->AddComponent<Circle>();
         EXPECT_EQ(o->GetComponent<Circle>(), &c);
         // Shape has not been asked of this object before, so the base type has to be found after
         // Circle itself was first missed and then found.
         EXPECT_EQ(o->GetComponent<Shape>(), &c);
       }},
      {"destroyed, then another kind added",
       [](Scene& s) {
         GameObject* o = s.CreateObject("o");
         Label& l = o->AddComponent<Label>();
         Square& sq = o->AddComponent<Square>();
         EXPECT_EQ(o->GetComponent<Shape>(), &sq);
         // DestroyImmediate works within the call, so the very next look-up must no longer give
         // the Square, though it was the right answer one line earlier. sq must not be used from
         // here on.
         s.DestroyImmediate(&sq);
         EXPECT_EQ(o->GetComponent<Shape>(), nullptr);
         EXPECT_EQ(o->GetComponent<Label>(), &l);
         Circle& c = o->AddComponent<Circle>();
         EXPECT_EQ(o->GetComponent<Shape>(), &c);
       }},
      {"a type the registry does not know",
       [](Scene& s) {
         GameObject* o = s.CreateObject("o");
         o->AddComponent<Label>();
         // Asked before Loose is added, so that a "none" for Shape is already on record when the
         // unregistered type arrives.
         EXPECT_EQ(o->GetComponent<Shape>(), nullptr);
         Loose& loose = o->AddComponent<Loose>();
         EXPECT_EQ(o->GetComponent<Shape>(), &loose);
       }},
      {"every one of a base type, over the scene",
       [](Scene& s) {
         GameObject* a = s.CreateObject("a");
         a->AddComponent<Label>();
         // b is a child of a, so the search over the scene has to go below the root objects to
         // find the two shapes.
         GameObject* b = s.CreateObject("b", &a->transform());
         Circle& c = b->AddComponent<Circle>();
         Loose& l = b->AddComponent<Loose>();
         std::vector<Shape*> shapes;
         s.FindObjectsOfType(shapes);
         // Circle and Loose sit on the same object and are expected in the order they were added;
         // vectors compare element by element, so a swapped pair fails too.
         EXPECT_EQ(shapes, (std::vector<Shape*>{&c, &l}));
         std::vector<Label*> labels;
         // GetComponents asks b alone. The one Label is on its parent a, so the list stays empty.
         b->GetComponents(labels);
         EXPECT_TRUE(labels.empty());
       }},
  };
  // Twice over: the second round meets answers the first one taught.
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (round ? " (again)" : ""));
      // Objects and modules go with the engine at the end of each pass, so the second round tests
      // the answers that outlive an engine.
      Engine e(cwtest::TestConfig());
      c.run(e.scene());
    }
}

// What the scene-wide search finds from its per-type lists must be what a walk of the tree finds,
// in the walk's order, whatever order the objects and components were made, moved and destroyed in.
TEST(ComponentLookup, TheSceneWideSearchFindsWhatAWalkFindsInTreeOrder) {
  // The reference answer: visit the objects in tree order, leave out those being destroyed and,
  // unless asked for, the inactive ones, and gather their shapes. It counts on GetComponents
  // adding to out, since one vector is passed for the whole scene.
  const auto walk = [](Scene& s, bool includeInactive) {
    std::vector<Shape*> out;
    s.ReadEachObject([&](GameObject& o) {
      if (!o.isDestroying() && (includeInactive || o.activeInHierarchy())) o.GetComponents(out);
    });
    return out;
  };
  struct Case {
    const char* name;
    void (*build)(Scene& s);
  };
  const Case cases[] = {
      {"children made before their parent's component, two on one object",
       [](Scene& s) {
         GameObject* root = s.CreateObject("root");
         GameObject* a = s.CreateObject("a", &root->transform());
         GameObject* b = s.CreateObject("b", &root->transform());
         // The shapes are made in the order b, a, root, a. A list kept in order of making would
         // start with the shape of b, the second child of root, and so differ from the walk.
         b->AddComponent<Circle>();
         a->AddComponent<Square>();
         root->AddComponent<Circle>();
         a->AddComponent<Circle>();
         s.CreateObject("second root")->AddComponent<Square>();
       }},
      {"moved to another parent and to the front of the roots' order",
       [](Scene& s) {
         GameObject* first = s.CreateObject("first");
         GameObject* second = s.CreateObject("second");
         GameObject* moved = s.CreateObject("moved", &second->transform());
         moved->AddComponent<Square>();
         first->AddComponent<Circle>();
         second->AddComponent<Square>();
         // The move comes after all the components exist: the order changes although none is added
         // or removed, so an order worked out earlier cannot be kept.
         moved->transform().SetParent(&first->transform(), false);
       }},
      {"destroyed at once, destroyed at the end of the frame, switched off",
       [](Scene& s) {
         GameObject* a = s.CreateObject("a");
         Square& gone = a->AddComponent<Square>();
         a->AddComponent<Circle>();
         s.DestroyImmediate(&gone);
         GameObject* b = s.CreateObject("b");
         b->AddComponent<Circle>();
         // No frame runs in this case, so b is still present but marked as being destroyed when
         // the search is made. Left to find are the Circle on a and, with inactive ones included,
         // the Square on off.
         s.Destroy(b);
         GameObject* off = s.CreateObject("off");
         off->AddComponent<Square>();
         off->SetActive(false);
         GameObject* parent = s.CreateObject("parent");
         GameObject* child = s.CreateObject("child", &parent->transform());
         child->AddComponent<Circle>();
         s.DestroyImmediate(parent);
       }},
      {"more than the lists sort: the walk answers",
       [](Scene& s) {
         // The count has to stay above the number the lists will sort. If that limit is raised
         // past 80, this case passes without reaching the walk.
         for (int i = 0; i < 80; ++i) s.CreateObject("o")->AddComponent<Circle>();
       }},
      {"a type the registry does not know is there",
       [](Scene& s) {
         s.CreateObject("a")->AddComponent<Circle>();
         // The unregistered type stands between two registered ones, so leaving it out or adding
         // it at the end both give a list that differs from the walk.
         s.CreateObject("b")->AddComponent<Loose>();
         s.CreateObject("c")->AddComponent<Square>();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e(cwtest::TestConfig());
    c.build(e.scene());
    // Both searches run on the same scene, so the second one also meets whatever the first has
    // left behind.
    for (bool inactive : {false, true}) {
      std::vector<Shape*> found;
      e.scene().FindObjectsOfType(found, inactive);
      EXPECT_EQ(found, walk(e.scene(), inactive)) << (inactive ? "with" : "without") << " inactive ones";
    }
  }
}

struct Counter : EngineModule {};
struct Other : EngineModule {};
// Not an EngineModule, so a look-up by this type has to go from the module to an unrelated base
// class.
struct Listener {
  virtual ~Listener() = default;
};
// With two bases the Listener part may lie at another address than the EngineModule part, so a
// module pointer cannot simply be reinterpreted as a Listener.
struct Hearing : EngineModule, Listener {};

TEST(ModuleLookup, AModuleAddedAfterALookUpThatFoundNoneIsFound) {
  Engine e(cwtest::TestConfig());
  // Both misses come before any module is added here, so that there is a remembered "none" for a
  // concrete type and one for an interface.
  EXPECT_EQ(e.GetModule<Counter>(), nullptr);
  EXPECT_EQ(e.GetModule<Listener>(), nullptr);
  e.AddModule(std::make_unique<Counter>());
  Counter* counter = e.GetModule<Counter>();
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(e.GetModule<Counter>(), counter);
  // Other is asked while still missing, between two additions, so that its own "none" has to be
  // dropped when it is added below.
  EXPECT_EQ(e.GetModule<Other>(), nullptr);
  e.AddModule(std::make_unique<Hearing>());
  e.AddModule(std::make_unique<Other>());
  EXPECT_NE(e.GetModule<Other>(), nullptr);
  Hearing* hearing = e.GetModule<Hearing>();
  ASSERT_NE(hearing, nullptr);
  // The cast moves the pointer to the Listener part of hearing, so this compares with the exact
  // address a caller needs for virtual calls.
  EXPECT_EQ(e.GetModule<Listener>(), static_cast<Listener*>(hearing)) << "found through its interface";
  EXPECT_EQ(e.GetModule<Counter>(), counter);
}

// Matrix and rotation can be read separately, so one may be up to date while the other is not. The
// three cases bring either or both up to date before the parent changes, then check that
// everything read afterwards follows the change.
TEST(WorldPose, AChildsRotationAndMatrixFollowItsParentWhicheverWasReadBefore) {
  enum Read { kMatrix, kRotation, kBoth };
  const std::pair<const char*, Read> cases[] = {
      {"matrix only", kMatrix}, {"rotation only", kRotation}, {"both", kBoth}};
  for (auto [name, read] : cases) {
    SCOPED_TRACE(name);
    Engine e(cwtest::TestConfig());
    GameObject* parent = e.scene().CreateObject("parent");
    GameObject* child = e.scene().CreateObject("child", &parent->transform());
    // The offset along z gives the parent's rotation something to swing; at the parent's origin a
    // stale rotation would not show in the position.
    child->transform().SetLocalPosition({0, 0, 2});
    child->transform().SetLocalRotation(QuatFromEuler({0, 30, 0}));
    for (float yaw : {0.0f, 90.0f, -45.0f}) {
      parent->transform().SetLocalRotation(QuatFromEuler({10, yaw, 0}));
      // The results are thrown away on purpose: the reads serve to have the pose worked out for
      // the parent's first rotation, before it is turned again.
      if (read != kRotation) (void)child->transform().localToWorld();
      if (read != kMatrix) (void)child->transform().rotation();
      parent->transform().SetLocalPosition({yaw, 1, 0});
      parent->transform().SetLocalRotation(QuatFromEuler({0, yaw + 20, 5}));
      const Quat want = QuatFromEuler({0, yaw + 20, 5}) * QuatFromEuler({0, 30, 0});
      // The quaternions are compared component by component, so the sign must agree too: q and -q
      // are the same rotation but would fail here.
      EXPECT_LT(glm::length(child->transform().rotation() - want), 1e-4f) << "yaw " << yaw;
      // The parent's position plus the child's offset turned by the parent. For yaw 90 the parent
      // stands at (90, 1, 0) and is turned by (0, 110, 5).
      const Vec3 at = Vec3(yaw, 1, 0) + QuatFromEuler({0, yaw + 20, 5}) * Vec3(0, 0, 2);
      EXPECT_LT(glm::distance(child->transform().position(), at), 1e-4f) << "yaw " << yaw;
      EXPECT_LT(glm::distance(child->transform().forward(), want * kForward), 1e-4f) << "yaw " << yaw;
    }
  }
}

TEST(WorldPose, AChildsMatrixIsItsParentsTimesItsOwnToTheBit) {
  // The same values on a root object give the child's own matrix; the product must be glm's to
  // the last bit, as physics reads these poses and a run must replay exactly.
  Engine e(cwtest::TestConfig());
  GameObject* parent = e.scene().CreateObject("parent");
  GameObject* child = e.scene().CreateObject("child", &parent->transform());
  GameObject* twin = e.scene().CreateObject("twin");
  parent->transform().SetLocalPosition({1.3f, -2.7f, 40.1f});
  parent->transform().SetLocalRotation(QuatFromEuler({13, 71, -9}));
  // The scale differs on each axis, so applying scale and rotation in the wrong order gives
  // another matrix instead of passing by symmetry.
  parent->transform().SetLocalScale({1.5f, 0.7f, 2.1f});
  for (Transform* t : {&child->transform(), &twin->transform()}) {
    t->SetLocalPosition({0.31f, 7.9f, -3.3f});
    t->SetLocalRotation(QuatFromEuler({-33, 12, 47}));
    t->SetLocalScale({0.9f, 1.1f, 3.0f});
  }
  // twin has no parent, so its world matrix is its local one, built from the same numbers as the
  // child's.
  const Mat4 want = parent->transform().localToWorld() * twin->transform().localToWorld();
  const Mat4& got = child->transform().localToWorld();
  // Compared with EXPECT_EQ and not with a tolerance: a product regrouped or computed in another
  // way may differ in the last bit and has to fail. glm indexes the column first.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_EQ(got[c][r], want[c][r]) << "column " << c << ", row " << r;
}

}  // namespace
