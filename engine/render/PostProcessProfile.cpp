/*
 * Hands each member of a new profile to an AssetReader under its JSON key and names the profile
 * after the source's path. The keys stand both in the reader's list and in the Read calls.
 */
#include "engine/render/PostProcessProfile.h"

#include "engine/render/AssetReader.h"

namespace cw {

std::shared_ptr<PostProcessProfile> PostProcessProfile::LoadAsset(AssetSource& source) {
  render_detail::AssetReader r(
      source, {"tint", "saturation", "contrast", "brightness", "vignette", "vignetteSmoothness", "vignetteColor"});
  auto p = std::make_shared<PostProcessProfile>();
  p->name = source.path();
  r.Read("tint", p->tint);
  r.Read("saturation", p->saturation);
  r.Read("contrast", p->contrast);
  r.Read("brightness", p->brightness);
  r.Read("vignette", p->vignette);
  r.Read("vignetteSmoothness", p->vignetteSmoothness);
  r.Read("vignetteColor", p->vignetteColor);
  return p;
}

}  // namespace cw
