/*
 * Sets the object's active state from the day flag.
 */
#include "game/terrain/DaySystemAgent.h"

#include "engine/data/Describe.h"
#include "engine/scene/GameObject.h"
#include "game/terrain/DaySystem.h"

namespace cw {

void DaySystemAgent::Start() { Apply(); }

void DaySystemAgent::OnTakeFromPool() { Apply(); }

// Active when the flags differ: at night IsDay is false, so activeAtNight = true gives true.
void DaySystemAgent::Apply() { gameObject().SetActive(DaySystem::IsDay() != activeAtNight); }

void DaySystemAgent::Describe(TypeBuilder<DaySystemAgent>& d) { d.Field("activeAtNight", &DaySystemAgent::activeAtNight); }

CW_REGISTER_COMPONENT(DaySystemAgent);

}  // namespace cw
