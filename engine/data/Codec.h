#pragma once
// Reading authored values into C++ fields. Codec<T>::Compile checks a JSON value once,
// when the file loads, and returns a setter that instancing applies without
// re-reading JSON; Codec<T>::Write turns a value back into JSON (watches, tools).
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/Assets.h"
#include "engine/data/DataError.h"
#include "engine/data/LoadContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace cw {

// Writes one compiled value into an instance. The InstanceContext supplies the new objects that
// references within the file point to.
template <class T>
using Setter = std::function<void(T&, const InstanceContext&)>;

// Left undefined so that a type without a codec, a record included, fails to compile
// instead of being read some other way; records get theirs in engine/data/RecordCodec.h.
template <class T, class = void>
struct Codec;

// The fields of a record; Get runs its Describe (engine/data/Describe.h).
template <class R>
struct RecordDesc {
  std::string name;
  std::vector<FieldDesc<R>> fields;
  static const RecordDesc& Get();
};

template <class T>
concept SelfCompiling = requires(const Json& j, LoadContext& c, const T& v) {
  { T::CompileData(j, c) } -> std::convertible_to<Setter<T>>;
  { T::WriteData(v) } -> std::convertible_to<Json>;
};

// Value types: parse once, copy into the field at instancing.
template <class T>
struct ValueCodec {
  static Setter<T> Compile(const Json& j, LoadContext& c) {
    // Parse runs once; the setter owns a copy of the result, so it does not depend on the JSON
    // staying alive.
    T v = Codec<T>::Parse(j, c);
    return [v](T& out, const InstanceContext&) { out = v; };
  }
};

template <>
struct Codec<bool> : ValueCodec<bool> {
  static bool Parse(const Json& j, LoadContext& c) {
    if (!j.is_boolean()) c.Expected("true or false", j);
    return j.get<bool>();
  }
  static Json Write(bool v) { return v; }
};

template <>
struct Codec<int> : ValueCodec<int> {
  static int Parse(const Json& j, LoadContext& c) {
    if (j.is_number_unsigned()) {
      // Read as unsigned: the largest 64-bit values would wrap to negative as long long.
      if (j.get<unsigned long long>() <= static_cast<unsigned long long>(std::numeric_limits<int>::max()))
        return static_cast<int>(j.get<unsigned long long>());
    } else if (j.is_number_integer()) {
      auto v = j.get<long long>();
      if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return static_cast<int>(v);
    } else if (j.is_number_float()) {
      double d = j.get<double>();
      if (d == std::floor(d) && std::abs(d) < 2e9) return static_cast<int>(d);
    }
    c.Expected("a whole number", j);
  }
  static Json Write(int v) { return v; }
};

// A number that fits a float; anything larger would be read as infinity.
float ParseFloat(const Json& j, LoadContext& c);

// Every number in j (a number, or arrays of them) must lie within [min, max]; the first that
// does not is reported at its own place. Other values are left to the field's codec.
void CheckNumbersWithin(const Json& j, LoadContext& c, double min, double max);

template <>
struct Codec<float> : ValueCodec<float> {
  static float Parse(const Json& j, LoadContext& c) { return ParseFloat(j, c); }
  // JSON has no infinity or NaN, so these are written as null.
  static Json Write(float v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
};

template <>
struct Codec<double> : ValueCodec<double> {
  static double Parse(const Json& j, LoadContext& c) {
    if (!j.is_number()) c.Expected("a number", j);
    double d = j.get<double>();
    if (!std::isfinite(d)) c.Expected("a finite number", j);
    return d;
  }
  static Json Write(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
};

template <>
struct Codec<std::string> : ValueCodec<std::string> {
  static std::string Parse(const Json& j, LoadContext& c) {
    if (!j.is_string()) c.Expected("a string", j);
    return j.get<std::string>();
  }
  static Json Write(const std::string& v) { return v; }
};

// Fixed-size float arrays: vectors and colours.
template <size_t N>
std::array<float, N> ParseFloats(const Json& j, LoadContext& c, std::string_view what, size_t minCount = N) {
  // The size check also keeps the writes to out within N. Elements not given stay 0: [1, 0, 0]
  // read with N = 4 leaves out[3] at 0, which the Color codec replaces by alpha 1.
  if (!j.is_array() || j.size() < minCount || j.size() > N) c.Expected(what, j);
  std::array<float, N> out{};
  for (size_t i = 0; i < j.size(); ++i) {
    auto s = c.At(i);
    out[i] = ParseFloat(j[i], c);
  }
  return out;
}

template <>
struct Codec<Vec2> : ValueCodec<Vec2> {
  static Vec2 Parse(const Json& j, LoadContext& c) {
    auto a = ParseFloats<2>(j, c, "[x, y]");
    return {a[0], a[1]};
  }
  static Json Write(const Vec2& v) { return Json::array({v.x, v.y}); }
};

template <>
struct Codec<Vec3> : ValueCodec<Vec3> {
  static Vec3 Parse(const Json& j, LoadContext& c) {
    auto a = ParseFloats<3>(j, c, "[x, y, z]");
    return {a[0], a[1], a[2]};
  }
  static Json Write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct Codec<Vec4> : ValueCodec<Vec4> {
  static Vec4 Parse(const Json& j, LoadContext& c) {
    auto a = ParseFloats<4>(j, c, "[x, y, z, w]");
    return {a[0], a[1], a[2], a[3]};
  }
  static Json Write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct Codec<Color> : ValueCodec<Color> {
  static Color Parse(const Json& j, LoadContext& c);
  static Json Write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};

// Rotations are written as Euler angles in degrees.
template <>
struct Codec<Quat> : ValueCodec<Quat> {
  // Many Euler triples give the same rotation, so Write may return other angles than the file had.
  static Quat Parse(const Json& j, LoadContext& c) { return QuatFromEuler(Codec<Vec3>::Parse(j, c)); }
  static Json Write(const Quat& q) { return Codec<Vec3>::Write(EulerFromQuat(q)); }
};

// The position in names is taken as the enumerator's value, so the enum must count up from 0 in
// the same order as its names.
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E> && EnumNames<E>::defined>> : ValueCodec<E> {
  static E Parse(const Json& j, LoadContext& c) {
    constexpr size_t n = std::size(EnumNames<E>::names);
    std::string options;
    for (size_t i = 0; i < n; ++i) {
      if (j.is_string() && j.get<std::string>() == EnumNames<E>::names[i]) return static_cast<E>(i);
      options += (i ? ", " : "") + std::string("\"") + EnumNames<E>::names[i] + "\"";
    }
    c.Expected("one of " + options, j);
  }
  static Json Write(E v) {
    auto i = static_cast<size_t>(v);
    // A value beyond the names is written as its number: -1 becomes a huge size_t, fails the
    // comparison and is cast back to -1.
    return i < std::size(EnumNames<E>::names) ? Json(EnumNames<E>::names[i]) : Json(static_cast<int>(i));
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static Setter<std::vector<T>> Compile(const Json& j, LoadContext& c) {
    if (!j.is_array()) c.Expected("an array", j);
    std::vector<Setter<T>> items;
    items.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      auto s = c.At(i);
      items.push_back(Codec<T>::Compile(j[i], c));
    }
    // The list replaces what the field held before. Each item starts from T{}, so whatever its
    // setter leaves alone keeps T's default.
    return [items](std::vector<T>& out, const InstanceContext& ic) {
      out.clear();
      out.reserve(items.size());
      for (auto& s : items) {
        T v{};
        s(v, ic);
        out.push_back(std::move(v));
      }
    };
  }
  static Json Write(const std::vector<T>& v) {
    Json a = Json::array();
    for (const auto& x : v) a.push_back(Codec<T>::Write(x));
    return a;
  }
};

int CompileObjectRef(const Json& j, LoadContext& c, const std::type_index* componentType, std::string_view typeName);

// References to objects (and to components on them) of the same file; remapped to
// the new copies when a template is instanced.
template <>
struct Codec<Ref<GameObject>> {
  static Setter<Ref<GameObject>> Compile(const Json& j, LoadContext& c) {
    int idx = CompileObjectRef(j, c, nullptr, {});
    return [idx](Ref<GameObject>& out, const InstanceContext& ic) {
      // ic.objects must be laid out in the order of the file's nodes, since idx was resolved
      // against those.
      out = idx < 0 ? nullptr : ic.objects[static_cast<size_t>(idx)];
    };
  }
  static Json Write(const Ref<GameObject>& r) { return r ? Json(r->name()) : Json(nullptr); }
};

template <class C>
struct Codec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  static Setter<Ref<C>> Compile(const Json& j, LoadContext& c) {
    std::type_index t = typeid(C);
    const TypeDesc* d = Registry::Find(t);
    int idx = CompileObjectRef(j, c, &t, d ? std::string_view(d->name) : std::string_view("component"));
    return [idx](Ref<C>& out, const InstanceContext& ic) {
      // The component is looked up on the new copy, so the setter must run after that object's
      // components have been added.
      out = idx < 0 ? nullptr : ic.objects[static_cast<size_t>(idx)]->GetComponent<C>();
    };
  }
  static Json Write(const Ref<C>& r) { return r ? Json(r->gameObject().name()) : Json(nullptr); }
};

std::string CompileAssetPath(const Json& j, LoadContext& c);
[[noreturn]] void FailAsset(LoadContext& c, const std::string& path, const DataError& inner);

template <class A>
struct Codec<std::shared_ptr<A>, std::enable_if_t<Record<std::remove_const_t<A>> || AssetType<std::remove_const_t<A>>>> {
  using Base = std::remove_const_t<A>;
  static Setter<std::shared_ptr<A>> Compile(const Json& j, LoadContext& c) {
    std::string path = CompileAssetPath(j, c);
    std::shared_ptr<A> asset;
    if (!path.empty()) {
      try {
        // Loading here, and not in the setter, makes a broken asset fail the file that refers to
        // it, with both named in the message. A null reference skips this and leaves asset empty.
        asset = Assets::Load<Base>(path);
      } catch (const DataError& e) {
        FailAsset(c, path, e);
      }
    }
    // Instances share this one asset, and the setter's own reference keeps it alive even after
    // Assets::Clear.
    return [asset](std::shared_ptr<A>& out, const InstanceContext&) { out = asset; };
  }
  static Json Write(const std::shared_ptr<A>& a) { return a ? Json(Assets::PathOf(a.get())) : Json(nullptr); }
};

template <class T>
struct Codec<T, std::enable_if_t<SelfCompiling<T>>> {
  static Setter<T> Compile(const Json& j, LoadContext& c) { return T::CompileData(j, c); }
  static Json Write(const T& v) { return T::WriteData(v); }
};

// The checks of a field marked Required, NonEmpty or Count: of its value, and of its absence.
void CheckRequired(const Json& value, LoadContext& c, std::string_view typeName, const std::string& field, bool nonEmpty,
                   const std::string& expected);
void CheckCount(const Json& value, LoadContext& c, std::string_view typeName, const std::string& field, size_t count);
// A layer value (or a list of them) with the names replaced by their numbers; an unknown name fails.
Json LayerNumbers(const Json& value, LoadContext& c);
// One layer: a number from 0 to 31 or a layer name.
int ParseLayer(const Json& value, LoadContext& c);
[[noreturn]] void FailMissing(LoadContext& c, std::string_view typeName, const std::string& field, bool list,
                              bool nonEmpty, const std::string& expected, size_t count = 0);

// Compiles the keys of a JSON object against a list of fields; unknown keys fail, and
// so do required fields left out.
template <class Host>
std::vector<typename FieldDesc<Host>::Setter> CompileFields(const Json& j, LoadContext& c,
                                                            const std::vector<FieldDesc<Host>>& fields,
                                                            std::string_view typeName,
                                                            std::initializer_list<std::string_view> skip = {}) {
  std::vector<typename FieldDesc<Host>::Setter> out;
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool skipped = false;
    for (auto s : skip) skipped |= it.key() == s;
    if (skipped) continue;
    const FieldDesc<Host>* f = nullptr;
    for (auto& fd : fields)
      if (fd.name == it.key()) f = &fd;
    auto scope = c.At(it.key());
    if (!f) {
      std::string known;
      for (auto& fd : fields) known += (known.empty() ? "" : ", ") + fd.name;
      c.Fail("unknown field \"" + it.key() + "\" of " + std::string(typeName) +
             (known.empty() ? " (it has no authored fields)" : " (fields: " + known + ")"));
    }
    if (f->required) CheckRequired(it.value(), c, typeName, f->name, f->nonEmpty, f->expected);
    if (f->count) CheckCount(it.value(), c, typeName, f->name, f->count);
    out.push_back(f->layer ? f->compile(LayerNumbers(it.value(), c), c) : f->compile(it.value(), c));
  }
  for (auto& fd : fields)
    if (fd.required && !j.contains(fd.name))
      FailMissing(c, typeName, fd.name, fd.list, fd.nonEmpty, fd.expected, fd.count);
  return out;
}

}  // namespace cw
