#pragma once
// The headless runner's --input file: a JSON list of timed input events.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Key.h"

namespace cw {

struct ScriptEvent {
  double t = 0;                  // game seconds
  std::optional<Vec2> joystick;  // a thumb held on the lower screen; [0, 0] lets go
  std::optional<Vec2> at;        // window pixels of a press or release, else the centre
  bool press = false;
  bool release = false;
  std::optional<Key> key;
};

// A script is read whole into memory; larger files are refused before parsing.
inline constexpr size_t kMaxInputScriptBytes = 4u << 20;

// Reads and checks the whole script; false with an error naming the file, the place in
// it and what was expected. Only a regular file of at most kMaxInputScriptBytes is read.
bool LoadInputScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error);

}  // namespace cw
