// The platform in a browser: the page's canvas and WebGL2 in place of an SDL window, the
// browser's frame callback in place of the loop, and the browser's storage behind the store's
// file and the line logs.
#include <emscripten/emscripten.h>

#include <fstream>
#include <memory>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SafeFile.h"
#include "engine/core/Screen.h"
#include "engine/input/InputModule.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformCommon.h"
#include "engine/platform/web/BrowserCanvas.h"
#include "engine/platform/web/BrowserStorage.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/store/LineLog.h"
#include "engine/store/Store.h"

namespace cw {

namespace {

constexpr const char* kStoreItem = "store.json";
constexpr const char* kDamagedItem = "store.json.damaged";
// Where play saves while a damaged store.json that could not be set aside (the storage too full
// for a second copy) is kept in place; once it exists, it is the saves.
constexpr const char* kPlayItem = "store.json.play";

// Tells the page that the game cannot run here, in words for the player.
EM_JS(void, cw_page_fail, (const char* message), {
  if (typeof window.crumblewayFail === "function") window.crumblewayFail(UTF8ToString(message));
});

// Puts the browser's copy of the store's file in its place before the store reads it, and keeps
// a copy of every later write. The page's own files vanish with it; the storage does not. A
// damaged copy is never removed from the storage before another copy of it is kept there.
void KeepStoreInBrowser(Engine& engine) {
  namespace fs = std::filesystem;
  const fs::path dir = engine.config().dataDir;
  std::error_code ec;
  fs::create_directories(dir, ec);
  const char* saves = BrowserStorage::Get(kPlayItem) ? kPlayItem : kStoreItem;
  if (std::optional<std::string> text = BrowserStorage::Get(saves)) {
    std::ofstream(dir / kStoreItem, std::ios::binary | std::ios::trunc) << *text;
  }
  Store& store = engine.store();  // reads the file now
  bool keep = true;
  // A damaged copy was set aside by the store: keep it once, apart, instead of reading it again.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind(std::string(kStoreItem) + ".damaged-", 0) != 0) continue;
    std::string damaged;
    if (const std::string error = SafeFile::Read(it->path(), damaged); !error.empty()) {
      keep = false;
      break;
    }
    if (BrowserStorage::Set(kDamagedItem, damaged)) {
      BrowserStorage::Remove(saves);
    } else if (saves == kStoreItem && BrowserStorage::Set(kPlayItem, "{}\n")) {
      // No room for a copy: the damaged saves stay where they are and play saves beside them.
      saves = kPlayItem;
      Log::Warn("the browser's storage has no room to set the damaged saves aside; they are kept in place");
    } else {
      keep = false;
    }
  }
  if (!keep) {
    Log::Warn("the damaged saves cannot be kept apart in the browser's storage; progress lasts until the page closes");
    return;
  }
  // The saves go to the browser's storage alone: the file was only the way in. Refused, they stay
  // in memory for the session (not asked again every frame).
  store.SetKeeper([saves, reported = false](const std::string& text) mutable {
    if (!BrowserStorage::Set(saves, text) && !reported) {
      reported = true;
      Log::Warn("the browser's storage refused the saves; progress lasts until the page closes");
    }
    return std::string();
  });
}

// A page may sound only after the player's gesture: the device opens at the first input that
// reaches the game. Each gesture after it resumes a context the browser holds suspended
// (emscripten's OpenAL listens to the first press only, and iOS counts the touch's end), and a
// hidden tab falls silent with its frames.
EM_JS(void, cw_page_audio_follows_page, (), {
  var each = function(f) {
    if (typeof AL === "undefined" || !AL.contexts) return;
    for (var id in AL.contexts) {
      var c = AL.contexts[id];
      if (c && c.audioCtx) f(c.audioCtx);
    }
  };
  var resume = function() {
    if (document.hidden) return;
    each(function(a) { if (a.state === "suspended") a.resume().catch(function() {}); });
  };
  ["touchend", "mouseup", "keydown"].forEach(function(e) { document.addEventListener(e, resume, true); });
  document.addEventListener("visibilitychange", function() {
    if (document.hidden) each(function(a) { if (a.state === "running") a.suspend().catch(function() {}); });
    else resume();
  });
});

// The page holds a screen wake lock while the game asks for one (and the tab is shown).
EM_JS(void, cw_page_keep_awake, (int on), {
  if (window.crumbleway && typeof window.crumbleway.keepAwake === "function") window.crumbleway.keepAwake(on !== 0);
});

EM_JS(void, cw_page_vibrate, (int milliseconds), {
  if (window.crumbleway && typeof window.crumbleway.vibrate === "function") window.crumbleway.vibrate(milliseconds);
});

AudioSettings PageAudio() {
  AudioSettings audio;
  audio.output = AudioOutput::Device;
  audio.openOnFirstInput = true;
  return audio;
}

// The page has one canvas; the render module owns it, the loop asks it whether the tab is shown.
BrowserCanvas* installedCanvas = nullptr;

struct WebLoop {
  Engine* engine = nullptr;
  BrowserCanvas* canvas = nullptr;
  int framesLeft = 0;  // 0: no limit
  double last = -1;    // ms of the previous frame
  std::function<void()> beforeFrame;
  bool awake = false;  // what the page was last told about the wake lock
};

void RunOneFrame(void* arg) {
  WebLoop& loop = *static_cast<WebLoop*>(arg);
  Engine& engine = *loop.engine;
  // A hidden tab gets no frames; back again, the game goes on from where it was, with one
  // ordinary frame rather than the time it was away.
  if (loop.canvas != nullptr && (!loop.canvas->visible() || loop.canvas->TakeResumed())) loop.last = -1;
  if (loop.canvas != nullptr && !loop.canvas->visible()) return;
  const double now = emscripten_get_now();
  if (loop.beforeFrame) loop.beforeFrame();
  if (engine.config().deterministic) {
    engine.Frame();
  } else {
    engine.Frame(loop.last < 0 ? engine.config().frameTime : static_cast<float>((now - loop.last) / 1000.0));
  }
  loop.last = now;
  if (Screen::keepAwake() != loop.awake) {
    loop.awake = Screen::keepAwake();
    cw_page_keep_awake(loop.awake ? 1 : 0);
  }
  if (engine.quitRequested() || (loop.framesLeft > 0 && --loop.framesLeft == 0)) {
    if (loop.awake) cw_page_keep_awake(0);  // no frames after this one: nothing to keep on for
    emscripten_cancel_main_loop();
  }
}

}  // namespace

bool InstallPlatform(Engine& engine, const PlatformOptions& options, std::string& error) {
  Screen::SetSize(options.width, options.height);
  KeepStoreInBrowser(engine);
  LineLog::SetKeeper([](std::string_view name, std::string_view line) { return BrowserStorage::AppendLine(name, line); });
  if (options.mode == PlatformMode::Headless) {
    AddPlatformModules(engine, nullptr, {}, false);
    return true;
  }
  if (options.mode == PlatformMode::Screenshot) {
    error = "--screenshot is not available in a browser";
    return false;
  }
  std::unique_ptr<BrowserCanvas> canvas = BrowserCanvas::Create(error);
  if (!canvas) {
    cw_page_fail(error.c_str());
    return false;
  }
  BrowserCanvas* events = canvas.get();
  installedCanvas = events;
  std::unique_ptr<GlDevice> device = GlDevice::Create(std::move(canvas), ShaderDirectory(), error);
  if (!device) {
    cw_page_fail(("the game cannot draw here: " + error).c_str());
    return false;
  }
  cw_page_audio_follows_page();
  Haptics::SetVibrator([](int ms) { cw_page_vibrate(ms); });
  // The canvas lives inside the render module, which the engine keeps as long as the input module.
  AddPlatformModules(
      engine, std::move(device), [events](std::vector<InputEvent>& out) { events->PollEvents(out); }, options.stats,
      PageAudio());
  return true;
}

int RunPlatform(Engine& engine, const PlatformOptions& options, const std::function<void()>& beforeFrame) {
  if (options.mode == PlatformMode::Headless) {
    RunHeadlessFrames(engine, options.frames, beforeFrame);
    return 0;
  }
  // Everything the callback uses lives on the heap: this call does not return, and the stack of
  // main is gone once the browser runs the loop.
  auto* loop = new WebLoop{&engine, installedCanvas, options.frames, -1, beforeFrame, false};
  emscripten_set_main_loop_arg(RunOneFrame, loop, 0, EM_TRUE);
  return 0;
}

}  // namespace cw
