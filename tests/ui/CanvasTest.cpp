// Canvas layout against the screen size, hit testing, pointer event sequences and the shapes
// the canvas hands to drawing.
#include <gtest/gtest.h>

#include "TestTypes.h"
#include "engine/data/Describe.h"
#include "engine/data/Template.h"
#include "engine/ui/CanvasDrawList.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Outline.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "tests/ui/UiFixture.h"

using namespace cw;

namespace {

struct ScreenCase {
  const char* name;
  int width, height;
  // 0 scales the canvas by the screen's width, 1 by its height.
  float match;
  float scale;      // expected screen pixels per canvas pixel
  Vec2 canvasSize;  // expected
};

class CanvasScaling : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(CanvasScaling, ElementsFollowTheirAnchorsAndAreHitWhereTheyAreDrawn) {
  const ScreenCase& p = GetParam();
  cwtest::UiScene f(p.width, p.height);
  f.canvas->matchWidthOrHeight = p.match;
  EXPECT_NEAR(f.canvas->scaleFactor(), p.scale, 1e-4);
  EXPECT_NEAR(f.canvas->size().x, p.canvasSize.x, 1e-2);
  EXPECT_NEAR(f.canvas->size().y, p.canvasSize.y, 1e-2);

  // Bottom-right corner, 20 px in; a bar stretched across the top; a child centred in the bar.
  RectTransform& corner = f.Element("Corner", {{1, 0}, {1, 0}, {1, 0}, {-20, 20}, {200, 100}});
  // The anchors span the canvas width, so the size's x of -40 is added to that width, leaving 20
  // px free on each side. The pivot sits on the top edge.
  RectTransform& bar = f.Element("Bar", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-40, 150}});
  RectTransform& child =
      f.Element("Child", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 60}}, &bar.gameObject());
  f.ImageOn(corner);
  f.ImageOn(bar);
  f.ImageOn(child);
  // The layout must run before positions and hits are checked, as the elements have only just been
  // added.
  f.module().LayoutAll();

  const Vec2 size = f.canvas->size();
  // An element's position is that of its pivot, here the bottom-right corner of the element
  // itself.
  EXPECT_NEAR(corner.transform().position().x, size.x - 20, 1e-3);
  EXPECT_NEAR(corner.transform().position().y, 20, 1e-3);
  EXPECT_NEAR(bar.size().x, size.x - 40, 1e-3);
  EXPECT_NEAR(bar.transform().position().y, size.y, 1e-3);
  EXPECT_NEAR(child.transform().position().x, size.x / 2, 1e-3);
  // The child sits in the middle of a bar 150 high, so 75 below the top of the canvas.
  EXPECT_NEAR(child.transform().position().y, size.y - 75, 1e-3);

  // Takes a point in canvas pixels and scales it to the screen pixels that Raycast expects. An
  // empty name means nothing was hit.
  auto hitName = [&](Vec2 canvasPoint) -> std::string {
    Graphic* g = f.module().Raycast(canvasPoint * p.scale);
    return g ? g->gameObject().name() : "";
  };
  EXPECT_EQ(hitName({size.x - 30, 30}), "Corner");
  EXPECT_EQ(hitName({size.x - 10, 30}), "");  // in the 20 px margin
  // The corner element spans from size.x - 220 to size.x - 20, so this point is 5 px past its left
  // edge.
  EXPECT_EQ(hitName({size.x - 225, 30}), "");
  EXPECT_EQ(hitName({30, size.y - 10}), "Bar");
  EXPECT_EQ(hitName({size.x / 2 + 25, size.y - 75}), "Child") << "children are drawn over, and hit before, parents";
  // The child reaches 30 px from its centre: 25 hits it, while 35 falls through to the bar behind.
  EXPECT_EQ(hitName({size.x / 2 + 35, size.y - 75}), "Bar");
}

// The scale is width / 1080 or height / 1920, and the canvas size is the screen size divided by
// it. For the last case, 1080 / 1920 = 0.5625 and 1080 / 0.5625 = 1920 on both sides.
const ScreenCase kScreens[] = {
    {"HalfReference", 540, 960, 0, 0.5f, {1080, 1920}},
    {"WideMatchWidth", 1080, 1080, 0, 1, {1080, 1080}},
    {"WideMatchHeight", 1080, 1080, 1, 1080 / 1920.0f, {1920, 1920}},
};
INSTANTIATE_TEST_SUITE_P(Screens, CanvasScaling, ::testing::ValuesIn(kScreens),
                         [](const auto& i) { return std::string(i.param.name); });

class CanvasLayout : public cwtest::UiFixture {};

TEST_F(CanvasLayout, CodeMovesElementsThroughTheTransformAndAnchorsKeepTheMoveOnResize) {
  // A panel hanging from the top centre, moved 3840 down by code, stays 3840 down after the
  // screen changes shape.
  RectTransform& panel = Element("Panel", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -100}, {800, 600}});
  const Vec3 shown = panel.transform().position();
  panel.transform().SetPosition(shown + Vec3(0, -3840, 0));
  // Setting the position is written back into the anchored position: -100 - 3840 = -3940.
  EXPECT_EQ(panel.anchoredPosition(), Vec2(0, -3940));
  Screen::SetSize(1080, 2400);
  module().LayoutAll();
  // The top anchor rises with the screen to 2400 while the offset from it stays, so the panel ends
  // at y = -1540.
  EXPECT_EQ(panel.transform().position(), Vec3(540, 2400 - 100 - 3840, 0));
  EXPECT_EQ(panel.anchoredPosition(), Vec2(0, -3940));
}

TEST_F(CanvasLayout, EachLayoutSeesSizesChangedSinceTheLastOne) {
  // A panel with a stretched bar inside it and a badge at the bar's right end: each layout places
  // them for the sizes of that moment, though a layout works each size out once.
  RectTransform& panel = Element("Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 600}});
  RectTransform& bar = Element("Bar", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {-40, 50}}, &panel.gameObject());
  RectTransform& badge = Element("Badge", {{1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 20}}, &bar.gameObject());
  struct Step {
    const char* name;
    Vec2 panelSize, barSizeDelta;
    int width, height;
  };
  const Step steps[] = {
      {"as made", {800, 600}, {-40, 50}, 1080, 1920},
      {"panel wider", {1000, 600}, {-40, 50}, 1080, 1920},
      {"bar inset more", {1000, 600}, {-200, 50}, 1080, 1920},
      {"another screen", {1000, 600}, {-200, 50}, 1080, 2400},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.name);
    panel.sizeDelta = st.panelSize;
    bar.sizeDelta = st.barSizeDelta;
    Screen::SetSize(st.width, st.height);
    module().LayoutAll();
    const float barWidth = st.panelSize.x + st.barSizeDelta.x;
    EXPECT_EQ(bar.size(), Vec2(barWidth, 50));
    const Vec3 centre(static_cast<float>(st.width) / 2, static_cast<float>(st.height) / 2, 0);
    EXPECT_EQ(badge.transform().position(), centre + Vec3(barWidth / 2, -st.panelSize.y / 2 + 25, 0));
    // Between layouts a size is worked out afresh.
    panel.sizeDelta.x += 10;
    EXPECT_EQ(bar.size(), Vec2(barWidth + 10, 50));
  }
}

TEST_F(CanvasLayout, HitTestingSkipsHiddenAndNonTargetGraphicsAndFollowsScaleAndOrder) {
  RectTransform& under = Element("Under", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}});
  // Same centre as Under but half its size. Being created later, it lies on top.
  RectTransform& over = Element("Over", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}});
  ImageOn(under);
  Image& top = ImageOn(over);
  const Vec2 centre(540, 960);
  auto hit = [&](Vec2 q) {
    Graphic* g = module().Raycast(q);
    return g ? g->gameObject().name() : std::string();
  };
  EXPECT_EQ(hit(centre), "Over");
  // A graphic that is no raycast target lets the hit through to what lies under it. Each switch
  // below is undone before the next, so each is tested alone.
  top.raycastTarget = false;
  EXPECT_EQ(hit(centre), "Under");
  top.raycastTarget = true;
  top.SetEnabled(false);
  EXPECT_EQ(hit(centre), "Under");
  top.SetEnabled(true);
  over.gameObject().SetActive(false);
  EXPECT_EQ(hit(centre), "Under");
  over.gameObject().SetActive(true);
  // Scaled up twice, the 200 px element reaches 200 px from its centre.
  over.transform().SetLocalScale({2, 2, 1});
  // Under reaches 200 px as well, so only the name shows that the scale was applied; unscaled,
  // Over would end at 100.
  EXPECT_EQ(hit(centre + Vec2(190, 0)), "Over");
  // Turned by 45 degrees, its corner region is empty.
  over.transform().SetLocalScale({1, 1, 1});
  over.transform().SetLocalEulerAngles({0, 0, 45});
  // Turned, the square is a diamond. This point is about 134 px out along the diagonal, where the
  // side is only 100 away, though it would lie inside the unturned square.
  EXPECT_EQ(hit(centre + Vec2(95, 95)), "Under");
  // Along x the diamond's corner reaches 100 * sqrt(2), about 141 px, so 135 is inside although
  // the unturned square ends at 100.
  EXPECT_EQ(hit(centre + Vec2(135, 0)), "Over");
}

// A phone's notch (top) and home indicator (bottom) on a 540 x 960 screen, whose canvas
// pixels are twice its pixels: 60 px covered at the top, 40 at the bottom, 10 at each side.
struct SafeAreaCase {
  const char* name;
  cwtest::Box box;
  bool underLabel;  // placed under a top-stretched label instead of on the canvas itself
  Vec2 min, max;    // expected corners, canvas pixels
};

class SafeAreaLayout : public cwtest::UiFixture, public ::testing::WithParamInterface<SafeAreaCase> {
 protected:
  SafeAreaLayout() : UiFixture(540, 960) {}
};

TEST_P(SafeAreaLayout, AnchoredPiecesKeepInsideTheSafeAreaAndBackdropsCoverTheScreen) {
  const SafeAreaCase& c = GetParam();
  Screen::SetSafeInsets(10, 60, 10, 40);
  GameObject* parent = nullptr;
  if (c.underLabel) parent = &Element("Label", {{0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {-100, 200}}).gameObject();
  RectTransform& r = Element(c.name, c.box, parent);
  module().LayoutAll();
  Vec3 corners[4];
  r.GetWorldCorners(corners);
  EXPECT_NEAR(corners[0].x, c.min.x, 1e-3);
  EXPECT_NEAR(corners[0].y, c.min.y, 1e-3);
  EXPECT_NEAR(corners[2].x, c.max.x, 1e-3);
  EXPECT_NEAR(corners[2].y, c.max.y, 1e-3);
}

TEST_F(CanvasLayout, TheWholeScreenIsSafeUnlessInsetsSayOtherwiseAndTheAreaIsNeverEmpty) {
  auto area = [] {
    const ScreenRect r = Screen::safeArea();
    return std::vector<int>{r.x, r.y, r.width, r.height};
  };
  EXPECT_EQ(area(), (std::vector<int>{0, 0, 1080, 1920})) << "a native window reports the whole window";
  Screen::SetSafeInsets(0, 141, 0, 102);
  EXPECT_EQ(area(), (std::vector<int>{0, 102, 1080, 1677}));
  Screen::SetSize(300, 200);  // insets deeper than a small screen
  EXPECT_EQ(area(), (std::vector<int>{0, 102, 300, 1}));
  Screen::SetSafeInsets(-5, 0, 400, 0);
  EXPECT_EQ(area(), (std::vector<int>{0, 0, 1, 200}));
}

const SafeAreaCase kSafeAreaCases[] = {
    // A counter hanging 20 px in from the top-right corner: below the notch, left of the edge.
    {"TopRightCounter", {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 100}}, false, {840, 1680}, {1040, 1780}},
    // A button 30 px above the bottom: above the home indicator.
    {"BottomButton", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 30}, {400, 100}}, false, {340, 80 + 30}, {740, 80 + 130}},
    // A full-screen flash covers the insets too.
    {"Backdrop", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, false, {0, 0}, {1080, 1920}},
    // The steering area: the screen's whole width, from the safe bottom up to 45 % of the safe height.
    {"SteeringArea", {{0, 0}, {1, 0.45f}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, false, {0, 80}, {1080, 80 + 0.45f * 1720}},
    // Centred (the results): in the middle of the safe area, 40 px lower than the screen's.
    {"CentredPanel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 1000}}, false, {90, 940 - 500}, {990, 940 + 500}},
    // A child of a piece follows its parent: the label stretches edge to edge, below the notch.
    {"ChildOfLabel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, true, {50, 1800 - 220}, {1030, 1800 - 20}},
};
INSTANTIATE_TEST_SUITE_P(Canvas, SafeAreaLayout, ::testing::ValuesIn(kSafeAreaCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Logs the pointer events its object receives.
std::vector<std::string> events;
class PointerLog : public Component {
 public:
  void OnPointerDown(const PointerEventData&) override { events.push_back("down " + gameObject().name()); }
  void OnPointerUp(const PointerEventData&) override { events.push_back("up " + gameObject().name()); }
  void OnPointerExit(const PointerEventData&) override { events.push_back("exit " + gameObject().name()); }
  static void Describe(TypeBuilder<PointerLog>&) {}
};
CW_TEST_COMPONENT(PointerLog);

struct PointerCase {
  const char* name;
  // All steps of one inner list are queued before a single engine frame, so a press and a release
  // can fall into the same frame.
  std::vector<std::vector<std::string>> frames;  // per frame: "press x y", "move x y", "release"
  std::vector<std::string> expected;
};

// Uses WithParamInterface because UiFixture is already a test fixture; TestWithParam would bring
// in a second Test base.
class PointerEvents : public cwtest::UiFixture, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(PointerEvents, Sequence) {
  // Button A on the left, B on the right, each 200 x 200 around y = 960.
  for (auto [name, x] : {std::pair{"A", 300.0f}, std::pair{"B", 780.0f}}) {
    RectTransform& r = Element(name, {{0, 0}, {0, 0}, {0.5f, 0.5f}, {x, 960}, {200, 200}});
    ImageOn(r);
    r.gameObject().AddComponent<PointerLog>();
  }
  // The log is a global shared by all cases, so what an earlier case left must go first.
  events.clear();
  for (const auto& frame : GetParam().frames) {
    for (const std::string& step : frame) {
      float x = 0, y = 0;
      char verb[16] = {};
      // For "release" only the verb is read and x and y stay 0. The width of 15 leaves room in the
      // buffer for the closing zero.
      std::sscanf(step.c_str(), "%15s %f %f", verb, &x, &y);
      if (std::string(verb) == "press")
        script().Press({x, y});
      else if (std::string(verb) == "move")
        script().Move({x, y});
      else
        script().Release();
    }
    engine.Frame();
  }
  EXPECT_EQ(events, GetParam().expected);
}

// The up event goes to the object that was pressed, wherever the pointer is by then, and the exit
// comes when the pointer leaves it or after the up. Sliding back onto B therefore gives a second
// exit, while an object merely slid onto, as in the last case, gets none of these events.
const PointerCase kPointerCases[] = {
    {"TapOnButton", {{"press 300 960", "release"}}, {"down A", "up A", "exit A"}},
    {"PressHoldRelease", {{"press 300 960"}, {"move 310 970"}, {"release"}}, {"down A", "up A", "exit A"}},
    {"SlideOffThenRelease",
     {{"press 300 960"}, {"move 300 1200"}, {"move 300 1300"}, {"release"}},
     {"down A", "exit A", "up A"}},
    {"SlideOntoOtherButton", {{"press 300 960"}, {"move 780 960"}, {"release"}}, {"down A", "exit A", "up A"}},
    {"SlideOffAndBack",
     {{"press 780 960"}, {"move 780 1200"}, {"move 780 960"}, {"release"}},
     {"down B", "exit B", "up B", "exit B"}},
    {"PressOnNothing", {{"press 540 300"}, {"move 300 960"}, {"release"}}, {}},
};
INSTANTIATE_TEST_SUITE_P(Canvas, PointerEvents, ::testing::ValuesIn(kPointerCases),
                         [](const auto& i) { return std::string(i.param.name); });

class CanvasDrawing : public cwtest::UiFixture {
 protected:
  // Half of 1080 x 1920, so one canvas pixel is half a screen pixel in the tests below.
  CanvasDrawing() : UiFixture(540, 960) {}
};

TEST_F(CanvasDrawing, ShadowDrawsOneCopyAndOutlineFourBeforeTheGraphic) {
  RectTransform& r = Element("Button", {{0, 0}, {0, 0}, {0, 0}, {100, 200}, {300, 100}});
  Image& im = ImageOn(r, {1, 0, 0, 1});
  auto& shadow = r.gameObject().AddComponent<Shadow>();
  shadow.effectDistance = {10, -20};
  auto& outline = r.gameObject().AddComponent<Outline>();
  outline.effectDistance = {4, 4};
  outline.effectColor = {0, 0, 1, 1};
  // The press button tells them apart: its shadow is the last one that is not an outline.
  std::vector<Shadow*> effects;
  r.gameObject().GetComponents(effects);
  // Outline derives from Shadow, so asking for shadows finds both, in the order they were added.
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(dynamic_cast<Outline*>(effects[0]), nullptr);
  EXPECT_NE(dynamic_cast<Outline*>(effects[1]), nullptr);

  CanvasDrawList list;
  module().BuildDrawList(list, 540, 960);
  // Each copy is a quad of two triangles and four vertices: the shadow takes vertices 0 to 3, the
  // four outline copies 4 to 19, and the image itself starts at 20.
  ASSERT_EQ(list.triangleCount(), 2u * (1 + 4 + 1));
  // Screen pixels are half the canvas pixels here. The shadow copy comes first, moved.
  EXPECT_EQ(list.vertices[0].position, Vec2((100 + 10) * 0.5f, (200 - 20) * 0.5f));
  // The test sets no colour on the shadow, so this is the alpha it has by default.
  EXPECT_FLOAT_EQ(list.vertices[0].color.a, 0.5f);
  EXPECT_EQ(list.vertices[4].color, Color(0, 0, 1, 1));
  EXPECT_EQ(list.vertices[20].position, Vec2(50, 100));
  EXPECT_EQ(list.vertices[20].color, Color(1, 0, 0, 1));

  shadow.SetEnabled(false);
  module().BuildDrawList(list, 540, 960);
  // The list is rebuilt, not appended to: 10 triangles remain, where adding to the earlier 12
  // would give 22.
  EXPECT_EQ(list.triangleCount(), 2u * (4 + 1));
  im.SetEnabled(false);
  module().BuildDrawList(list, 540, 960);
  EXPECT_EQ(list.triangleCount(), 0u) << "a switched-off graphic takes its effects with it";
}

TEST_F(CanvasDrawing, SpritesAndTextOfAScreenAreOneRunInPaintersOrder) {
  auto disc = Sprite::Disc(64), panel = Sprite::RoundedRect(120, 60, 12);
  const Color box{0.1f, 0.2f, 0.3f, 1}, plate{0.4f, 0.5f, 0.6f, 1}, label{1, 1, 0, 1}, knob{0, 1, 1, 1},
      note{1, 0, 1, 1};
  auto text = [&](const char* name, Vec2 at, const char* s, Color c) {
    Text& t = Element(name, {{0, 0}, {0, 0}, {0, 0}, at, {400, 80}}).gameObject().AddComponent<Text>();
    t.text = s;
    t.color = c;
  };
  // Back to front: a plain box, a panel, a label, a disc over the label, a second label.
  ImageOn(Element("Box", {{0, 0}, {0, 0}, {0, 0}, {20, 20}, {500, 300}}), box);
  ImageOn(Element("Panel", {{0, 0}, {0, 0}, {0, 0}, {40, 40}, {240, 120}}), plate).sprite = panel;
  text("Label", {60, 60}, "Nuts 12", label);
  ImageOn(Element("Knob", {{0, 0}, {0, 0}, {0, 0}, {80, 50}, {64, 64}}), knob).sprite = disc;
  text("Note", {60, 160}, "x3", note);

  CanvasDrawList list;
  module().BuildDrawList(list, 540, 960);
  ASSERT_EQ(list.batches.size(), 1u) << "one draw call";
  EXPECT_EQ(list.batches[0].indexCount, list.indices.size());
  std::vector<Color> order;
  for (const CanvasVertex& v : list.vertices)
    if (order.empty() || order.back() != v.color) order.push_back(v.color);
  EXPECT_EQ(order, (std::vector<Color>{box, plate, label, knob, note}));
  // The disc's corners sample the disc's corners on the page.
  const AtlasPlace p = list.atlas.Place(*disc);
  const auto first = std::find_if(list.vertices.begin(), list.vertices.end(),
                                  [&](const CanvasVertex& v) { return v.color == knob; });
  ASSERT_LE(first + 4, list.vertices.end());
  EXPECT_EQ(first[0].uv, p.uvOffset + Vec2(0, 1) * p.uvScale) << "bottom-left";
  EXPECT_EQ(first[2].uv, p.uvOffset + Vec2(1, 0) * p.uvScale) << "top-right";

  // With a texture per picture the same screen takes a call per change of picture: the box,
  // the panel, six glyphs with ink, the disc, two glyphs.
  CanvasDrawList apart;
  apart.atlas = SpriteAtlas(1);
  module().BuildDrawList(apart, 540, 960);
  EXPECT_EQ(apart.batches.size(), 11u);
  EXPECT_EQ(apart.indices, list.indices);
}

TEST_F(CanvasDrawing, FillAmountCutsTheShape) {
  RectTransform& r = Element("Bar", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 100}});
  Image& im = ImageOn(r);
  im.imageType = ImageType::Filled;
  CanvasDrawList list;
  // Rebuilds the list and returns the corners of the box around all its vertices, in screen
  // pixels. With no vertices the start values of 1e9 and -1e9 come back, so the bounds mean
  // nothing then.
  auto extent = [&] {
    module().BuildDrawList(list, 540, 960);
    Vec2 mn(1e9f), mx(-1e9f);
    for (auto& v : list.vertices) {
      mn = glm::min(mn, v.position);
      mx = glm::max(mx, v.position);
    }
    return std::pair{mn, mx};
  };
  im.fillAmount = 0.25f;
  auto [mn, mx] = extent();
  EXPECT_EQ(mn, Vec2(0, 0));
  EXPECT_EQ(mx, Vec2(50, 50));  // a quarter of 400 canvas px, at half scale
  im.fillOrigin = 1;
  std::tie(mn, mx) = extent();
  // Origin 1 fills from the right: the bar is 200 px wide on screen and a quarter of it is 50, so
  // the shape starts at 150.
  EXPECT_EQ(mn, Vec2(150, 0));
  im.fillAmount = 0;
  // Called only to rebuild the list; an empty fill must draw no triangles at all.
  extent();
  EXPECT_EQ(list.triangleCount(), 0u);
  // Radial: half a turn clockwise from the bottom covers the left half.
  im.fillMethod = FillMethod::Radial360;
  im.fillOrigin = 0;
  im.fillAmount = 0.5f;
  std::tie(mn, mx) = extent();
  EXPECT_NEAR(mn.x, 0, 1e-3);
  // On screen the bar is 200 x 50, so its left half ends at x = 100 and keeps the full height of
  // 50.
  EXPECT_NEAR(mx.x, 100, 1e-3);
  EXPECT_NEAR(mx.y, 50, 1e-3);
}

}  // namespace

namespace {

TEST(DemoScene, LoadsAndLaysOutHeadless) {
  cwtest::UiScene ui;
  std::string error;
  // Clears the assets first, so that the load does not lean on what earlier tests left behind.
  Assets::Clear();
  auto t = Assets::TryLoad<const Template>("scenes/demo_ui.json", &error);
  // Must be an ASSERT: it ends the test with the loader's message before the template is
  // dereferenced.
  ASSERT_TRUE(t) << error;
  t->InstantiateScene(ui.engine.scene());
  ui.engine.RunFrames(3);
  GameObject* fill = ui.engine.scene().Find("Canvas/Track/Fill");
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->GetComponent<RectTransform>()->size(), Vec2(788, 48));
  // Passing true also finds a joystick whose object is switched off.
  EXPECT_NE(ui.engine.scene().FindObjectOfType<Joystick>(true), nullptr);
}

}  // namespace
