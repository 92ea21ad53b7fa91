#pragma once
// The headless game runner: plays levels with forced movement (or idle), through
// scripted input when given, and prints one closing JSON line. Also the scripted screenshot.
#include <nlohmann/json.hpp>

#include "app/InputScript.h"
#include "app/Options.h"
#include "engine/platform/PlatformOptions.h"

namespace cw {

class Engine;

// Returns the process exit code. `maxFrames` caps the run; 0 gives each level ten minutes.
int RunHeadlessGame(Engine& engine, const AppOptions& options, const std::vector<ScriptEvent>& script, int maxFrames);

// --screenshot with --input: the script played through the same input path, the last of
// `platform.frames` frames written as the PNG.
int RunScreenshotScript(Engine& engine, const PlatformOptions& platform, const std::vector<ScriptEvent>& script);

// The value at `path`: "Object/Child.position" or "Object:Component.field".
// Null when the object, component or field is not there.
nlohmann::json ReadWatch(Engine& engine, const std::string& path);

}  // namespace cw
