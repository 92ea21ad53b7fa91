#pragma once
// Values of an object and its children over time, as keyframe curves, with events that call
// operations of the animated object's components by name at given times.
//
// Asset file (JSON, comments allowed), or the same object inline in a controller's state:
//   {
//     "length": 1.0,        // seconds; default: the last key or event time
//     "loop": false,
//     "curves": [
//       {"path": "", "property": "localPosition.y", "curve": [[0, 0], [1, 40]]},
//       {"path": "Icon", "property": "color.a", "curve": [[0, 1], [1, 0]]}
//     ],
//     "events": [{"time": 0.5, "op": "Climb", "component": "Human"}, {"time": 0.9, "op": "Say", "arg": "hi"}]
//   }
// "path" names a child below the animated object ("a/b"; empty: the object itself).
// Properties: localPosition.{x,y,z}, localEulerAngles.{x,y,z}, localScale.{x,y,z} (also
// "position", "rotation", "scale"), anchoredPosition.{x,y}, color.{r,g,b,a} (of the graphic on
// the object), fillAmount (of its image), active (switched on while the curve is above 0.5).
// An event's "component" is optional: without it every component of the object that has the
// operation is called. Operations, components and argument kinds are checked when the data loads.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/anim/Curve.h"
#include "engine/scene/Registry.h"

namespace cw {

class AssetSource;
class GameObject;
class LoadContext;

enum class ClipChannel { LocalPosition, LocalEuler, LocalScale, AnchoredPosition, Color, FillAmount, Active };

// The curves of one channel of one object: up to four components (x, y, z or r, g, b, a).
struct ClipTrack {
  std::string path;
  ClipChannel channel = ClipChannel::LocalPosition;
  AnimationCurve curves[4];
  bool animated[4] = {false, false, false, false};
};

struct ClipEvent {
  float time = 0;
  std::string op;
  const TypeDesc* component = nullptr;  // null: any component with the operation
  ArgValue arg;
};

class AnimationClip {
 public:
  float length = 0;
  bool loop = false;
  std::vector<ClipTrack> tracks;
  std::vector<ClipEvent> events;  // in order of time

  // Writes the values at `time` (seconds into the clip) to `targets`, one per track (null
  // entries are skipped).
  void Sample(float time, const std::vector<GameObject*>& targets) const;
  // Calls the event's operation on every matching component of `object`.
  static void Fire(const ClipEvent& e, GameObject& object);

  static std::shared_ptr<AnimationClip> Compile(const nlohmann::json& j, LoadContext& c);
  static std::shared_ptr<AnimationClip> LoadAsset(AssetSource& source);
};

}  // namespace cw
