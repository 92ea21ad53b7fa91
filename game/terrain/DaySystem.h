#pragma once
// Decides once per level scene whether it is played by day or by night, and gives the scene that
// light: the main light's colour and the ambient light's intensity and, per location, the colour
// of the night's ambient light and its screen look. The choice outlives the scene (IsDay) until
// the next DaySystem decides.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderFrame.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Registry.h"

namespace cw {

class Light;
class PostProcessProfile;
struct Zone;

// How one location looks by day and by night, where it differs from the scene's settings.
struct DayLook {
  static constexpr const char* kRecordName = "DayLook";
  std::shared_ptr<const Zone> location;
  Color dayColor{1, 1, 1, 1};
  Color nightColor{0.55f, 0.65f, 1.0f, 1};
  Color nightAmbientColor{0.3f, 0.36f, 0.6f, 1};
  std::shared_ptr<PostProcessProfile> nightPostProcessing;  // none: the location's own look stays
  // The sky overhead and at the horizon (where the fog has the horizon's colour); alpha 0: the
  // camera's background colour.
  Color daySky{0, 0, 0, 0}, dayHorizon{0, 0, 0, 0};
  Color nightSky{0, 0, 0, 0}, nightHorizon{0, 0, 0, 0};
  static void Describe(TypeBuilder<DayLook>& d);
};

class DaySystem : public Component {
 public:
  enum class Mode { Auto = 0, Day = 1, Night = 2 };
  static constexpr float kDayAmbient = 1.0f;
  static constexpr float kNightAmbient = 0.5f;

  Mode mode = Mode::Auto;
  Color dayColor{1, 1, 1, 1};
  Color nightColor{0.55f, 0.65f, 1.0f, 1};
  Ref<Light> mainLight;  // none: the scene's main light
  Color nightAmbientColor{0.3f, 0.36f, 0.6f, 1};
  // Distances from the camera over which the scene fades into the horizon's colour.
  float fogStart = 0, fogEnd = 0;
  // Moonlight on the edges of things seen side-on, so that they keep their shape at night.
  Color nightRimColor{0, 0, 0, 1};
  std::vector<DayLook> locations;

  // Whether the current scene is played by day; false until the first DaySystem decides.
  static bool IsDay();
  // The choice of a mode for a number of levels completed: Auto gives day for even numbers.
  static bool DecideIsDay(Mode mode, int levelsCompleted);

  void Awake() override;
  void OnDestroy() override;
  static void Describe(TypeBuilder<DaySystem>& d);

 private:
  // The scene-wide ambient light as it was before this scene set it, given back with the scene.
  float ambientIntensityBefore_ = 1.0f;
  Color ambientColorBefore_;
  FrameAtmosphere atmosphereBefore_;
};

}  // namespace cw

CW_ENUM_NAMES(cw::DaySystem::Mode, "Auto", "Day", "Night");
