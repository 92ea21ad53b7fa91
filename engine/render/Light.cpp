#include "engine/render/Light.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/data/Describe.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace cw {

namespace {
std::vector<Light*>& List() {
  static std::vector<Light*> list;
  return list;
}
}  // namespace

Light* Light::main() {
  if (!Engine::HasCurrent()) return nullptr;
  const Scene* current = &Engine::Current().scene();
  for (Light* l : List()) {
    if (&l->scene() == current) return l;
  }
  return nullptr;
}

Vec3 Light::direction() const { return transform().forward(); }

void Light::OnEnable() {
  if (!listed_) List().push_back(this);
  listed_ = true;
}

void Light::OnDisable() { Unlist(); }
Light::~Light() { Unlist(); }

void Light::Unlist() {
  if (listed_) std::erase(List(), this);
  listed_ = false;
}

void Light::Describe(TypeBuilder<Light>& d) { d.Field("color", &Light::color).Field("intensity", &Light::intensity); }

CW_REGISTER_COMPONENT(Light);

}  // namespace cw
