#pragma once
// The builder behind each type's Describe. Include in .cpp files only.
#include <type_traits>

#include "engine/data/Codec.h"
#include "engine/scene/Registry.h"

namespace cw {

template <class A>
constexpr ArgKind ArgKindOf() {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
  else if constexpr (std::is_same_v<D, int>) return ArgKind::Int;
  else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) return ArgKind::String;
  else if constexpr (std::is_same_v<D, GameObject*>) return ArgKind::Object;
  else static_assert(sizeof(A) == 0, "operations callable from data take bool, int, float, string or GameObject*");
}

template <class A>
decltype(auto) ArgFrom(const ArgValue& v) {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, GameObject*>) return std::get<Ref<GameObject>>(v).Get();
  else if constexpr (std::is_same_v<D, std::string_view>) return std::string_view(std::get<std::string>(v));
  else return std::get<D>(v);
}

// What one value of a field (or one item of a list field) is, for the messages of
// required fields.
template <class M>
struct FieldKind {
  static constexpr bool kList = false;
  static std::string Text() { return "a value"; }
};
template <class A>
struct FieldKind<std::shared_ptr<A>> {
  static constexpr bool kList = false;
  static std::string Text() { return "an asset path"; }
};
template <class C>
struct FieldKind<Ref<C>> {
  static constexpr bool kList = false;
  static std::string Text() { return "the id or path of an object in this file"; }
};
template <class T>
struct FieldKind<std::vector<T>> {
  static constexpr bool kList = true;
  static std::string Text() { return FieldKind<T>::Text(); }
};

template <class T>
class TypeBuilder {
  static constexpr bool kComponent = std::is_base_of_v<Component, T>;
  using Host = std::conditional_t<kComponent, Component, T>;

 public:
  explicit TypeBuilder(TypeDesc& d) requires kComponent : desc_(&d), fields_(&d.fields) {}
  explicit TypeBuilder(RecordDesc<T>& d) requires(!kComponent) : fields_(&d.fields) {}

  void Init() requires kComponent {
    if constexpr (!std::is_abstract_v<T>) desc_->create = [] { return std::unique_ptr<Component>(new T()); };
    desc_->hooks = HookMaskOf<T>();
  }

  // Creation order within an activation batch; lower first (default 0).
  TypeBuilder& Order(int order) requires kComponent {
    desc_->order = order;
    return *this;
  }

  // Inherit the fields and operations of a registered base component type.
  template <class B>
  TypeBuilder& Base() requires kComponent {
    static_assert(std::is_base_of_v<B, T>);
    const TypeDesc* b = Registry::Find(typeid(B));
    if (!b) return *this;
    desc_->fields.insert(desc_->fields.begin(), b->fields.begin(), b->fields.end());
    desc_->ops.insert(desc_->ops.begin(), b->ops.begin(), b->ops.end());
    desc_->bases.push_back(b->type);
    desc_->bases.insert(desc_->bases.end(), b->bases.begin(), b->bases.end());
    desc_->needs.insert(desc_->needs.end(), b->needs.begin(), b->needs.end());
    if (desc_->order == 0) desc_->order = b->order;
    last_ = -1;
    return *this;
  }

  // A scene holding this component must also hold an N; the loader rejects one that
  // does not, rather than the component finding nothing when it starts.
  template <class N>
  TypeBuilder& Needs() requires kComponent {
    static_assert(std::is_base_of_v<Component, N>);
    desc_->needs.push_back(typeid(N));
    return *this;
  }

  // The field declared last must be given and not null, nor any item of a list: the
  // type cannot work without it. Checked when the file loads.
  TypeBuilder& Required() {
    if (last_ >= 0) (*fields_)[static_cast<size_t>(last_)].required = true;
    return *this;
  }
  // The field declared last holds layer numbers (or a list of them), which data may name.
  TypeBuilder& Layer() {
    if (last_ >= 0) (*fields_)[static_cast<size_t>(last_)].layer = true;
    return *this;
  }
  // The list field declared last must hold at least one item, none of them null.
  TypeBuilder& NonEmpty() {
    Required();
    if (last_ >= 0) (*fields_)[static_cast<size_t>(last_)].nonEmpty = true;
    return *this;
  }
  // The list field declared last must hold exactly `n` items (n > 0), none of them null.
  TypeBuilder& Count(size_t n) {
    NonEmpty();
    if (last_ >= 0) (*fields_)[static_cast<size_t>(last_)].count = n;
    return *this;
  }

  // Every number of the field declared last must lie within [min, max] (a size, a position, a
  // count), checked when the file loads: values beyond what the world can hold are data errors.
  TypeBuilder& Within(double min, double max) {
    if (last_ < 0) return *this;
    auto& f = (*fields_)[static_cast<size_t>(last_)];
    // The field's own codec speaks first (a wrong kind, a number past a float).
    f.compile = [inner = std::move(f.compile), min, max](const Json& j, LoadContext& c) {
      auto setter = inner(j, c);
      CheckNumbersWithin(j, c, min, max);
      return setter;
    };
    return *this;
  }
  // The list field declared last may hold at most n items: a longer one would load for too long.
  TypeBuilder& AtMost(size_t n) {
    if (last_ < 0) return *this;
    auto& f = (*fields_)[static_cast<size_t>(last_)];
    f.compile = [inner = std::move(f.compile), n](const Json& j, LoadContext& c) {
      if (j.is_array() && j.size() > n)
        c.Fail("expected a list of at most " + std::to_string(n) + " items, got " + std::to_string(j.size()));
      return inner(j, c);
    };
    return *this;
  }
  // Within the world's range, |v| <= kWorldLimit.
  TypeBuilder& InWorld() { return Within(-kWorldLimit, kWorldLimit); }

  template <class M, class C>
  TypeBuilder& Field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
    FieldDesc<Host> f;
    f.name = name;
    f.expected = FieldKind<M>::Text();
    f.list = FieldKind<M>::kList;
    f.compile = [member](const Json& j, LoadContext& c) -> typename FieldDesc<Host>::Setter {
      Setter<M> s = Codec<M>::Compile(j, c);
      return [member, s](Host& h, const InstanceContext& ic) { s(static_cast<C&>(h).*member, ic); };
    };
    f.write = [member](const Host& h) { return Codec<M>::Write(static_cast<const C&>(h).*member); };
    Replace(std::move(f));
    return *this;
  }

  // A property set through code (getter and setter), authored like a field.
  template <class G, class S, class C>
  TypeBuilder& Property(const char* name, G (C::*get)() const, void (C::*set)(S)) {
    using M = std::remove_cvref_t<G>;
    static_assert(std::is_same_v<M, std::remove_cvref_t<S>>, "a property's getter and setter take one type");
    FieldDesc<Host> f;
    f.name = name;
    f.expected = FieldKind<M>::Text();
    f.list = FieldKind<M>::kList;
    f.compile = [set](const Json& j, LoadContext& c) -> typename FieldDesc<Host>::Setter {
      Setter<M> s = Codec<M>::Compile(j, c);
      return [set, s](Host& h, const InstanceContext& ic) {
        M v{};
        s(v, ic);
        (static_cast<C&>(h).*set)(v);
      };
    };
    f.write = [get](const Host& h) { return Codec<M>::Write((static_cast<const C&>(h).*get)()); };
    Replace(std::move(f));
    return *this;
  }

  template <class C, class R>
  TypeBuilder& Op(const char* name, R (C::*fn)()) requires kComponent {
    AddOp({name, ArgKind::None, [fn](Component& c, const ArgValue&) { (static_cast<C&>(c).*fn)(); }});
    return *this;
  }

  template <class C, class R, class A>
  TypeBuilder& Op(const char* name, R (C::*fn)(A)) requires kComponent {
    AddOp({name, ArgKindOf<A>(), [fn](Component& c, const ArgValue& v) { (static_cast<C&>(c).*fn)(ArgFrom<A>(v)); }});
    return *this;
  }

 private:
  void Replace(FieldDesc<Host> f) {
    for (size_t i = 0; i < fields_->size(); ++i)
      if ((*fields_)[i].name == f.name) {
        (*fields_)[i] = std::move(f);
        last_ = static_cast<int>(i);
        return;
      }
    fields_->push_back(std::move(f));
    last_ = static_cast<int>(fields_->size()) - 1;
  }
  void AddOp(OpDesc op) {
    for (auto& e : desc_->ops)
      if (e.name == op.name) {
        e = std::move(op);
        return;
      }
    desc_->ops.push_back(std::move(op));
  }

  TypeDesc* desc_ = nullptr;
  std::vector<FieldDesc<Host>>* fields_;
  int last_ = -1;  // the field Required and NonEmpty apply to
};

template <class R>
const RecordDesc<R>& RecordDesc<R>::Get() {
  static const RecordDesc<R> d = [] {
    RecordDesc<R> r;
    if constexpr (requires { R::kRecordName; }) r.name = R::kRecordName;
    else r.name = "record";
    TypeBuilder<R> b(r);
    R::Describe(b);
    return r;
  }();
  return d;
}

// Adds component type T, described by T::Describe, under `name`.
template <class T>
bool RegisterType(Registry& registry, std::string name) {
  return registry.Add(std::move(name), typeid(T), [](TypeDesc& d) {
    TypeBuilder<T> b(d);
    b.Init();
    T::Describe(b);
  });
}

}  // namespace cw
