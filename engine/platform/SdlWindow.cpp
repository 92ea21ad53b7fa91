/*
 * Opens an SDL window with an OpenGL ES 3 context and turns SDL's events into the engine's input
 * events. Create sets hints, starts SDL, opens the window and then the context, in that order, and
 * a failure on the way is undone by the destructor. PollEvents then drains SDL's queue: pointer
 * and touch positions become drawable pixels with y growing upwards, while window events update
 * Screen, AppFocus and the flag behind visible().
 */
#include "engine/platform/SdlWindow.h"

#include <SDL2/SDL.h>
#include <GLES3/gl3.h>

#include "engine/core/Screen.h"
#include "engine/platform/AppFocus.h"

namespace cw {

namespace {

// Scancodes name physical key positions, so the result does not depend on the keyboard layout. The
// ranges are mapped by offset, which needs Key to list A to Z, Alpha1 to Alpha9 and F1 to F12
// without gaps, in the same order as SDL. SDL puts 0 after 9, so that digit is handled in the
// switch.
Key KeyFromScancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) {
    return static_cast<Key>(static_cast<int>(Key::Alpha1) + (s - SDL_SCANCODE_1));
  }
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
  switch (s) {
    case SDL_SCANCODE_0: return Key::Alpha0;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: return Key::Return;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LEFT: return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT: return Key::RightArrow;
    case SDL_SCANCODE_UP: return Key::UpArrow;
    case SDL_SCANCODE_DOWN: return Key::DownArrow;
    default: return Key::Unknown;
  }
}

// SDL counts left, middle, right as 1, 2, 3; the engine's events use 0 for left, 1 for right and 2
// for middle. Other buttons give -1, and PollEvents drops them.
int ButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Create(bool offscreen, int width, int height, bool vsync, std::string& error) {
  // The video driver is chosen while SDL's video starts, so this hint must come before
  // SDL_InitSubSystem.
  if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // Touches are handled as touches (the first one is the primary pointer), not as a mouse too.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("SDL video cannot start: ") + SDL_GetError();
    return nullptr;
  }
  // From here on the object answers for the started subsystem: each early return below destroys
  // it, and the destructor closes whatever was opened. The error text is built before that, while
  // SDL_GetError still holds the cause.
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // With high DPI allowed, the drawable can have more pixels than the window has units; ToPixels
  // makes up the difference.
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  w->window_ = SDL_CreateWindow("Crumbleway", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (w->window_ == nullptr) {
    error = std::string("SDL cannot open a window (driver ") + (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none") +
            "): " + SDL_GetError();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (w->context_ == nullptr) {
    error = std::string("no OpenGL ES 3.0 context (Mesa's EGL and DRI drivers needed): ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  w->glVersion_ = version ? version : "";
  // rfind from position 0 is a prefix test: "OpenGL ES 3.2 Mesa" passes, while "OpenGL ES 2.0" or
  // an empty version is refused.
  if (w->glVersion_.rfind("OpenGL ES 3", 0) != 0) {
    error = "the GL context is not OpenGL ES 3 (got \"" + w->glVersion_ + "\")";
    return nullptr;
  }
  // The swap interval belongs to the current context, so this follows MakeCurrent. Offscreen there
  // is no display to wait for, whatever vsync says.
  SDL_GL_SetSwapInterval(vsync && !offscreen ? 1 : 0);
  // Screen gets the drawable's real size, which may differ from the size asked for.
  Screen::SetSize(w->width(), w->height());
  return w;
}

SdlWindow::~SdlWindow() {
  // The context goes before its window and the subsystem last. Either pointer is null when Create
  // gave up early.
  if (context_ != nullptr) SDL_GL_DeleteContext(context_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int SdlWindow::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int SdlWindow::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void SdlWindow::Present() { SDL_GL_SwapWindow(window_); }

Vec2 SdlWindow::ToPixels(float x, float y) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  // A window of 540 x 960 units with a drawable of 1080 x 1920 gives a scale of 2: the top left
  // unit (0, 0) becomes (1, 1919). A window side of 0 falls back to a scale of 1 instead of
  // dividing by zero.
  const float sx = ww > 0 ? static_cast<float>(width()) / static_cast<float>(ww) : 1.0f;
  const float sy = wh > 0 ? static_cast<float>(height()) / static_cast<float>(wh) : 1.0f;
  // Pixel centres, flipped so that y grows upwards from the bottom edge.
  return {(x + 0.5f) * sx, static_cast<float>(height()) - (y + 0.5f) * sy};
}

// Appends to out without clearing it and only ever sets quit to true, so the caller resets both.
void SdlWindow::PollEvents(std::vector<InputEvent>& out, bool& quit) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: quit = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN) minimized_ = true;
        if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
            e.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
          minimized_ = false;
        }
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Screen::SetSize(width(), height());
        // Minimising takes the focus away too, but being restored does not give it back: that
        // waits for FOCUS_GAINED.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) AppFocus::Set(false);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) AppFocus::Set(true);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const int b = ButtonIndex(e.button.button);
        if (b < 0) break;
        const Vec2 p = ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        out.push_back(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::PointerDown(p, b) : InputEvent::PointerUp(p, b));
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        out.push_back(InputEvent::PointerMove(ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))));
        break;
      // A finger at (0.25, 0.25) on a 1080 x 1920 drawable lands at (270, 1440), because SDL
      // measures y from the top.
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Finger positions come normalised to the window.
        const Vec2 p(e.tfinger.x * static_cast<float>(width()), (1.0f - e.tfinger.y) * static_cast<float>(height()));
        const int id = static_cast<int>(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) out.push_back(InputEvent::TouchDown(id, p));
        else if (e.type == SDL_FINGERUP) out.push_back(InputEvent::TouchUp(id, p));
        else out.push_back(InputEvent::TouchMove(id, p));
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // A held key yields one KeyDown, not a stream of them.
        if (e.key.repeat) break;
        const Key k = KeyFromScancode(e.key.keysym.scancode);
        if (k == Key::Unknown) break;
        out.push_back(e.type == SDL_KEYDOWN ? InputEvent::KeyDown(k) : InputEvent::KeyUp(k));
        break;
      }
      default: break;
    }
  }
}

}  // namespace cw
