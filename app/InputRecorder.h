#pragma once
// --record FILE: the player's input, as it reaches the game each frame, written as a
// recording in the --input format with what the run started from (seed, frame time,
// window size, saves), so that replaying it headless reproduces the run.
#include <string>

#include "app/InputScript.h"
#include "engine/input/InputEvent.h"

namespace cw {

class Engine;
class InputModule;

class InputRecorder {
 public:
  // Records from the engine's next frame on, until destroyed.
  InputRecorder(Engine& engine, std::string path);
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // Writes the file (through a temporary one, then renamed); false with a message.
  bool Save(std::string& error) const { return Write(path_, script_, error); }
  static bool Write(const std::string& path, const InputScript& script, std::string& error);
  const InputScript& script() const { return script_; }

  // What the input state makes of the pointer, followed across frames.
  struct Pointer {
    int primaryFinger = -1;  // the finger that is the primary pointer
    bool held = false;       // the primary pointer is down
    Vec2 at{0};              // where a replay has the pointer
  };
  // The events of one frame as script events stamped `t`, onto `out`: what the game reads
  // of them (the primary pointer's presses and releases, where it is while it is down, the
  // keys), the pointer's moves within a frame as one.
  static void Translate(const std::vector<InputEvent>& events, double t, Pointer& pointer,
                        std::vector<ScriptEvent>& out);

 private:
  void Observe(const std::vector<InputEvent>& events);

  Engine& engine_;
  InputModule* module_ = nullptr;
  std::string path_;
  InputScript script_;
  double frameStart_ = 0;  // game time before the frame being observed
  Pointer pointer_;
  int scenes_ = -1;
  int width_ = 0, height_ = 0;
};

}  // namespace cw
