/*
 * Resolves the mesh of an object, either shared or its own. A primitive is looked up lazily in a
 * program-wide cache, and mesh() swaps the shared mesh for a private copy once; each replacement
 * of the mesh by code is passed on to the renderer.
 */
#include "engine/render/MeshFilter.h"

#include <map>
#include <tuple>

#include "engine/data/Describe.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"

CW_ENUM_NAMES(cw::MeshPrimitive, "none", "box", "sphere", "cylinder", "capsule", "plane", "cone");

namespace cw {

namespace {
// Primitive meshes live as long as the program: a handful of shapes and sizes.
std::shared_ptr<Mesh> SharedPrimitive(MeshPrimitive p, const Vec3& size) {
  static std::map<std::tuple<int, float, float, float>, std::shared_ptr<Mesh>> cache;
  auto& slot = cache[{static_cast<int>(p), size.x, size.y, size.z}];
  // MeshPrimitive has None in front, so its values sit one higher: Box is 1 here and 0 in
  // PrimitiveType. Callers must not pass None.
  if (!slot) slot = Primitives::Create(static_cast<PrimitiveType>(static_cast<int>(p) - 1), size);
  return slot;
}
}  // namespace

const std::shared_ptr<Mesh>& MeshFilter::sharedMesh() {
  // Once a mesh is held, primitive and size are no longer read.
  if (!mesh_ && primitive != MeshPrimitive::None) mesh_ = SharedPrimitive(primitive, size);
  return mesh_;
}

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  own_ = false;
  TellRenderer();
}

void MeshFilter::TellRenderer() {
  if (MeshRenderer* r = GetComponent<MeshRenderer>()) r->MeshChanged();
}

const std::shared_ptr<Mesh>& MeshFilter::mesh() {
  if (!own_) {
    const auto& shared = sharedMesh();
    mesh_ = shared ? std::make_shared<Mesh>(*shared) : std::make_shared<Mesh>();
    own_ = true;
    TellRenderer();
  }
  return mesh_;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  own_ = true;
  TellRenderer();
}

void MeshFilter::Describe(TypeBuilder<MeshFilter>& d) {
  d.Field("primitive", &MeshFilter::primitive).Field("size", &MeshFilter::size).InWorld();
}

CW_REGISTER_COMPONENT(MeshFilter);

}  // namespace cw
