/*
 * Sets the creation scale times one random factor at each hand-out. Starting from the stored scale
 * keeps sizes from compounding: 2 drawn at 1.5 gives 3, and at 0.5 next time gives 1.
 */
#include "game/terrain/RandomScale.h"

#include "engine/core/Random.h"
#include "engine/data/Describe.h"
#include "engine/scene/GameObject.h"

namespace cw {

void RandomScale::Awake() { initialScale = transform().localScale(); }

void RandomScale::OnTakeFromPool() { transform().SetLocalScale(initialScale * Random::Range(minScale, maxScale)); }

void RandomScale::Describe(TypeBuilder<RandomScale>& d) {
  d.Field("minScale", &RandomScale::minScale).Field("maxScale", &RandomScale::maxScale);
}

CW_REGISTER_COMPONENT(RandomScale);

}  // namespace cw
