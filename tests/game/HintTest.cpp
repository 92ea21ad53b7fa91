// Tutorial hints: each shown at most once, one at a time, later requests waiting for the
// piece on screen to say it is done, and the marks kept in the store.
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "game/core/SimpleAction.h"
#include "game/level/Hint.h"

using namespace cw;

namespace {

// Drives the tutorial hints through their static requests and checks which pieces are on screen,
// which requests wait and which marks reach the store. The fixture writes small pieces, builds a
// Hint over a chosen list of them and returns that component. Tests then ask for hints, finish a
// piece with Done and run frames so that waiting requests get their turn. Marks must be in the
// store before the component is made, and reading them back ends the scene, so Stored has to be a
// test's last step.
struct Hints : cwtest::GameFixture {
  GameObject* holder = nullptr;

  void SetUp() override {
    GameFixture::SetUp();
    engine->AddModule(std::make_unique<InputModule>());
    // The piece number is also in its name, so the names from Shown() tell which hint is up. The
    // SimpleAction is what Done fires.
    for (int i = 0; i < 3; ++i)
      assets.Write("hint" + std::to_string(i) + ".json",
                   R"({"name": "Piece)" + std::to_string(i) + R"(", "components": [{"type": "SimpleAction"}]})");
    // With no SimpleAction, this piece has no way to say it is done.
    assets.Write("bare.json", R"({"name": "Bare"})");
  }
  // A hint component over the given pieces, with the store holding `marks` first.
  Hint& MakeHints(std::vector<std::string> pieces, std::vector<int> marks = {}) {
    for (size_t i = 0; i < marks.size(); ++i) engine->store().SetInt("showedHints" + std::to_string(i), marks[i]);
    std::string list;
    // Two pieces give "hint0.json", "hint1.json" with their quotes; no pieces leave the JSON array
    // empty.
    for (auto& p : pieces) list += (list.empty() ? "\"" : ", \"") + p + "\"";
    auto t = Prefab("hints.json", R"({"name": "Hints", "components": [{"type": "Hint", "hints": [)" + list + "]}]}");
    holder = t->Instantiate(scene());
    return *holder->GetComponent<Hint>();
  }
  Hint& ThreeHints(std::vector<int> marks = {}) { return MakeHints({"hint0.json", "hint1.json", "hint2.json"}, marks); }
  // The pieces on screen, in child order (the pieces not shown yet wait there, switched off).
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (Transform* c : holder->transform().children())
      if (c->gameObject().activeSelf()) out.push_back(c->gameObject().name());
    return out;
  }
  // The piece must already be a child of the holder and carry a SimpleAction, since neither lookup
  // is checked.
  void Done(const std::string& piece) {
    holder->transform().Find(piece)->gameObject().GetComponent<SimpleAction>()->Action(0);
  }
  std::vector<int> Stored(int n) {
    engine->NewScene();  // the hints are destroyed with their scene and write their marks
    std::vector<int> out;
    // The default of -1 tells a mark that was never written from one written as 0.
    for (int i = 0; i < n; ++i) out.push_back(engine->store().GetInt("showedHints" + std::to_string(i), -1));
    return out;
  }
};

TEST_F(Hints, ANumberPastTheEndWrapsAround) {
  Hint& h = ThreeHints();
  Hint::ShowHint(4);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Piece1"}));
  // The mark is set as soon as the piece shows, before it reports being done.
  EXPECT_EQ(h.showedHints(), (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(h.showingNow());
}

TEST_F(Hints, PiecesNotShownYetWaitBuiltAndSwitchedOffAndAPieceShownAgainIsBuiltAnew) {
  ThreeHints({0, 1, 0});
  Frames(1);  // built with the scene's start
  ASSERT_EQ(holder->transform().children().size(), 2u) << "the shown one's piece is not built";
  EXPECT_EQ(Shown(), std::vector<std::string>{});
  // Piece1 is marked and has no child, so the children are Piece0 and Piece2, and index 1 is
  // Piece2.
  GameObject* waiting = &holder->transform().children()[1]->gameObject();
  Hint::ShowHint(2);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Piece2"}));
  EXPECT_EQ(holder->transform().children().size(), 2u) << "shown by switching it on";
  EXPECT_TRUE(waiting->activeSelf());
  Done("Piece2");
  // Without its mark the hint may be asked for again. The first Piece2 stays on screen, so the new
  // one makes three children.
  Hint::ClearHint(2);
  Hint::ShowHint(2);
  EXPECT_EQ(holder->transform().children().size(), 3u);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Piece2", "Piece2"}));
}

TEST_F(Hints, AHintIsShownOnce) {
  ThreeHints();
  Hint::ShowHint(1);
  Done("Piece1");
  Frames(2);
  // Done leaves the piece on screen, so a wrongly accepted request would list Piece1 twice.
  Hint::ShowHint(1);
  Frames(2);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Piece1"}));
}

TEST_F(Hints, ARequestWaitsForThePieceOnScreen) {
  Hint& h = ThreeHints();
  Hint::ShowHint(1);
  Hint::ShowHint(2);
  Frames(5);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Piece1"}));
  Done("Piece1");
  // The report frees the screen at once, but the waiting request runs only in the next frame.
  EXPECT_FALSE(h.showingNow());
  Frames(1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Piece1", "Piece2"}));
  EXPECT_TRUE(h.showingNow());
}

TEST_F(Hints, QueuedRequestsShowOneAfterAnother) {
  ThreeHints();
  Hint::ShowHint(0);
  Hint::ShowHint(1);
  Hint::ShowHint(2);
  Done("Piece0");
  // Two frames still bring up one hint only, because Piece1 has not reported yet.
  Frames(2);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Piece0", "Piece1"}));
  Done("Piece1");
  Frames(2);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Piece0", "Piece1", "Piece2"}));
}

TEST_F(Hints, RepeatedRequestsWhileAHintShowsWaitOnce) {
  Hint& h = ThreeHints();
  Hint::ShowHint(0);
  for (int i = 0; i < 5; ++i) {
    Hint::ShowHint(1);  // a car selected again and again
    Frames(1);
  }
  // 4 wraps to 1 among three pieces, so a repeat is recognised after wrapping.
  Hint::ShowHint(4);  // the same hint by another number
  EXPECT_EQ(h.queued(), (std::vector<int>{1}));
  Done("Piece0");
  Frames(3);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Piece0", "Piece1"}));
  EXPECT_TRUE(h.queued().empty());
}

TEST_F(Hints, ARequestForAHintShownMeanwhileDoesNothing) {
  Hint& h = ThreeHints();
  Hint::ShowHint(0);
  Hint::ShowHint(2);
  Done("Piece0");
  Hint::LockHint(2);  // marked before the waiting request runs
  Frames(3);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Piece0"}));
  EXPECT_FALSE(h.showingNow());
}

TEST_F(Hints, APieceThatCannotReportIsLoggedAndDoesNotBlock) {
  cwtest::LogCapture log;
  MakeHints({"bare.json", "hint1.json"});
  Hint::ShowHint(0);
  EXPECT_TRUE(log.Contains("bare.json")) << "the log names the piece";
  // Bare is still on screen, yet Piece1 appears without a Done or a frame in between.
  Hint::ShowHint(1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Bare", "Piece1"}));
}

TEST_F(Hints, WithoutPiecesNothingHappens) {
  Hint& h = MakeHints({});
  Hint::ShowHint(0);
  Hint::ClearHint(3);
  Hint::LockHint(2);
  Hint::ClearAllHints();
  Frames(2);
  EXPECT_TRUE(Shown().empty());
  EXPECT_FALSE(h.showingNow());
  EXPECT_TRUE(h.showedHints().empty());
}

TEST_F(Hints, TheSpaceKeyAsksForHintZero) {
  ThreeHints();
  Input::script()->Key(Key::Space);
  Frames(1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Piece0"}));
}

// The marks: loaded when created, changed by the operations, written when the scene ends.
struct MarkCase {
  const char* name;
  std::vector<int> stored;    // before the scene
  std::vector<std::string> ops;  // "show N", "clear N", "lock N", "clearAll"
  std::vector<int> written;
};

class Marks : public Hints, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(Marks, AreKeptInTheStore) {
  const MarkCase& c = GetParam();
  ThreeHints(c.stored);
  for (const std::string& op : c.ops) {
    SCOPED_TRACE(op);
    // "show 2" gives 2; "clearAll" has no space and gives 0, which its branch does not use.
    int n = op.find(' ') == std::string::npos ? 0 : std::stoi(op.substr(op.find(' ') + 1));
    if (op.rfind("show", 0) == 0) Hint::ShowHint(n);
    // The space in the prefix keeps "clearAll" from matching here.
    if (op.rfind("clear ", 0) == 0) Hint::ClearHint(n);
    if (op.rfind("lock", 0) == 0) Hint::LockHint(n);
    if (op == "clearAll") Hint::ClearAllHints();
  }
  EXPECT_EQ(Stored(3), c.written);
}

// A stored 7 counts as marked and is written back as 1. Numbers wrap here too: "lock 4" marks hint
// 1 and "clear 3" unmarks hint 0. In the last row the refused "show 1" must not occupy the screen,
// or "show 0" would wait and its mark stay 0.
const MarkCase kMarks[] = {
    {"NothingStoredNothingShown", {}, {}, {0, 0, 0}},
    {"LoadedMarksAreWrittenBack", {0, 7, 1}, {}, {0, 1, 1}},
    {"ShownIsMarked", {}, {"show 2"}, {0, 0, 1}},
    {"LockedIsMarkedWithoutShowing", {}, {"lock 4"}, {0, 1, 0}},
    {"ClearedIsUnmarked", {1, 1, 1}, {"clear 3"}, {0, 1, 1}},
    {"ClearAll", {1, 1, 1}, {"clearAll"}, {0, 0, 0}},
    {"AMarkedHintIsNotShownAgain", {0, 1, 0}, {"show 1", "show 0"}, {1, 1, 0}},
};
INSTANTIATE_TEST_SUITE_P(Hints, Marks, ::testing::ValuesIn(kMarks), [](const auto& i) { return std::string(i.param.name); });

}  // namespace
