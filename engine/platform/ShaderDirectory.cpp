/*
 * Shaders are looked for in "shaders" under the assets root, or under CW_DEFAULT_ASSETS_DIR when
 * the root is empty.
 */
#include "engine/data/Assets.h"
#include "engine/platform/Platform.h"

namespace cw {

std::string ShaderDirectory() {
  const std::filesystem::path root = Assets::root();
  return ((root.empty() ? std::filesystem::path(CW_DEFAULT_ASSETS_DIR) : root) / "shaders").string();
}

}  // namespace cw
