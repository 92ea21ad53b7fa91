#include "engine/render/AssetReader.h"

namespace cw::render_detail {

AssetReader::AssetReader(AssetSource& source, std::initializer_list<std::string_view> keys)
    : ctx_(source.data(), nullptr) {
  const Json& root = ctx_.file().root();
  if (!root.is_object()) ctx_.Expected("an object", root);
  for (auto it = root.begin(); it != root.end(); ++it) {
    bool known = false;
    std::string list;
    for (std::string_view k : keys) {
      known |= k == it.key();
      list += (list.empty() ? "\"" : ", \"") + std::string(k) + "\"";
    }
    if (!known) {
      auto scope = ctx_.At(it.key());
      ctx_.Fail("unknown key \"" + it.key() + "\"; expected one of " + list);
    }
  }
}

}  // namespace cw::render_detail
