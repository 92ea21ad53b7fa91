/*
 * Lists the engine's component types, grouped by area, for the registry the caller passes.
 */
#include "engine/EngineTypes.h"

#include "engine/scene/Registry.h"

namespace cw {

void RegisterEngineTypes(Registry& registry) {
  // physics
  CW_ADD_TYPE(registry, Collider);
  CW_ADD_TYPE(registry, BoxCollider);
  CW_ADD_TYPE(registry, CapsuleCollider);
  CW_ADD_TYPE(registry, MeshCollider);
  CW_ADD_TYPE(registry, SphereCollider);
  CW_ADD_TYPE(registry, Rigidbody);
  CW_ADD_TYPE(registry, LayerCollisions);
  // render
  CW_ADD_TYPE(registry, Camera);
  CW_ADD_TYPE(registry, Light);
  CW_ADD_TYPE(registry, MeshFilter);
  CW_ADD_TYPE(registry, MeshRenderer);
  CW_ADD_TYPE(registry, PostProcessVolume);
  // ui
  CW_ADD_TYPE(registry, Canvas);
  CW_ADD_TYPE(registry, RectTransform);
  CW_ADD_TYPE(registry, Graphic);
  CW_ADD_TYPE(registry, Image);
  CW_ADD_TYPE(registry, Text);
  CW_ADD_TYPE(registry, Outline);
  CW_ADD_TYPE(registry, Shadow);
  CW_ADD_TYPE(registry, Joystick);
  // anim
  CW_ADD_TYPE(registry, Animator);
  // Animator and ParticleEffect pair their entry here with a CW_REGISTER_COMPONENT line at the end
  // of their own source and a static Describe that names their data fields and operations. Clip
  // events find component types by name through Registry and fail on an unknown one.
  CW_ADD_TYPE(registry, ParticleEffect);
  // nav
  CW_ADD_TYPE(registry, NavMeshSurface);
  CW_ADD_TYPE(registry, NavMeshAgent);
  CW_ADD_TYPE(registry, NavMeshObstacle);
}

}  // namespace cw
