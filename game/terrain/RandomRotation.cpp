#include "game/terrain/RandomRotation.h"

#include "engine/core/Random.h"
#include "engine/data/Describe.h"
#include "engine/scene/GameObject.h"
#include "game/core/PoolManager.h"

namespace cw {

void RandomRotation::Awake() { initialLocalRotation_ = transform().localRotation(); }

void RandomRotation::OnTakeFromPool() {
  // The pool places its own instance afresh; a part keeps its last turn unless put back.
  if (PoolManager::InstanceOf(&gameObject()) != &gameObject()) transform().SetLocalRotation(initialLocalRotation_);
  const float a = Random::Range(0.0f, rotation.x);
  const float b = Random::Range(0.0f, rotation.y);
  const float c = Random::Range(0.0f, rotation.z);
  transform().SetRotation(QuatFromEuler({a, b, c}) * transform().rotation());
}

void RandomRotation::Describe(TypeBuilder<RandomRotation>& d) { d.Field("rotation", &RandomRotation::rotation); }

CW_REGISTER_COMPONENT(RandomRotation);

}  // namespace cw
