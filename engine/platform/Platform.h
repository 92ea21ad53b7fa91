#pragma once
// Starting an executable in the mode its command line asks for.
//
//   cw::PlatformOptions options;
//   std::string error;
//   if (!cw::ParsePlatformOptions(argc, argv, options, error)) { print error; return 2; }
//   cw::Engine engine(config);
//   if (!cw::InstallPlatform(engine, options, error)) { print error; return 1; }
//   ... load the first scene ...
//   return cw::RunPlatform(engine, options);
//
// InstallPlatform adds, in this order, the InputModule (first, so input is read before any other
// module's BeginFrame), the RenderModule: with a GL device on a window (Window), on SDL's
// offscreen driver (Screenshot), or without any device (Headless: no SDL, no GL, culling only),
// and the AudioModule, which opens the sound device in Window mode only.
// Add other modules after it. Screen::width()/height() follow the surface (or the requested size).
#include <functional>
#include <string>

#include "engine/platform/PlatformOptions.h"

namespace cw {

class Engine;

// False with `error` when no window or GL ES 3 context can be made (the mode is not changed).
bool InstallPlatform(Engine& engine, const PlatformOptions& options, std::string& error);

// Runs frames: Window until the window closes or Engine::Quit (or `frames` frames when given);
// Headless `frames` frames (0: until Engine::Quit); Screenshot `frames` frames of the configured
// frame time, then writes the last one to the PNG. Returns the process exit code (0 success).
// `beforeFrame`, when given, runs before every frame (a tool queueing its input).
int RunPlatform(Engine& engine, const PlatformOptions& options, const std::function<void()>& beforeFrame = {});

// Folder of the shader sources: <assets>/shaders.
std::string ShaderDirectory();

}  // namespace cw
