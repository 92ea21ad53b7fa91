/*
 * Lists lights while they are enabled so that main() can find one, and takes the light's direction
 * from its object's transform. Turning the object therefore turns the light.
 */
#include "engine/render/Light.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/data/Describe.h"
#include "engine/scene/EnabledList.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace cw {

namespace {
// Filled by OnEnable and emptied by OnDisable.
EnabledList<Light> instances;
}  // namespace

Light* Light::main() { return instances.FirstInActiveScene(); }

Vec3 Light::direction() const { return transform().forward(); }

void Light::OnEnable() { instances.Add(this); }

void Light::OnDisable() { instances.Remove(this); }

void Light::Describe(TypeBuilder<Light>& d) { d.Field("color", &Light::color).Field("intensity", &Light::intensity); }

CW_REGISTER_COMPONENT(Light);

}  // namespace cw
