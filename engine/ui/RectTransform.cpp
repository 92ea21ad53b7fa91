#include "engine/ui/RectTransform.h"

#include "engine/data/Describe.h"
#include "engine/core/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/scene/CreationOrder.h"

namespace cw {

namespace {
// An element on the canvas object itself covers the screen and sits at the canvas's origin.
const Canvas* OwnCanvas(const RectTransform& r) { return r.gameObject().GetComponent<Canvas>(); }

// Pieces hung from the canvas itself keep inside the screen's safe area, clear of a notch and a
// home indicator; along an axis where a piece spans the canvas edge to edge (a backdrop, a
// flash, the steering area's width) it still covers the whole screen.
UiRect SafePart(const Canvas& c, const UiRect& whole, Vec2 anchorMin, Vec2 anchorMax) {
  const ScreenRect s = Screen::safeArea();
  const float k = c.scaleFactor();
  UiRect r{whole.min + Vec2(static_cast<float>(s.x), static_cast<float>(s.y)) / k,
           Vec2(static_cast<float>(s.width), static_cast<float>(s.height)) / k};
  for (int axis = 0; axis < 2; ++axis) {
    if (anchorMin[axis] <= 0 && anchorMax[axis] >= 1) {
      r.min[axis] = whole.min[axis];
      r.size[axis] = whole.size[axis];
    }
  }
  return r;
}
}  // namespace

Vec2 RectTransform::size() const {
  if (pass_ != 0 && passSizeOf_ == pass_) return passSize_;
  const Canvas* c = OwnCanvas(*this);
  const Vec2 s = c ? c->size() : (anchorMax - anchorMin) * ParentRect().size + sizeDelta;
  if (pass_ != 0) {
    passSize_ = s;
    passSizeOf_ = pass_;
  }
  return s;
}

RectTransform::LayoutPass::LayoutPass() {
  if (passDepth_++ == 0) pass_ = ++passes_;
}

RectTransform::LayoutPass::~LayoutPass() {
  if (--passDepth_ == 0) pass_ = 0;
}

UiRect RectTransform::ParentRect() const {
  Transform* p = transform().parent();
  if (!p) return {};
  const RectTransform* r = p->gameObject().GetComponent<RectTransform>();
  if (!r) return {};
  if (const Canvas* c = OwnCanvas(*r)) return SafePart(*c, r->rect(), anchorMin, anchorMax);
  return r->rect();
}

Vec2 RectTransform::AnchorReference() const {
  if (const Canvas* c = OwnCanvas(*this)) return c->size() * pivot;
  const UiRect pr = ParentRect();
  const Vec2 a = anchorMin + (anchorMax - anchorMin) * pivot;
  return pr.min + a * pr.size;
}

Vec2 RectTransform::anchoredPosition() const {
  if (!placed_) return anchoredPosition_;
  const Vec3& lp = transform().localPosition();
  return Vec2(lp.x, lp.y) - anchorRef_;
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  anchoredPosition_ = p;
  if (placed_) {
    const Vec3& lp = transform().localPosition();
    placedLocal_ = anchorRef_ + p;
    transform().SetLocalPosition({placedLocal_, lp.z});
  }
}

void RectTransform::Layout() {
  const Vec3 lp = transform().localPosition();
  // Moved by code since the last placement: that move defines the anchored position.
  if (placed_ && (lp.x != placedLocal_.x || lp.y != placedLocal_.y)) anchoredPosition_ = Vec2(lp.x, lp.y) - anchorRef_;
  anchorRef_ = AnchorReference();
  const Vec2 want = OwnCanvas(*this) ? anchorRef_ : anchorRef_ + anchoredPosition_;
  if (!placed_ || want.x != lp.x || want.y != lp.y) transform().SetLocalPosition({want, lp.z});
  placedLocal_ = want;
  placed_ = true;
}

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(true); }

void RectTransform::GetWorldCorners(Vec3 corners[4]) const {
  const UiRect r = rect();
  const Vec2 mn = r.min, mx = r.max();
  const Vec3 local[4] = {{mn.x, mn.y, 0}, {mn.x, mx.y, 0}, {mx.x, mx.y, 0}, {mx.x, mn.y, 0}};
  for (int i = 0; i < 4; ++i) corners[i] = transform().TransformPoint(local[i]);
}

bool RectTransform::ContainsCanvasPoint(Vec2 canvasPoint) const {
  const Mat4 toLocal = transform().worldToLocal();
  // The point is a line through the canvas plane along z; meet the element's own plane.
  const Vec3 origin = Vec3(toLocal * Vec4(canvasPoint, 0, 1));
  const Vec3 dir = Vec3(toLocal * Vec4(0, 0, 1, 0));
  Vec3 p = origin;
  if (std::abs(dir.z) > 1e-6f) p = origin - dir * (origin.z / dir.z);
  return rect().Contains(Vec2(p.x, p.y));
}

void RectTransform::Awake() { Layout(); }

void RectTransform::Describe(TypeBuilder<RectTransform>& d) {
  // Placed before the components beside it read their positions when they are created.
  d.Order(CreationOrder::kRectTransform);
  d.Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition);
}

CW_REGISTER_COMPONENT(RectTransform);

}  // namespace cw
