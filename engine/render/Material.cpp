/*
 * Stores a material's named floats and builds materials from JSON assets. LoadAsset starts from a
 * default Material, overwrites what the file gives, then has ShaderProblem check the resulting
 * shader name against the shader files on disk. A non-empty problem text becomes a load failure
 * placed at the "shader" key.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/data/Assets.h"
#include "engine/render/AssetReader.h"

CW_ENUM_NAMES(cw::CullMode, "back", "front", "off");

namespace cw {

float Material::GetFloat(std::string_view property) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

// Looks up by view first, so a std::string key is built only for a new property.
void Material::SetFloat(std::string_view property, float value) {
  auto it = floats_.find(property);
  if (it == floats_.end()) floats_.emplace(std::string(property), value);
  else it->second = value;
}

bool Material::HasFloat(std::string_view property) const { return floats_.find(property) != floats_.end(); }

// The cast matters: std::isalnum is undefined for negative char values, which non-ASCII bytes can
// be.
bool Material::IsShaderName(std::string_view name) {
  return !name.empty() && name.size() <= 64 &&
         std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

std::string Material::ShaderProblem(std::string_view name) {
  // A plain name keeps the lookup inside the shaders folder: no separators, no "..".
  if (!IsShaderName(name))
    return "expected a shader name of letters, digits and underscores (a file of the assets' shaders folder), got \"" +
           std::string(name.substr(0, 64)) + "\"";
  // An assets folder without shaders of its own (a test's, a tool's) draws with the built-in ones.
  std::error_code ec;
  std::filesystem::path folder = Assets::root() / "shaders";
  // The fallback is for the whole folder: once the assets have a shaders folder, a name missing
  // there is a problem even if a built-in shader has it. The error_code overloads give false
  // instead of throwing.
  if (!std::filesystem::is_directory(folder, ec)) folder = std::filesystem::path(CW_DEFAULT_ASSETS_DIR) / "shaders";
  const std::filesystem::path fragment = folder / (std::string(name) + ".frag");
  if (!std::filesystem::is_regular_file(fragment, ec))
    return "unknown shader \"" + std::string(name) + "\" (no regular file " + fragment.string() + ")";
  return {};
}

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
  // Property names are free, so this object is walked by hand; each value is parsed under its own
  // key within "floats".
  if (auto it = r.root().find("floats"); it != r.root().end()) {
    LoadContext& c = r.context();
    auto scope = c.At("floats");
    if (!it->is_object()) c.Expected("an object of named numbers", *it);
    for (auto f = it->begin(); f != it->end(); ++f) {
      auto inner = c.At(f.key());
      m->SetFloat(f.key(), Codec<float>::Parse(*f, c));
    }
  }
  // Checked after reading, so the default "lit" must exist too when the file names no shader.
  if (const std::string problem = ShaderProblem(m->shader); !problem.empty()) {
    auto scope = r.context().At("shader");
    r.context().Fail(problem);
  }
  return m;
}

}  // namespace cw
