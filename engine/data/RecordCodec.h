#pragma once
// Records (plain structs with a static Describe) as field values and as assets. Include it
// in every .cpp that describes a record field or loads a record, before its first use.
#include <memory>

#include "engine/data/Assets.h"
#include "engine/data/Codec.h"
#include "engine/data/Describe.h"
#include "engine/data/LoadContext.h"

namespace cw {

template <Record R>
struct Codec<R> {
  static Setter<R> Compile(const Json& j, LoadContext& c) {
    const auto& d = RecordDesc<R>::Get();
    if (!j.is_object()) c.Expected("an object (a " + d.name + ")", j);
    auto setters = CompileFields(j, c, d.fields, d.name);
    return [setters](R& out, const InstanceContext& ic) {
      for (auto& s : setters) s(out, ic);
    };
  }
  static Json Write(const R& v) {
    Json o = Json::object();
    for (auto& f : RecordDesc<R>::Get().fields) o[f.name] = f.write(v);
    return o;
  }
};

template <class R>
struct RecordLoader {
  static std::shared_ptr<R> Load(AssetSource& s) {
    const DataFile& f = s.data();
    LoadContext c(f, nullptr);
    auto setter = Codec<R>::Compile(f.root(), c);
    auto out = std::make_shared<R>();
    setter(*out, InstanceContext{});
    return out;
  }
};

}  // namespace cw
