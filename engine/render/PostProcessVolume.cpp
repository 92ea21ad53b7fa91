/*
 * Keeps a file-wide list of enabled volumes, which OnEnable and OnDisable join and leave, so that
 * main() can pick one for the renderer. The profile is the one field described for scene data.
 */
#include "engine/render/PostProcessVolume.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/data/Describe.h"
#include "engine/scene/EnabledList.h"
#include "engine/scene/Scene.h"

namespace cw {

namespace {
EnabledList<PostProcessVolume> instances;
}  // namespace

PostProcessVolume* PostProcessVolume::main() { return instances.FirstInActiveScene(); }

void PostProcessVolume::OnEnable() { instances.Add(this); }

void PostProcessVolume::OnDisable() { instances.Remove(this); }

void PostProcessVolume::Describe(TypeBuilder<PostProcessVolume>& d) { d.Field("profile", &PostProcessVolume::profile); }

CW_REGISTER_COMPONENT(PostProcessVolume);

}  // namespace cw
