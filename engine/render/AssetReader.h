#pragma once
// Reads the flat JSON objects of render assets, refusing keys it does not know so that a typo
// in a file is reported instead of silently ignored. Only render .cpp files include this.
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/data/Assets.h"
#include "engine/data/Codec.h"
#include "engine/data/LoadContext.h"

namespace cw::render_detail {

class AssetReader {
 public:
  AssetReader(AssetSource& source, std::initializer_list<std::string_view> keys);

  template <class T>
  void Read(const char* key, T& out) {
    const Json& root = ctx_.file().root();
    auto it = root.find(key);
    if (it == root.end()) return;
    auto scope = ctx_.At(key);
    out = Codec<T>::Parse(*it, ctx_);
  }
  LoadContext& context() { return ctx_; }
  const Json& root() const { return ctx_.file().root(); }

 private:
  LoadContext ctx_;
};

}  // namespace cw::render_detail
