/*
 * Merges the surface values of two touching colliders into the friction and bounce of one contact.
 * CombinePair calls Combine once per value; both frictions share frictionCombine, while bounciness
 * has its own mode. Swapping the two materials gives the same result.
 */
#include "engine/physics/PhysicsMaterial.h"

#include <algorithm>

#include "engine/data/Describe.h"

CW_ENUM_NAMES(cw::PhysicsMaterialCombine, "Average", "Minimum", "Multiply", "Maximum");

namespace cw {

float PhysicsMaterial::Combine(float a, PhysicsMaterialCombine modeA, float b, PhysicsMaterialCombine modeB) {
  // The enum values double as priorities, so the larger one wins: 0.6 with Average against 0.2
  // with Minimum uses Minimum and gives 0.2.
  switch (std::max(modeA, modeB)) {
    case PhysicsMaterialCombine::Average: return (a + b) * 0.5f;
    case PhysicsMaterialCombine::Minimum: return std::min(a, b);
    case PhysicsMaterialCombine::Multiply: return a * b;
    case PhysicsMaterialCombine::Maximum: return std::max(a, b);
  }
  return (a + b) * 0.5f;
}

CombinedContactMaterial PhysicsMaterial::CombinePair(const PhysicsMaterial& a, const PhysicsMaterial& b) {
  CombinedContactMaterial c;
  c.dynamicFriction = Combine(a.dynamicFriction, a.frictionCombine, b.dynamicFriction, b.frictionCombine);
  c.staticFriction = Combine(a.staticFriction, a.frictionCombine, b.staticFriction, b.frictionCombine);
  c.bounciness = Combine(a.bounciness, a.bounceCombine, b.bounciness, b.bounceCombine);
  return c;
}

const PhysicsMaterial& PhysicsMaterial::Default() {
  // Built on the first call and shared afterwards, so callers may hold the reference while the
  // program runs.
  static const PhysicsMaterial material;
  return material;
}

void PhysicsMaterial::Describe(TypeBuilder<PhysicsMaterial>& d) {
  d.Field("dynamicFriction", &PhysicsMaterial::dynamicFriction).Field("staticFriction", &PhysicsMaterial::staticFriction);
  d.Field("bounciness", &PhysicsMaterial::bounciness).Field("frictionCombine", &PhysicsMaterial::frictionCombine);
  d.Field("bounceCombine", &PhysicsMaterial::bounceCombine);
}

}  // namespace cw
