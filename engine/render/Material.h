#pragma once
// Look of a renderer: a shader by name, a main colour and named float properties.
// Renderers share a material by holding the same object, so changing it changes all of them.
// The GL backend hands the colour to the shader as uniform "_Color" and every float property as
// a uniform of the same name ("_Scale", ...); uniforms the shader lacks are ignored.
//
// Asset file (JSON, comments allowed):
//   { "shader": "lit", "color": [r, g, b, a], "floats": {"_Scale": 1.0},
//     "vertexColors": false, "transparent": false, "cull": "back" | "front" | "off",
//     "renderQueue": 0 }
// Every key is optional; the defaults are those of a default-constructed Material.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace cw {

class AssetSource;

enum class CullMode { Back, Front, Off };

class Material {
 public:
  Material() = default;
  explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}

  std::string name;
  std::string shader = "lit";
  // A shader name data may give: letters, digits and underscores.
  static bool IsShaderName(std::string_view name);
  // Why data may not name this shader (not a plain name, no such file among the assets'
  // shaders); empty when it may.
  static std::string ShaderProblem(std::string_view name);
  bool vertexColors = false;  // multiply the main colour by the mesh's vertex colours
  bool transparent = false;   // blended, drawn after opaque things from far to near
  CullMode cull = CullMode::Back;
  int renderQueue = 0;        // among transparent ones, a higher queue draws later

  const Color& color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  // 0 for a property that was never set.
  float GetFloat(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  bool HasFloat(std::string_view property) const;
  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }

  // Asset loading (Assets::Load<Material>("materials/x.json")); throws DataError naming the
  // file, the place in it and what was expected.
  static std::shared_ptr<Material> LoadAsset(AssetSource& source);

 private:
  Color color_{1, 1, 1, 1};
  std::map<std::string, float, std::less<>> floats_;
};

}  // namespace cw
