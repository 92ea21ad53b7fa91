#pragma once
// The headless game runner: plays levels with forced movement (or idle), through
// scripted input or the autopilot, and prints one closing JSON line. Also the scripted screenshot.
#include <nlohmann/json.hpp>

#include "app/InputScript.h"
#include "app/Options.h"
#include "engine/platform/PlatformOptions.h"

namespace cw {

class Engine;
class RenderModule;

// Plays as the options say (forced movement, idle, a script, a recording or the autopilot)
// and returns the closing line's object. `maxFrames` caps the run; 0 gives each level ten minutes.
nlohmann::json PlayHeadless(Engine& engine, const AppOptions& options, const InputScript& script, int maxFrames);

// PlayHeadless with the closing line printed; returns the process exit code.
int RunHeadlessGame(Engine& engine, const AppOptions& options, const InputScript& script, int maxFrames);

// PlayHeadless, drawn through `drawn` when given (a --screenshot run): then only the input given
// (a script, the autopilot) is played, for exactly `maxFrames` frames, the last one captured.
nlohmann::json PlayRun(Engine& engine, const AppOptions& options, const InputScript& script, int maxFrames,
                       RenderModule* drawn);

// --screenshot: the input played as in PlayRun, the last of `platform.frames` frames written as
// the PNG, then the closing line (with the draw figures).
int RunScreenshotGame(Engine& engine, const AppOptions& options, const PlatformOptions& platform, const InputScript& script);

// The value at `path`: "Object/Child.position" or "Object:Component.field".
// Null when the object, component or field is not there.
nlohmann::json ReadWatch(Engine& engine, const std::string& path);

}  // namespace cw
