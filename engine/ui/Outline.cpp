/*
 * Places the outline's four copies at the sign combinations of the effect distance; the copy index
 * wraps after 3.
 */
#include "engine/ui/Outline.h"

#include "engine/data/Describe.h"

namespace cw {

Vec2 Outline::CopyOffset(int i) const {
  const Vec2 d = effectDistance;
  const Vec2 offsets[4] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
  return offsets[i & 3];
}

void Outline::Describe(TypeBuilder<Outline>& d) { d.Base<Shadow>(); }

CW_REGISTER_COMPONENT(Outline);

}  // namespace cw
