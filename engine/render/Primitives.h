#pragma once
// Primitive meshes for authored templates. Each one spans `size` and is centred on the origin
// (the plane lies in y = 0 and faces +y). Cylinder and capsule stand along y with the
// diameters size.x and size.z; the capsule's height includes its rounded ends. The cone stands on
// its base with its tip at the top, its sides in flat facets (low-poly trees and roofs).
#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace cw {

enum class PrimitiveType { Box, Sphere, Cylinder, Capsule, Plane, Cone };

class Primitives {
 public:
  static std::shared_ptr<Mesh> Create(PrimitiveType type, const Vec3& size = Vec3(1.0f));
  static std::shared_ptr<Mesh> Box(const Vec3& size = Vec3(1.0f));
  static std::shared_ptr<Mesh> Sphere(const Vec3& size = Vec3(1.0f), int segments = 24, int rings = 12);
  static std::shared_ptr<Mesh> Cylinder(const Vec3& size = Vec3(1.0f), int segments = 24);
  static std::shared_ptr<Mesh> Capsule(const Vec3& size = Vec3(1, 2, 1), int segments = 24, int rings = 12);
  static std::shared_ptr<Mesh> Plane(const Vec3& size = Vec3(1.0f));
  static std::shared_ptr<Mesh> Cone(const Vec3& size = Vec3(1.0f), int segments = 12);
  // "box", "cube", "sphere", "cylinder", "capsule", "plane", "cone" (case-insensitive).
  static std::optional<PrimitiveType> TypeFromName(std::string_view name);
};

}  // namespace cw
