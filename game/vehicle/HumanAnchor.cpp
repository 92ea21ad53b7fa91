/*
 * Registers a component with no described fields; its transform suffices.
 */
#include "game/vehicle/HumanAnchor.h"

#include "engine/data/Describe.h"

namespace cw {

void HumanAnchor::Describe(TypeBuilder<HumanAnchor>&) {}

CW_REGISTER_COMPONENT(HumanAnchor);

}  // namespace cw
