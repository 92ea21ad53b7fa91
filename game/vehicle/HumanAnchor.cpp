/*
 * Reserves one child slot beyond the seat's present children, so that a rider can be parented to
 * it.
 */
#include "game/vehicle/HumanAnchor.h"

#include "engine/data/Describe.h"
#include "engine/scene/GameObject.h"

namespace cw {

void HumanAnchor::OnBuilt() { transform().ReserveChildren(transform().children().size() + 1); }

void HumanAnchor::Describe(TypeBuilder<HumanAnchor>&) {}

CW_REGISTER_COMPONENT(HumanAnchor);

}  // namespace cw
