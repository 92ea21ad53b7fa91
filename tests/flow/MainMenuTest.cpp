// The start screen of the first load of a run, the quick start of later loads, and the level
// switch: the mask closing onto the centre, the reload 1750 ms of real time later, once per scene.
#include <cmath>
#include <functional>

#include "FlowFixture.h"
#include "engine/anim/Animator.h"
#include "engine/data/Assets.h"
#include "engine/data/Template.h"
#include "engine/store/Store.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/time/Time.h"
#include "game/level/Hint.h"
#include "game/level/MainMenu.h"
#include "game/level/MaskController.h"
#include "game/vehicle/PlayerController.h"
#include "game/widgets/Fader.h"
#include "game/widgets/UIButton.h"

using namespace cw;

namespace {

// Builds a start screen with logo, fading text, flash, mask, vehicle and hints around a MainMenu,
// then drives it by taps and counted frames of 0.02 s. Build wires the scene, Tap and Frames move
// it on, and the tests read the result from the components and from the journal that Noted counts.
// What a load does depends on the static secondScenePerLaunch, so tests that need a later load set
// it before Build. Start-up runs on scaled time and the level switch on real time, and both are
// checked with the clock stopped. kFull is the scale of a fully open mask on a 1080 x 1920 screen,
// 2 x 0.5625 x 0.5625 = 0.6328.
constexpr float kFull = 2 * (1080.0f / 1920.0f) * (1080.0f / 1920.0f);

struct Menu : cwtest::FlowFixture {
  Image* flash = nullptr;
  Image* text = nullptr;
  RectTransform* logo = nullptr;
  RectTransform* shown = nullptr;
  RectTransform* hidden = nullptr;
  MaskController* mask = nullptr;
  PlayerController* vehicle = nullptr;
  MainMenu* menu = nullptr;
  Hint* hints = nullptr;

  // The image takes no raycasts because the flash lies right where Tap presses, at (540, 960).
  // Build activates the object later, once its components are in place.
  Image& Faded(const std::string& name, Vec2 at) {
    RectTransform& r = Element(name, at, {400, 100});
    Image& im = r.gameObject().AddComponent<Image>();
    im.raycastTarget = false;
    r.gameObject().AddComponent<Fader>();
    return im;
  }
  // The order matters: store keys and referenced objects come first and MainMenu last, because its
  // setup takes pointers to the logo, both logo places and the two faders.
  MainMenu& Build(float startupTime = 0.5f) {
    Make<Camera>("Camera", [](Camera&) {});
    // Three tutorial hints, the first two shown in an earlier run.
    std::vector<std::shared_ptr<const Template>> pieces;
    // Start wipes the saves, so the marks 1, 1, 0 are written anew by each Build, before the Hint
    // component exists. Mixed marks let a test tell a reset (none shown) from a request for the
    // last hint (three shown).
    for (int i = 0; i < 3; ++i) {
      const std::string path = "hints/" + std::to_string(i) + ".json";
      assets.Write(path, R"({"name": "Piece"})");
      pieces.push_back(Assets::Load<const Template>(path));
      engine->store().SetInt("showedHints" + std::to_string(i), i < 2 ? 1 : 0);
    }
    hints = &Make<Hint>("Hints", [&](Hint& h) { h.hints = pieces; });
    vehicle = &Make<PlayerController>("Vehicle", [](PlayerController& p) { p.transform().SetPosition({0, 0, 10}); });
    mask = &Make<MaskController>("Mask", [](MaskController& m) {
      m.maskShaderMaterial = std::make_shared<Material>("screen_mask");
      m.speed = 0.5f;
    });
    flash = &Faded("WhiteFlash", {540, 960});
    text = &Faded("TapToPlay", {540, 600});
    text->gameObject().AddComponent<Animator>();
    shown = &Element("LogoShown", {540, 1400}, {0, 0});
    hidden = &Element("LogoHidden", {540, 2600}, {0, 0});
    logo = &Element("Logo", {540, 2600}, {600, 200});
    // The casts give the braced list a single element type; Image* and RectTransform* together
    // would not deduce one.
    for (Component* c : {static_cast<Component*>(flash), static_cast<Component*>(text), static_cast<Component*>(shown),
                         static_cast<Component*>(hidden), static_cast<Component*>(logo)})
      Activate(*c);
    menu = &Make<MainMenu>("Flow", [&](MainMenu& m) {
      m.logo = logo;
      m.logoShowPosition = shown;
      m.logoHidePosition = hidden;
      m.tapToPlayText = text->gameObject().GetComponent<Fader>();
      m.whiteFlash = flash->gameObject().GetComponent<Fader>();
      m.startupTime = startupTime;
      // Leaves one "startup" entry in the journal per invocation, which is how the tests count
      // runs of the start-up list.
      m.onStartup.Add(Note("startup"));
    });
    return *menu;
  }
  // Takes two frames, 0.04 s, which the tests have to include when they time something from the
  // tap.
  void Tap() {
    input().Press({540, 960});
    engine->Frame();
    input().Release({540, 960});
    engine->Frame();
  }
  float LogoY() const { return logo->transform().position().y; }
};

struct LoadCase {
  const char* name;
  bool laterLoad;
  float flashAlpha, textAlpha;  // after the first frame
  float maskGoal;               // in parts of fully open
  bool maskClosedFirst;
  bool playing;                 // play started without a tap
  float logoHeading;            // canvas y the logo glides to
  std::vector<bool> hintMarks;  // which tutorial hints count as shown
};

// Each row starts a new run, sets the static flag by hand and checks the state after one frame,
// after two, and after a good second.
TEST_F(Menu, FirstAndLaterLoadsOfARun) {
  const LoadCase rows[] = {
      {"first load of the run: every hint may show again", false, 1 - 0.02f, 1, 1, false, false, 1400,
       {false, false, false}},
      {"later load of the run: the steering hint is asked for", true, 0, 0, 0.05f, true, true, 2600,
       {true, true, true}},
  };
  for (const LoadCase& row : rows) {
    SCOPED_TRACE(row.name);
    Start();
    MainMenu::secondScenePerLaunch = row.laterLoad;
    MainMenu& m = Build();
    Frames(1);
    // Holds for the first-load row too: that row set it to false, and creating the menu turned it
    // on for the next load.
    EXPECT_TRUE(*MainMenu::secondScenePerLaunch);
    EXPECT_NEAR(flash->color.a, row.flashAlpha, 1e-4f);
    EXPECT_NEAR(text->color.a, row.textAlpha, 1e-4f);
    // For a later load this is 0.05 x 0.6328 = 0.0316, a small opening instead of the whole
    // screen.
    EXPECT_NEAR(mask->goalScale(), row.maskGoal * kFull, 1e-6f);
    EXPECT_EQ(mask->scale() < mask->goalScale(), row.maskClosedFirst) << "opening from closed";
    EXPECT_EQ(m.gameStarted(), row.playing);
    EXPECT_EQ(vehicle->forcedMovement(), row.playing);
    EXPECT_FLOAT_EQ(m.currentLogoPosition().y, row.logoHeading);
    EXPECT_EQ(hints->showedHints(), row.hintMarks);
    // The logo covers each frame 10 x frame time of the way that is left.
    const float before = LogoY();
    Frames(1);
    // With 0.02 s frames the step is 10 x 0.02 = 0.2 of the rest: a logo at 2360 heading for 1400
    // goes to 2168. On a later load it is built at 2600, which is also where it is heading.
    EXPECT_NEAR(LogoY(), before + (row.logoHeading - before) * 0.2f, 1e-2f);

    // Makes 1 + 1 + 49 = 51 frames or 1.02 s, just past the one-second fade and well past the
    // startupTime of 0.5 s.
    Frames(49);  // one second in all
    EXPECT_EQ(flash->color.a, 0) << "the flash has faded out in one second";
    EXPECT_EQ(Noted("startup"), row.laterLoad ? 1 : 0) << "start-up list after startupTime, only once playing";
    EXPECT_EQ(m.gameStarted(), row.playing) << "nothing starts by itself on a first load";
  }
}

TEST_F(Menu, TheFirstTapStartsPlayAndLaterTapsChangeNothing) {
  MainMenu& m = Build(0.5f);
  // The 1200 units to go shrink by a factor of 0.8 a frame, so after 40 frames about 0.16 is left,
  // under the limit of 1.
  Frames(40);
  EXPECT_LT(std::abs(LogoY() - 1400), 1.0f) << "the logo is in its shown place";
  Tap();
  EXPECT_TRUE(m.gameStarted());
  EXPECT_TRUE(vehicle->forcedMovement());
  EXPECT_FLOAT_EQ(m.currentLogoPosition().y, 2600) << "the logo leaves";
  EXPECT_EQ(text->gameObject().GetComponent<Animator>(), nullptr) << "the text's animation is removed";
  Frames(23);  // 0.5 s after the tap, with the tap's two frames
  EXPECT_EQ(Noted("startup"), 0);
  // Now 27 frames or 0.54 s after the tap, so the list has run and the text has lost about 0.54 of
  // its alpha. The tolerance of 0.03 allows for one frame of difference in where the fade begins.
  Frames(2);
  EXPECT_EQ(Noted("startup"), 1);
  EXPECT_NEAR(text->color.a, 1 - 0.54f, 0.03f) << "the text fades out over one second";
  Tap();
  // Clearing the flag makes a restart visible: if the next tap started play again, forced movement
  // would be back on and the journal would hold a second entry.
  vehicle->SetForcedMovement(false);  // as the start-up list may do
  Tap();
  Frames(60);
  EXPECT_EQ(Noted("startup"), 1) << "taps after play has started change nothing";
  EXPECT_FALSE(vehicle->forcedMovement());
  EXPECT_EQ(text->color.a, 0);
}

// What asks for a second switch while the first is on its way.
struct SwitchCase {
  const char* name;
  // Runs 0.5 s into the wait and gets the whole fixture, so that a row can add a button, move the
  // vehicle or stop the clock.
  std::function<void(Menu&)> again;
};

// Each row requests a switch, disturbs it midway and expects one reload at the original time, then
// a working switch in the scene that follows.
TEST_F(Menu, SwitchLevelClosesTheMaskAndReloadsOncePerScene) {
  const SwitchCase rows[] = {
      {"called again (the end trigger fires again)", [](Menu&) { MainMenu::SwitchLevel(); }},
      {"a second tap on a button that switches",
       [](Menu& f) {
         RectTransform& r = f.Element("Button", {540, 300}, {300, 120});
         r.gameObject().AddComponent<Image>();
         EventReaction react;
         react.target = &f.menu->gameObject();
         // The button's action is looked up by type and operation name, so this row also depends
         // on MainMenu and SwitchLevel being registered under these names.
         react.type = Registry::Find("MainMenu");
         react.op = react.type->FindOp("SwitchLevel");
         UIButton& b = r.gameObject().AddComponent<UIButton>();
         b.actions.Add(react);
         f.Activate(b);
         // Two complete taps, four frames in all, both while the switch requested directly by the
         // test is still pending.
         for (int i = 0; i < 2; ++i) {
           f.input().Press({540, 300});
           f.engine->Frame();
           f.input().Release({540, 300});
           f.engine->Frame();
         }
       }},
      {"a fall without nuts during the wait",
       [](Menu& f) { f.vehicle->transform().SetPosition({0, -20, 10}); }},
      {"time scale 0", [](Menu&) { Time::SetTimeScale(0); }},
  };
  for (const SwitchCase& row : rows) {
    SCOPED_TRACE(row.name);
    Start();
    MainMenu::secondScenePerLaunch = true;
    Build();
    // With the vehicle at x = 4, a mask that still followed it would not be centred, so the zero
    // shift below shows that the switch has taken over.
    vehicle->transform().SetPosition({4, 0, 10});  // off the centre
    Frames(10);
    const int loads = engine->scenesLoaded();
    const double asked = engine->time().realtime;
    MainMenu::SwitchLevel();
    EXPECT_TRUE(MainMenu::Switching());
    EXPECT_TRUE(mask->shiftLock);
    EXPECT_EQ(mask->shift, Vec2(0, 0)) << "closing onto the screen centre";
    EXPECT_EQ(mask->goalScale(), 0);
    Frames(25);
    row.again(*this);
    FramesUntil([&] { return engine->scenesLoaded() > loads; }, 200);
    EXPECT_EQ(engine->scenesLoaded(), loads + 1);
    // 1.75 s is 87.5 frames, so the reload shows at a whole frame near it, such as 1.76 s. The
    // tolerance is just over one frame, which a wait restarted by the second request, 0.5 s later,
    // would miss by far.
    EXPECT_NEAR(engine->time().realtime - asked, 1.75, 0.021) << "1750 ms of real time after the call";
    // Four seconds, longer than another full wait, so a second reload still queued would show up
    // in the count.
    Frames(200);
    EXPECT_EQ(engine->scenesLoaded(), loads + 1) << "and only once";
    EXPECT_FALSE(MainMenu::Switching());
    MainMenu::SwitchLevel();  // the next scene switches again
    // Two seconds are enough for the 1.75 s wait, and the count can only rise if the new scene is
    // allowed a switch of its own.
    Frames(100);
    EXPECT_EQ(engine->scenesLoaded(), loads + 2);
    // Undoes the stopped clock of the last row, so that it does not carry over.
    Time::SetTimeScale(1);
  }
}

TEST_F(Menu, WithTimeStoppedTheStartupListNeverComes) {
  MainMenu::secondScenePerLaunch = true;
  Time::SetTimeScale(0);
  MainMenu& m = Build(0.2f);
  // Two seconds of frames, ten times the startupTime, yet play has begun and the list has not run:
  // its delay counts scaled time.
  Frames(100);
  EXPECT_TRUE(m.gameStarted());
  EXPECT_EQ(Noted("startup"), 0);
  Time::SetTimeScale(1);
  // Eleven frames are 0.22 s, one frame more than the 0.2 s delay, which only starts to run down
  // now.
  Frames(11);
  EXPECT_EQ(Noted("startup"), 1);
}

}  // namespace
