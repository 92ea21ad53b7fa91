/*
 * Draws on the page's canvas through WebGL2 and gathers the browser's input for the engine. Create
 * makes the context and registers callbacks that carry a raw pointer to the object; they convert
 * positions with ToPixels and queue events in pending_. PollEvents first follows the canvas's size
 * and safe area, then hands the queue over in order of arrival. Visibility takes its own path
 * through SetHidden, which tells AppFocus and leaves a mark for TakeResumed.
 */
#include "engine/platform/web/BrowserCanvas.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/core/Screen.h"
#include "engine/platform/AppFocus.h"

namespace cw {

namespace {

// A CSS selector for Emscripten's calls. cw_canvas_rect looks the same element up by its id, so
// the two names must change together.
constexpr const char* kCanvas = "#canvas";

// The canvas's place on the page in CSS pixels (left, top, width, height).
EM_JS(void, cw_canvas_rect, (double* out), {
  const r = document.getElementById("canvas").getBoundingClientRect();
  HEAPF64[(out >> 3) + 0] = r.left;
  HEAPF64[(out >> 3) + 1] = r.top;
  HEAPF64[(out >> 3) + 2] = r.width;
  HEAPF64[(out >> 3) + 3] = r.height;
});

// The page's safe-area insets in CSS pixels of the canvas (left, top, right, bottom) and the
// canvas's CSS size; zeros where the page does not measure them.
EM_JS(void, cw_page_safe_insets, (double* out), {
  const f = window.crumbleway && window.crumbleway.safeInsets;
  const v = typeof f === "function" ? f() : [0, 0, 0, 0, 0, 0];
  for (let i = 0; i < 6; i++) HEAPF64[(out >> 3) + i] = Number.isFinite(v[i]) ? v[i] : 0;
});

// Takes the browser's name for a physical key, such as "KeyA" or "Digit7", so the keyboard layout
// plays no part. The offsets need Key to list its letters, digits from Alpha0, and function keys
// without gaps.
Key KeyFromCode(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + (code[5] - '0'));
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
    // "F5" gives 5 and "F12" gives 1 * 10 + 2 = 12. A name like "Fn" also gets here, but yields
    // 62, fails the range check and ends as Unknown.
    const int n = code.size() == 2 ? code[1] - '0' : (code[1] - '0') * 10 + (code[2] - '0');
    if (n >= 1 && n <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + (n - 1));
  }
  struct Named {
    std::string_view code;
    Key key;
  };
  static constexpr Named kNamed[] = {
      {"Space", Key::Space},          {"Enter", Key::Return},           {"Escape", Key::Escape},
      {"Backspace", Key::Backspace},  {"Tab", Key::Tab},                {"ShiftLeft", Key::LeftShift},
      {"ShiftRight", Key::RightShift}, {"ControlLeft", Key::LeftControl}, {"ControlRight", Key::RightControl},
      {"ArrowLeft", Key::LeftArrow},  {"ArrowRight", Key::RightArrow},  {"ArrowUp", Key::UpArrow},
      {"ArrowDown", Key::DownArrow},
  };
  for (const Named& n : kNamed)
    if (n.code == code) return n.key;
  return Key::Unknown;
}

BrowserCanvas& CanvasOf(void* user) { return *static_cast<BrowserCanvas*>(user); }

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  BrowserCanvas& c = CanvasOf(user);
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    // The list holds the touches still resting on the screen as well as those the event is about.
    // Without this test, moving one finger would also report the others.
    if (!t.isChanged) continue;
    const Vec2 p = c.ToPixels(static_cast<double>(t.clientX), static_cast<double>(t.clientY));
    const int id = static_cast<int>(t.identifier);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) c.Push(InputEvent::TouchDown(id, p));
    else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) c.Push(InputEvent::TouchMove(id, p));
    else c.Push(InputEvent::TouchUp(id, p));
  }
  return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

// Gives the same numbers as the SDL window: 0 left, 1 right, 2 middle, and -1 for buttons that are
// ignored.
int ButtonIndex(unsigned short button) {
  switch (button) {
    case 0: return 0;
    case 1: return 2;  // the browser numbers the middle button 1
    case 2: return 1;
    default: return -1;
  }
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  BrowserCanvas& c = CanvasOf(user);
  const Vec2 p = c.ToPixels(static_cast<double>(e->clientX), static_cast<double>(e->clientY));
  // Moves are handled before the button is looked at: a move event carries button 0 even when
  // nothing is pressed, which would read as the left one.
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    c.Push(InputEvent::PointerMove(p));
    return EM_FALSE;
  }
  const int b = ButtonIndex(e->button);
  if (b < 0) return EM_FALSE;
  c.Push(type == EMSCRIPTEN_EVENT_MOUSEDOWN ? InputEvent::PointerDown(p, b) : InputEvent::PointerUp(p, b));
  return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
  if (e->repeat) return EM_TRUE;
  // The name sits in a fixed-size array, so the length is bounded by that array.
  const Key k = KeyFromCode(std::string_view(e->code, strnlen(e->code, sizeof e->code)));
  if (k == Key::Unknown) return EM_FALSE;  // the browser's own keys keep working
  CanvasOf(user).Push(type == EMSCRIPTEN_EVENT_KEYDOWN ? InputEvent::KeyDown(k) : InputEvent::KeyUp(k));
  return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  CanvasOf(user).SetHidden(e->hidden);
  return EM_FALSE;
}

}  // namespace

std::unique_ptr<BrowserCanvas> BrowserCanvas::Create(std::string& error) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  // WebGL 2 is the browser's counterpart of OpenGL ES 3.0, the version the SDL window asks for.
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.antialias = EM_FALSE;  // as the native window: the phone's pixel density does that work
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
  // Emscripten returns a handle above zero on success; zero and negative error codes both mean
  // there is no context.
  if (context <= 0) {
    error = "this browser cannot draw with WebGL2";
    return nullptr;
  }
  emscripten_webgl_make_context_current(context);
  std::unique_ptr<BrowserCanvas> c(new BrowserCanvas());
  c->context_ = static_cast<int>(context);
  // The callbacks keep this bare pointer. It stays valid when the unique_ptr is moved, since the
  // object itself does not move, and the destructor removes the listeners before the object is
  // gone.
  void* self = c.get();
  // The canvas is enough for touches, moves included: the browser keeps sending a touch's events
  // to the element it began on. A cancelled touch ends as a TouchUp, so no finger stays down.
  emscripten_set_touchstart_callback(kCanvas, self, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, self, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, self, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, self, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(kCanvas, self, EM_TRUE, OnMouse);
  // Moves and releases outside the canvas still belong to a drag that began on it.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, OnMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, OnKey);
  emscripten_set_visibilitychange_callback(self, EM_FALSE, OnVisibility);
  // The callback reports changes only, so a page opened in a background tab has to be asked for
  // its state once.
  EmscriptenVisibilityChangeEvent status{};
  if (emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS) c->hidden_ = status.hidden;
  // Replaces the initial 1 x 1 with the canvas's real size before the caller can ask for it.
  c->FollowSize();
  return c;
}

BrowserCanvas::~BrowserCanvas() {
  // Listeners go first, so that no event can reach a destroyed object. This removes every listener
  // registered through Emscripten's HTML5 interface, not just the ones from Create.
  emscripten_html5_remove_all_event_listeners();
  if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

void BrowserCanvas::FollowSize() {
  int w = 0, h = 0;
  emscripten_get_canvas_element_size(kCanvas, &w, &h);
  // A canvas with no area counts as 1 x 1, so width and height are never zero.
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  if (w != width_ || h != height_) {
    width_ = w;
    height_ = h;
    Screen::SetSize(w, h);
  }
  double v[6] = {0, 0, 0, 0, 0, 0};
  cw_page_safe_insets(v);
  // v[4] and v[5] are the canvas's CSS size. A canvas 2532 pixels high and 844 CSS pixels high
  // gives a scale of 3, so a top inset of 47 becomes 141. When the page measures nothing the scale
  // is 1 and the insets are 0.
  const double sx = v[4] > 0 ? width_ / v[4] : 1.0, sy = v[5] > 0 ? height_ / v[5] : 1.0;
  auto px = [](double css, double scale) { return static_cast<int>(std::lround(css * scale)); };
  Screen::SetSafeInsets(px(v[0], sx), px(v[1], sy), px(v[2], sx), px(v[3], sy));
}

void BrowserCanvas::PollEvents(std::vector<InputEvent>& out) {
  // The size is brought up to date before the events are handed over, but their positions were
  // already converted on arrival, with the size known then.
  FollowSize();
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

bool BrowserCanvas::TakeResumed() {
  // Reading clears the mark, so several returns to the tab between two calls still count as one.
  const bool r = resumed_;
  resumed_ = false;
  return r;
}

void BrowserCanvas::SetHidden(bool hidden) {
  // Only a change from hidden to shown leaves the mark; being told "shown" twice does not.
  if (hidden_ && !hidden) resumed_ = true;
  hidden_ = hidden;
  AppFocus::Set(!hidden);
}

Vec2 BrowserCanvas::ToPixels(double clientX, double clientY) const {
  double r[4] = {0, 0, 1, 1};
  // The rectangle is read anew for each event, because scrolling or a new layout moves the canvas.
  // With the canvas at (100, 50), 390 x 844 CSS pixels and a 1170 x 2532 buffer, the client point
  // (295, 472) becomes (585, 1266). Nothing is clamped: a drag that leaves the canvas gives
  // positions outside it.
  cw_canvas_rect(r);
  const double sx = r[2] > 0 ? width_ / r[2] : 1.0;
  const double sy = r[3] > 0 ? height_ / r[3] : 1.0;
  // Drawing-buffer pixels, flipped so that y grows upwards from the bottom edge.
  return {static_cast<float>((clientX - r[0]) * sx), static_cast<float>(height_ - (clientY - r[1]) * sy)};
}

}  // namespace cw
