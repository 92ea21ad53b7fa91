/*
 * Exposes the shadow's colour, offset and alpha switch as named fields and registers the component
 * type.
 */
#include "engine/ui/Shadow.h"

#include "engine/data/Describe.h"

namespace cw {

void Shadow::Describe(TypeBuilder<Shadow>& d) {
  d.Field("effectColor", &Shadow::effectColor)
      .Field("effectDistance", &Shadow::effectDistance)
      .Field("useGraphicAlpha", &Shadow::useGraphicAlpha);
}

CW_REGISTER_COMPONENT(Shadow);

}  // namespace cw
