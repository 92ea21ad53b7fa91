/*
 * Ties a load context to one asset and refuses unknown keys before any read.
 */
#include "engine/render/AssetReader.h"

namespace cw::render_detail {

AssetReader::AssetReader(AssetSource& source, std::initializer_list<std::string_view> keys)
    : ctx_(source.data(), nullptr) {
  ctx_.CheckKeys(ctx_.file().root(), keys, "an asset of " + source.path());
}

}  // namespace cw::render_detail
