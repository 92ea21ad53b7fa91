#pragma once
// The page's canvas with a WebGL2 context, and the browser's input on it: touches (each with its
// own id, several at once), the mouse, the keyboard, and whether the tab is hidden. The page
// (engine/platform/web/shell.html) lays the canvas out and sizes its drawing buffer by the
// device pixel ratio; this side follows that size. Emscripten's headers stay in the .cpp.
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/render/RenderSurface.h"

namespace cw {

class BrowserCanvas : public RenderSurface {
 public:
  // Null and `error` when the page has no canvas or the browser no WebGL2.
  static std::unique_ptr<BrowserCanvas> Create(std::string& error);
  ~BrowserCanvas() override;

  int width() const override { return width_; }
  int height() const override { return height_; }
  bool visible() const override { return !hidden_; }
  void Present() override {}  // the browser shows the frame when the frame callback returns

  // Moves the input that arrived since the last call into `out`; follows a resized canvas and
  // the page's safe area.
  void PollEvents(std::vector<InputEvent>& out);
  // True once after the tab came back from being hidden.
  bool TakeResumed();

  // Event plumbing for the callbacks in the .cpp.
  void Push(const InputEvent& e) { pending_.push_back(e); }
  Vec2 ToPixels(double clientX, double clientY) const;
  void SetHidden(bool hidden);

 private:
  BrowserCanvas() = default;
  void FollowSize();

  int context_ = 0;
  int width_ = 1;
  int height_ = 1;
  bool hidden_ = false;
  bool resumed_ = false;
  std::vector<InputEvent> pending_;
};

}  // namespace cw
