#pragma once
// The headless runner's --input file: a JSON list of timed input events, or a recording
// (--record): an object naming what the recorded run started from, with its events.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Key.h"

namespace cw {

struct ScriptEvent {
  double t = 0;                  // game seconds
  std::optional<Vec2> joystick;  // a thumb held on the lower screen; [0, 0] lets go
  std::optional<Vec2> at;        // window pixels of a press, release or move, else the centre
  bool press = false;
  bool release = false;
  bool move = false;             // the primary pointer moves to `at`
  std::optional<Key> key;        // down and up in the same frame
  std::optional<Key> keyDown;
  std::optional<Key> keyUp;
  std::optional<Vec2> screen;    // the window took this size
};

// What a recorded run started from; a replay starts from the same.
struct RecordedStart {
  uint32_t seed = 0;
  float frameTime = 1.0f / 60.0f;
  int width = 540, height = 960;
  std::map<std::string, int> saves;  // the store's values
};

struct InputScript {
  std::vector<ScriptEvent> events;
  std::optional<RecordedStart> recorded;
};

// A script is read whole into memory; larger files are refused before parsing.
inline constexpr size_t kMaxInputScriptBytes = 4u << 20;

// Reads and checks the whole script; false with an error naming the file, the place in
// it and what was expected. Only a regular file of at most kMaxInputScriptBytes is read.
bool LoadInputScript(const std::string& path, InputScript& out, std::string& error);

// The script as text that LoadInputScript reads back to the same events.
std::string WriteInputScript(const InputScript& script);

}  // namespace cw
