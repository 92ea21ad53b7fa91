#include "engine/render/PostProcessVolume.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/data/Describe.h"
#include "engine/scene/Scene.h"

namespace cw {

namespace {
std::vector<PostProcessVolume*>& List() {
  static std::vector<PostProcessVolume*> list;
  return list;
}
}  // namespace

PostProcessVolume* PostProcessVolume::main() {
  if (!Engine::HasCurrent()) return nullptr;
  const Scene* current = &Engine::Current().scene();
  for (PostProcessVolume* v : List()) {
    if (&v->scene() == current) return v;
  }
  return nullptr;
}

void PostProcessVolume::OnEnable() {
  if (!listed_) List().push_back(this);
  listed_ = true;
}

void PostProcessVolume::OnDisable() { Unlist(); }
PostProcessVolume::~PostProcessVolume() { Unlist(); }

void PostProcessVolume::Unlist() {
  if (listed_) std::erase(List(), this);
  listed_ = false;
}

void PostProcessVolume::Describe(TypeBuilder<PostProcessVolume>& d) { d.Field("profile", &PostProcessVolume::profile); }

CW_REGISTER_COMPONENT(PostProcessVolume);

}  // namespace cw
