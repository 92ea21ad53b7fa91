// The press button: down drops it onto its shadow and darkens it, up on it acts, sliding off or
// being switched off restores it without acting.
#include "FlowFixture.h"
#include "engine/ui/Outline.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Shadow.h"
#include "game/widgets/UIButton.h"

using namespace cw;

namespace {

constexpr Vec2 kAt{540, 400};
constexpr Color kColor{1, 0.8f, 0.6f, 1};
constexpr Color kPressed{0.5f, 0.4f, 0.3f, 1};

struct Button : cwtest::FlowFixture {
  UIButton* button = nullptr;
  Image* image = nullptr;
  Shadow* shadow = nullptr;

  UIButton& Make(bool withShadow = true, bool withGraphic = true) {
    RectTransform& r = Element("Button", kAt, {300, 120});
    if (withGraphic) {
      image = &r.gameObject().AddComponent<Image>();
      image->color = kColor;
    }
    if (withShadow) {
      r.gameObject().AddComponent<Shadow>().effectDistance = {2, -2};
      shadow = &r.gameObject().AddComponent<Shadow>();
      shadow->effectDistance = {6, -10};
      r.gameObject().AddComponent<Outline>().effectDistance = {3, 3};  // outlines are never the press shadow
    }
    button = &r.gameObject().AddComponent<UIButton>();
    button->actions.Add(Note("pressed"));
    Activate(*button);
    return *button;
  }
  Vec2 Offset() const {
    const Vec3 p = button->transform().position();
    return Vec2(p.x, p.y) - kAt;
  }
};

// One step of a gesture, and how the button looks after it.
struct Step {
  char event;  // 'd' down, 'u' up, 'x' exit (slid off), 'o' switched off, 'n' switched on
  bool pressed;
};

struct GestureCase {
  const char* name;
  std::vector<Step> steps;
  int actions;
};

TEST_F(Button, Gestures) {
  const GestureCase rows[] = {
      {"down and up on it", {{'d', true}, {'u', false}}, 1},
      {"down, slid off, up", {{'d', true}, {'x', false}, {'u', false}}, 0},
      {"two downs (a second finger), one up", {{'d', true}, {'d', true}, {'u', false}}, 1},
      {"switched off while held, then up", {{'d', true}, {'o', false}, {'n', false}, {'u', false}}, 0},
      {"up without a down", {{'u', false}}, 0},
      {"exit without a down", {{'x', false}}, 0},
  };
  for (const GestureCase& row : rows) {
    SCOPED_TRACE(row.name);
    Start();
    UIButton& b = Make();
    EXPECT_EQ(b.shadow(), shadow) << "the last drop shadow that is not an outline";
    PointerEventData e;
    for (const Step& s : row.steps) {
      SCOPED_TRACE(std::string(1, s.event));
      if (s.event == 'd') b.OnPointerDown(e);
      if (s.event == 'u') b.OnPointerUp(e);
      if (s.event == 'x') b.OnPointerExit(e);
      if (s.event == 'o') b.gameObject().SetActive(false);
      if (s.event == 'n') b.gameObject().SetActive(true);
      EXPECT_EQ(b.focused(), s.pressed);
      EXPECT_EQ(Offset(), s.pressed ? Vec2(6, -10) : Vec2(0, 0)) << "dropped onto its shadow, once";
      EXPECT_EQ(image->color, s.pressed ? kPressed : kColor);
      EXPECT_EQ(shadow->enabled(), !s.pressed);
    }
    EXPECT_EQ(Noted("pressed"), row.actions);
  }
}

TEST_F(Button, WithoutShadowOrGraphicItStillActs) {
  UIButton& b = Make(false, false);
  PointerEventData e;
  b.OnPointerDown(e);
  EXPECT_TRUE(b.focused());
  EXPECT_EQ(Offset(), Vec2(0, 0));
  b.OnPointerUp(e);
  EXPECT_EQ(Noted("pressed"), 1);
}

TEST_F(Button, ThroughTheCanvasASlideOffCancelsThePress) {
  Make();
  Frames(1);
  input().Press(kAt);
  Frames(1);
  EXPECT_TRUE(button->focused());
  input().Move(kAt + Vec2(0, 400));  // off the button
  Frames(1);
  EXPECT_FALSE(button->focused());
  EXPECT_EQ(Offset(), Vec2(0, 0));
  input().Release(kAt + Vec2(0, 400));
  Frames(1);
  EXPECT_EQ(Noted("pressed"), 0);

  input().Press(kAt);
  Frames(1);
  input().Release(kAt + Vec2(0, -10));  // still on it, where it was pushed down to
  Frames(1);
  EXPECT_EQ(Noted("pressed"), 1);
  EXPECT_EQ(image->color, kColor);
}

}  // namespace
