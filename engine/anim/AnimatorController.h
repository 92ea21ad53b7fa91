#pragma once
// A state machine of animation clips, shared by every Animator that plays it.
//
// Asset file (JSON, comments allowed):
//   {
//     "parameters": [{"name": "speed", "type": "float", "default": 1}, {"name": "play", "type": "trigger"}],
//     "defaultState": "Idle",            // default: the first state
//     "states": [
//       {"name": "Idle", "clip": "anim/idle.json",          // a clip file, or a clip object inline
//        "speed": 1, "speedParameter": "speed",             // playback rate (times a float parameter)
//        "transitions": [{"to": "Pop", "trigger": "play"}]},
//       {"name": "Pop", "clip": {"length": 0.5, "curves": [...]},
//        "transitions": [{"to": "Idle", "atEnd": true, "when": {"parameter": "speed", "greater": 0.5}}]}
//     ],
//     "anyState": [{"to": "Idle", "trigger": "reset"}]   // taken from whichever state plays
//   }
// A transition fires on its trigger (consuming it) or, with "atEnd", when the clip reaches its
// end (each pass of a looping clip); "when" adds a float condition ("greater" or "less").
// Transitions are instant. A trigger that no transition of the current state uses stays set.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace cw {

class AnimationClip;
class AssetSource;
class LoadContext;

enum class AnimatorParameterType { Float, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultValue = 0;
};

struct AnimatorCondition {
  int parameter = -1;  // -1: none
  bool greater = true;
  float threshold = 0;
};

struct AnimatorTransition {
  int to = 0;
  int trigger = -1;  // a parameter index, or -1
  bool atEnd = false;
  AnimatorCondition when;
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // may be null: an empty state of length 0
  float speed = 1;
  int speedParameter = -1;
  std::vector<AnimatorTransition> transitions;
};

class AnimatorController {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyState;
  int defaultState = 0;

  int FindState(std::string_view name) const;
  int FindParameter(std::string_view name) const;

  static std::shared_ptr<AnimatorController> Compile(const nlohmann::json& j, LoadContext& c);
  static std::shared_ptr<AnimatorController> LoadAsset(AssetSource& source);
};

}  // namespace cw
