// Frame order and lifecycle rules, as tables of expected hook sequences.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TestTypes.h"
#include "engine/Engine.h"
#include "engine/data/Describe.h"
#include "engine/scene/Scene.h"
#include "engine/time/Scheduler.h"

using namespace cw;

namespace {

// Records engine hooks as text lines in one global journal and compares the whole sequence with an
// expected list. Probe components and a probe module append a line per hook, and actions stored on
// a probe run inside its hooks to create, destroy, switch or load things in mid-frame. Table cases
// run through one parameterised test with a fresh engine each; the tests after the table cover
// scene loading and throwing hooks. The journal outlives each engine, so it has to be cleared
// before the part under test.
std::vector<std::string> journal;
// Runs in the Start hook of every probe, those loaded from a scene file too.
std::function<void()> anyStart;

// Records every hook it receives as "<name>.<Hook>"; optional actions run inside hooks.
class Probe : public Component {
 public:
  std::string tag = "P";
  std::function<void(Probe&)> onAwake, onStart, onUpdate;

  void Awake() override { Log("Awake", onAwake); }
  void OnEnable() override { Log("OnEnable", {}); }
  void Start() override {
    Log("Start", onStart);
    if (anyStart) anyStart();
  }
  void Update() override { Log("Update", onUpdate); }
  void FixedUpdate() override { Log("FixedUpdate", {}); }
  void LateUpdate() override { Log("LateUpdate", {}); }
  void OnDisable() override { Log("OnDisable", {}); }
  void OnDestroy() override { Log("OnDestroy", {}); }
  // Makes the tag settable from a scene file, where AddProbe cannot step in; the loading tests get
  // their X this way.
  static void Describe(TypeBuilder<Probe>& d) { d.Field("tag", &Probe::tag); }

 private:
  void Log(const char* hook, const std::function<void(Probe&)>& f) {
    // Written before the action runs, so hooks that the action sets off appear after the hook that
    // caused them.
    journal.push_back(tag + "." + hook);
    if (f) f(*this);
  }
};
CW_TEST_COMPONENT(Probe);

class EarlyProbe : public Probe {
 public:
  // A lower order goes first, so this type comes before a plain Probe when both are woken
  // together.
  static void Describe(TypeBuilder<EarlyProbe>& d) { d.Base<Probe>().Order(-100); }
};
CW_TEST_COMPONENT(EarlyProbe);

class ModuleProbe : public EngineModule {
 public:
  void BeginFrame() override { journal.push_back("module.BeginFrame"); }
  void FixedStep(float) override { journal.push_back("module.FixedStep"); }
  void AfterUpdates() override { journal.push_back("module.AfterUpdates"); }
  void Render() override { journal.push_back("module.Render"); }
};

// The tag is taken by value because the coroutine outlives the call; a reference to the caller's
// temporary string would dangle after the first wait. Waiting before recording means that starting
// the routine writes nothing.
Routine RecordEachFrame(std::string tag) {
  for (;;) {
    co_await NextFrame();
    journal.push_back(tag + ".routine");
  }
}

template <class T = Probe>
T& AddProbe(GameObject* o, const std::string& tag) {
  // Tags go in before Awake runs, so objects are made inactive around the add.
  bool was = o->activeSelf();
  // Probes already on the object get OnDisable and OnEnable from this round trip, so cases that
  // add several clear the journal afterwards. Only the object's own flag is saved and put back:
  // under an inactive parent it ends up switched on, yet Awake still waits for the parent.
  o->SetActive(false);
  T& p = o->AddComponent<T>();
  p.tag = tag;
  o->SetActive(was);
  return p;
}

struct LifecycleCase {
  const char* name;
  std::function<void(Engine&)> act;  // runs with an empty journal; frames happen inside
  // The full journal, including the "--" lines that act pushes to separate its phases; an extra
  // hook fails the case just as a missing one does.
  std::vector<std::string> expected;
};

class Lifecycle : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(Lifecycle, HookSequence) {
  Engine engine(cwtest::TestConfig());
  journal.clear();
  GetParam().act(engine);
  // Compared while the engine is still alive, so hooks run by its teardown cannot get into the
  // sequence.
  EXPECT_EQ(journal, GetParam().expected);
}

// The lists rely on the test configuration giving exactly one fixed step per frame. A frame runs
// starts, fixed updates, updates, routines and late updates; starts still pending, destruction and
// scene loads follow before drawing.
const LifecycleCase kCases[] = {
    {"OneFrameInOrder",
     [](Engine& e) {
       e.AddModule(std::make_unique<ModuleProbe>());
       GameObject* o = e.scene().CreateObject("o");
       Probe& p = AddProbe(o, "A");
       p.StartRoutine(RecordEachFrame("A"));
       e.Frame();
       e.Frame();
     },
     {"A.Awake", "A.OnEnable",
      // frame 1: the routine started before the frame and waits for the next one
      "module.BeginFrame", "A.Start", "A.FixedUpdate", "module.FixedStep", "A.Update", "A.routine",
      "A.LateUpdate", "module.AfterUpdates", "module.Render",
      // frame 2
      "module.BeginFrame", "A.FixedUpdate", "module.FixedStep", "A.Update", "A.routine", "A.LateUpdate",
      "module.AfterUpdates", "module.Render"}},
    {"InactiveAtCreationGetsHooksWhenSwitchedOn",
     [](Engine& e) {
       GameObject* o = e.scene().CreateObject("o");
       o->SetActive(false);
       // Adding to an inactive object wakes nothing, and the frame between the marks stays empty;
       // Awake comes only with SetActive(true).
       AddProbe(o, "A");
       journal.push_back("--");
       e.Frame();
       journal.push_back("--");
       o->SetActive(true);
       e.Frame();
     },
     {"--", "--", "A.Awake", "A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}},
    {"CreatedDuringStartStartsBeforeItsFirstUpdate",
     [](Engine& e) {
       GameObject* o = e.scene().CreateObject("o");
       Probe& a = AddProbe(o, "A");
       // B wakes inside A's Start, and the same start pass picks it up, so both have started
       // before the first fixed update.
       a.onStart = [](Probe& self) { AddProbe(self.scene().CreateObject("b"), "B"); };
       e.Frame();
     },
     {"A.Awake", "A.OnEnable", "A.Start", "B.Awake", "B.OnEnable", "B.Start", "A.FixedUpdate", "B.FixedUpdate",
      "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}},
    {"CreatedDuringUpdateStartsBeforeTheFrameDrawsAndUpdatesNextFrame",
     [](Engine& e) {
       GameObject* o = e.scene().CreateObject("o");
       Probe& a = AddProbe(o, "A");
       a.onUpdate = [](Probe& self) {
         // Keeps the second frame from creating another b. In the first frame B misses Update and
         // LateUpdate but gets its Start after them, so the second frame has no Start left to run.
         if (self.scene().Find("b")) return;
         AddProbe(self.scene().CreateObject("b"), "B");
       };
       e.Frame();
       journal.push_back("--");
       e.Frame();
     },
     {"A.Awake", "A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update", "B.Awake", "B.OnEnable", "A.LateUpdate",
      "B.Start", "--", "A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}},
    {"DestroyDuringUpdateIsDeferredToFrameEnd",
     [](Engine& e) {
       Probe& a = AddProbe(e.scene().CreateObject("a"), "A");
       AddProbe(e.scene().CreateObject("b"), "B");
       e.Frame();
       journal.clear();
       // Destroy only marks b: it still gets this frame's Update and LateUpdate, and its OnDisable
       // and OnDestroy follow those of no earlier phase.
       a.onUpdate = [](Probe& self) { GameObject::Destroy(self.scene().Find("b")); };
       e.Frame();
       journal.push_back("--");
       // By the next frame b is gone and Find would have nothing to return, so the action is taken
       // off first.
       a.onUpdate = nullptr;
       e.Frame();
     },
     {"A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate", "B.OnDisable",
      "B.OnDestroy", "--", "A.FixedUpdate", "A.Update", "A.LateUpdate"}},
    {"DestroyImmediateDuringUpdateSkipsTheRest",
     [](Engine& e) {
       Probe& a = AddProbe(e.scene().CreateObject("a"), "A");
       AddProbe(e.scene().CreateObject("b"), "B");
       e.Frame();
       journal.clear();
       a.onUpdate = [](Probe& self) {
         // Here b's last hooks run within A's Update, and b drops out of the pass already under
         // way: neither its Update nor its LateUpdate follows.
         if (GameObject* b = self.scene().Find("b")) GameObject::DestroyImmediate(b);
       };
       e.Frame();
     },
     {"A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.OnDisable", "B.OnDestroy", "A.LateUpdate"}},
    {"SwitchingOffOnlyTouchesComponentsWhoseStateChanges",
     [](Engine& e) {
       GameObject* parent = e.scene().CreateObject("parent");
       GameObject* on = e.scene().CreateObject("on", &parent->transform());
       GameObject* off = e.scene().CreateObject("off", &parent->transform());
       AddProbe(parent, "P");
       AddProbe(on, "On");
       Probe& disabled = AddProbe(on, "Disabled");
       disabled.SetEnabled(false);
       AddProbe(off, "Off");
       off->SetActive(false);
       journal.clear();
       // Only P and On were running. Disabled is off by its own flag and Off by its object's, so
       // the parent's switch changes nothing for either, and both stay off when the parent
       // returns. Nobody is woken a second time.
       parent->SetActive(false);
       journal.push_back("--");
       parent->SetActive(true);
     },
     {"P.OnDisable", "On.OnDisable", "--", "P.OnEnable", "On.OnEnable"}},
    {"DeclaredOrderCreatesFirstAcrossABatch",
     [](Engine& e) {
       GameObject* root = e.scene().CreateObject("root");
       root->SetActive(false);
       AddProbe(root, "Late");
       AddProbe<EarlyProbe>(e.scene().CreateObject("child", &root->transform()), "Early");
       journal.clear();
       // Both probes wake in one batch. Late sits on the root and was added first, but the
       // declared order outranks place in the tree and order of adding. Each gets Awake and
       // OnEnable together before the next one's turn.
       root->SetActive(true);
     },
     {"Early.Awake", "Early.OnEnable", "Late.Awake", "Late.OnEnable"}},
    {"DisabledComponentIsCreatedButNeverStarted",
     [](Engine& e) {
       GameObject* o = e.scene().CreateObject("o");
       o->SetActive(false);
       Probe& p = AddProbe(o, "A");
       p.SetEnabled(false);
       o->SetActive(true);
       e.Frame();
       journal.push_back("--");
       // Awake depends on the object being active, OnEnable and Start on the component being
       // enabled too. Enabling it between frames runs OnEnable at once and leaves Start to the
       // next frame.
       p.SetEnabled(true);
       e.Frame();
     },
     {"A.Awake", "--", "A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}},
    {"AwakeThatSwitchesItsObjectOffGetsNoEnable",
     [](Engine& e) {
       GameObject* o = e.scene().CreateObject("o");
       o->SetActive(false);
       Probe& p = AddProbe(o, "A");
       // The active state has to be looked at again after Awake returns, otherwise OnEnable would
       // follow on an object that is already off.
       p.onAwake = [](Probe& self) { self.gameObject().SetActive(false); };
       o->SetActive(true);
       e.Frame();
     },
     {"A.Awake"}},
};

// The instantiated suite is called Rules/Lifecycle, so the plain Lifecycle tests below form a
// suite of their own. The case names become part of the test names and must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, Lifecycle, ::testing::ValuesIn(kCases),
                         [](const auto& c) { return std::string(c.param.name); });

// A project of one scene, which holds one probe tagged X.
void WriteOneProbeScene(cwtest::TempDir& dir) {
  // With a single entry in the list, index 0 is the scene that every load below asks for.
  dir.Write("scenes.json", R"({"scenes": ["a.json"]})");
  dir.Write("a.json", R"({"objects": [{"name": "x", "components": [{"type": "Probe", "tag": "X"}]}]})");
}

TEST(Lifecycle, SceneReloadDestroysOldObjectsAndCreatesNewOnes) {
  cwtest::TempDir dir;
  WriteOneProbeScene(dir);
  Engine engine(cwtest::TestConfig(dir.path()));
  ASSERT_TRUE(engine.LoadSceneList(nullptr));
  journal.clear();
  ASSERT_TRUE(engine.LoadSceneNow(0));
  engine.Frame();
  journal.push_back("--");
  // The old probe gets OnDisable and OnDestroy before the new one wakes, so the two X probes never
  // overlap in the journal.
  engine.LoadScene(0);  // outside a frame: at once, started before its first frame
  EXPECT_EQ(journal, (std::vector<std::string>{"X.Awake", "X.OnEnable", "X.Start", "X.FixedUpdate", "X.Update",
                                               "X.LateUpdate", "--", "X.OnDisable", "X.OnDestroy", "X.Awake",
                                               "X.OnEnable", "X.Start"}));
}

TEST(Lifecycle, LoadRequestedInsideAFrameHappensAtItsEnd) {
  cwtest::TempDir dir;
  WriteOneProbeScene(dir);
  for (bool now : {false, true}) {  // LoadSceneNow inside a frame waits for its end too
    // A new engine for each round, since the count of loaded scenes is compared with 2: the first
    // load and the one asked for in Update.
    Engine engine(cwtest::TestConfig(dir.path()));
    ASSERT_TRUE(engine.LoadSceneList(nullptr));
    ASSERT_TRUE(engine.LoadSceneNow(0));
    engine.Frame();
    // Loading on the spot would destroy the probe whose Update is still running. The action sits
    // on the old scene's probe only, so the reloaded one does not ask for yet another load.
    engine.scene().FindObjectOfType<Probe>()->onUpdate = [&](Probe&) {
      if (now)
        engine.LoadSceneNow(0);
      else
        engine.LoadScene(0);
    };
    journal.clear();
    engine.Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"X.FixedUpdate", "X.Update", "X.LateUpdate", "X.OnDisable",
                                                 "X.OnDestroy", "X.Awake", "X.OnEnable", "X.Start"}))
        << "the new scene starts before the frame draws it";
    EXPECT_EQ(engine.scenesLoaded(), 2);
  }
}

TEST(Lifecycle, ALoadAskedForWhileTheFirstSceneStartsWaitsForTheNextFrame) {
  cwtest::TempDir dir;
  WriteOneProbeScene(dir);
  Engine engine(cwtest::TestConfig(dir.path()));
  ASSERT_TRUE(engine.LoadSceneList(nullptr));
  anyStart = [&] {
    anyStart = nullptr;
    engine.LoadScene(0);
  };
  journal.clear();
  ASSERT_TRUE(engine.LoadSceneNow(0));
  EXPECT_EQ(engine.scenesLoaded(), 1) << "not under the feet of the Start hooks";
  engine.Frame();
  anyStart = nullptr;
  EXPECT_EQ(engine.scenesLoaded(), 2);
  // Start as the last entry shows that the second load came after the frame's updates; an earlier
  // load would have left Update or LateUpdate lines behind it.
  EXPECT_EQ(journal.back(), "X.Start");
}

TEST(Lifecycle, AHookThatThrowsIsLoggedAndTheFrameGoesOn) {
  Engine engine(cwtest::TestConfig());
  cwtest::LogCapture log;
  Probe& a = AddProbe(engine.scene().CreateObject("a"), "A");
  AddProbe(engine.scene().CreateObject("b"), "B");
  Probe& c = AddProbe(engine.scene().CreateObject("c"), "C");
  a.onUpdate = [](Probe&) { throw std::runtime_error("boom"); };
  // Throwing an int shows that the guard also catches what has no message to log, and being last
  // in the pass, that it copes when no hook is left to go on with.
  c.onUpdate = [](Probe&) { throw 7; };  // the last of the pass, and no std::exception
  journal.clear();
  engine.Frame();
  EXPECT_TRUE(log.Contains("on 'a', Update: boom"));
  EXPECT_TRUE(log.Contains("on 'c', Update: unknown exception"));
  // B stands between the two that throw, so its entry proves the pass went on after a. C's
  // LateUpdate then proves that a failed Update neither ends the frame nor shuts the component out
  // of later phases.
  EXPECT_NE(std::find(journal.begin(), journal.end(), "B.Update"), journal.end());
  EXPECT_NE(std::find(journal.begin(), journal.end(), "C.LateUpdate"), journal.end()) << "the frame went on";
}

}  // namespace
