/*
 * Stores named float properties and builds materials from JSON assets. LoadAsset starts from a
 * default Material and overwrites just the keys present, so an absent key keeps its default.
 */
#include "engine/render/Material.h"

#include "engine/render/AssetReader.h"

CW_ENUM_NAMES(cw::CullMode, "back", "front", "off");

namespace cw {

float Material::GetFloat(std::string_view property) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

// The map compares string_view keys directly, so a std::string is built only when the property is
// new.
void Material::SetFloat(std::string_view property, float value) {
  auto it = floats_.find(property);
  if (it == floats_.end()) floats_.emplace(std::string(property), value);
  else it->second = value;
}

bool Material::HasFloat(std::string_view property) const { return floats_.find(property) != floats_.end(); }

std::shared_ptr<Material> Material::LoadAsset(AssetSource& source) {
  render_detail::AssetReader r(source, {"shader", "color", "floats", "vertexColors", "transparent", "cull", "renderQueue"});
  auto m = std::make_shared<Material>();
  m->name = source.path();
  r.Read("shader", m->shader);
  r.Read("color", m->color_);
  r.Read("vertexColors", m->vertexColors);
  r.Read("transparent", m->transparent);
  r.Read("cull", m->cull);
  r.Read("renderQueue", m->renderQueue);
  if (auto it = r.root().find("floats"); it != r.root().end()) {
    LoadContext& c = r.context();
    auto scope = c.At("floats");
    if (!it->is_object()) c.Expected("an object of named numbers", *it);
    for (auto f = it->begin(); f != it->end(); ++f) {
      // The scope lasts one pass, so an error in "_Scale" is reported under "floats" and then that
      // name.
      auto inner = c.At(f.key());
      m->SetFloat(f.key(), Codec<float>::Parse(*f, c));
    }
  }
  // The default is "lit", so this is reached only when the file itself gives an empty string.
  if (m->shader.empty()) {
    auto scope = r.context().At("shader");
    r.context().Fail("the shader name is empty");
  }
  return m;
}

}  // namespace cw
