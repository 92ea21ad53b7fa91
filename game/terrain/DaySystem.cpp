/*
 * Decides once, in Awake, whether the level is played by day or by night, and dresses the scene to
 * match. The component's own colours are the fallback, and an entry for the level's location
 * replaces them. The result goes to the main light, to the global RenderSettings and, at night, to
 * the post-processing volume. IsDay hands the decision to other code and reads false until the
 * first Awake has run.
 */
#include "game/terrain/DaySystem.h"

#include "engine/core/AppStatic.h"
#include "engine/data/RecordCodec.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcessProfile.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Scene.h"
#include "game/core/GameCreationOrder.h"
#include "game/level/LevelManager.h"
#include "game/level/Zone.h"

namespace cw {

namespace {
AppStatic<bool> isDay(false);
}

bool DaySystem::IsDay() { return *isDay; }

// Auto alternates: 0 gives day, 1 night, 2 day again.
bool DaySystem::DecideIsDay(Mode mode, int levelsCompleted) {
  switch (mode) {
    case Mode::Day: return true;
    case Mode::Night: return false;
    case Mode::Auto: break;
  }
  return levelsCompleted % 2 == 0;
}

void DaySystem::Awake() {
  *isDay = DecideIsDay(mode, LevelManager::CurrentLevelID());
  const bool day = *isDay;
  Color light = day ? dayColor : nightColor;
  Color ambient = nightAmbientColor;
  std::shared_ptr<PostProcessProfile> post;
  Color sky{0, 0, 0, 0}, horizon{0, 0, 0, 0};
  const LevelInfo& level = LevelManager::CurrentLevel();
  // The first matching entry wins and replaces the colours as a whole, with no fallback for a
  // single one left unset. An entry without a location is skipped, or it would match a level that
  // has none either.
  for (const DayLook& look : locations)
    if (look.location && look.location == level.location) {
      light = day ? look.dayColor : look.nightColor;
      ambient = look.nightAmbientColor;
      post = look.nightPostProcessing;
      sky = day ? look.daySky : look.nightSky;
      horizon = day ? look.dayHorizon : look.nightHorizon;
      break;
    }
  if (Light* l = mainLight ? mainLight.Get() : scene().FindObjectOfType<Light>()) l->color = light;

  // The old values must be saved before the first write below, or OnDestroy would put back this
  // level's own look.
  ambientIntensityBefore_ = RenderSettings::ambientIntensity;
  ambientColorBefore_ = RenderSettings::ambientColor;
  RenderSettings::ambientIntensity = day ? kDayAmbient : kNightAmbient;
  atmosphereBefore_ = RenderSettings::atmosphere;
  FrameAtmosphere& a = RenderSettings::atmosphere;
  a.skyTop = sky;
  a.skyHorizon = horizon;
  a.fogStart = fogStart;
  a.fogEnd = fogEnd;
  a.rimColor = day ? Color(0, 0, 0, 1) : nightRimColor;
  if (!day) {
    // Written at night only; by day the ambient colour stays as it was found.
    RenderSettings::ambientColor = ambient;
    // The volume may not be created yet: the level manager, created first, has given it the
    // location's look, which the night's own replaces.
    if (post)
      if (auto* volume = scene().FindObjectOfType<PostProcessVolume>(true)) volume->profile = post;
  }
}

// RenderSettings is global and outlives this component, so without this the level's ambient light,
// sky and fog would carry over into whatever is shown next.
void DaySystem::OnDestroy() {
  RenderSettings::ambientIntensity = ambientIntensityBefore_;
  RenderSettings::ambientColor = ambientColorBefore_;
  RenderSettings::atmosphere = atmosphereBefore_;
}

void DayLook::Describe(TypeBuilder<DayLook>& d) {
  d.Field("location", &DayLook::location).Required();
  d.Field("dayColor", &DayLook::dayColor).Field("nightColor", &DayLook::nightColor);
  d.Field("nightAmbientColor", &DayLook::nightAmbientColor);
  d.Field("nightPostProcessing", &DayLook::nightPostProcessing);
  d.Field("daySky", &DayLook::daySky).Field("dayHorizon", &DayLook::dayHorizon);
  d.Field("nightSky", &DayLook::nightSky).Field("nightHorizon", &DayLook::nightHorizon);
}

void DaySystem::Describe(TypeBuilder<DaySystem>& d) {
  d.Order(GameCreationOrder::kDaySystem);
  d.Field("mode", &DaySystem::mode).Field("dayColor", &DaySystem::dayColor).Field("nightColor", &DaySystem::nightColor);
  d.Field("mainLight", &DaySystem::mainLight).Field("nightAmbientColor", &DaySystem::nightAmbientColor);
  d.Field("fogStart", &DaySystem::fogStart).Field("fogEnd", &DaySystem::fogEnd);
  d.Field("nightRimColor", &DaySystem::nightRimColor);
  d.Field("locations", &DaySystem::locations);
}

CW_REGISTER_COMPONENT(DaySystem);

}  // namespace cw
