#include "engine/platform/Platform.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <memory>
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/input/InputModule.h"
#include "engine/platform/PlatformCommon.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderModule.h"
#include "engine/render/gl/GlDevice.h"

namespace cw {

namespace {
// Mesa unloads its driver when the display closes, so the leak checker at exit can no
// longer name the module of the driver's own small leaks. Kept mapped, they match the
// driver's entries in scripts/lsan.supp; our code's leaks are still reported.
void KeepGlDriverModulesForLeakReports() {
#if defined(__SANITIZE_ADDRESS__)
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name;
        if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") || std::strstr(name, "_mesa.so")))
          dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}
// Only a window a player sits at sounds; an offscreen picture is made in silence.
AudioSettings WindowAudio(bool offscreen) {
  AudioSettings audio;
  if (!offscreen) audio.output = AudioOutput::Device;
  return audio;
}
}  // namespace

bool InstallPlatform(Engine& engine, const PlatformOptions& options, std::string& error) {
  Screen::SetSize(options.width, options.height);
  if (options.mode == PlatformMode::Headless) {
    AddPlatformModules(engine, nullptr, {}, false);
    return true;
  }
  const bool offscreen = options.mode == PlatformMode::Screenshot;
  std::unique_ptr<SdlWindow> window = SdlWindow::Create(offscreen, options.width, options.height, options.vsync, error);
  if (!window) return false;
  SdlWindow* events = window.get();
  std::unique_ptr<GlDevice> device = GlDevice::Create(std::move(window), ShaderDirectory(), error);
  if (!device) return false;
  KeepGlDriverModulesForLeakReports();

  // The window lives inside the render module, which the engine keeps as long as the input module.
  AddPlatformModules(
      engine, std::move(device),
      [events, &engine](std::vector<InputEvent>& out) {
        bool quit = false;
        events->PollEvents(out, quit);
        if (quit) engine.Quit();
      },
      options.stats, WindowAudio(offscreen));
  return true;
}

int RunPlatform(Engine& engine, const PlatformOptions& options, const std::function<void()>& beforeFrame) {
  RenderModule* render = engine.GetModule<RenderModule>();
  const auto before = [&beforeFrame] {
    if (beforeFrame) beforeFrame();
  };
  switch (options.mode) {
    case PlatformMode::Headless:
      RunHeadlessFrames(engine, options.frames, beforeFrame);
      return 0;
    case PlatformMode::Screenshot: {
      if (render == nullptr || !render->hasDevice()) {
        Log::Error("--screenshot: the platform was not installed with a GL device");
        return 1;
      }
      for (int i = 0; i < options.frames && !engine.quitRequested(); ++i) {
        before();
        if (i == options.frames - 1) render->RequestCapture();
        engine.Frame(engine.config().frameTime);
      }
      const std::vector<uint8_t> pixels = render->TakeCapture();
      if (pixels.empty()) {
        Log::Error("--screenshot: no frame was drawn");
        return 1;
      }
      return PngWriter::Write(options.screenshotPath, render->captureWidth(), render->captureHeight(), pixels) ? 0 : 1;
    }
    case PlatformMode::Window:
      for (int i = 0; (options.frames == 0 || i < options.frames) && !engine.quitRequested(); ++i) {
        before();
        engine.Frame();
        // Minimised: nothing is presented, so nothing paces the loop.
        if (render != nullptr && render->device() != nullptr && !render->device()->CanDraw()) SDL_Delay(50);
      }
      return 0;
  }
  return 0;
}

}  // namespace cw
