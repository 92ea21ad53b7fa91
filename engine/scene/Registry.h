#pragma once
// The one description of each component type: its name, creation order, authored
// fields and the operations that data may call by name. The scene loader, template
// instancing, event lists, animation events and delayed calls all read it.
//
//   // PlayerController.h
//   static void Describe(cw::TypeBuilder<PlayerController>& d);
//   // PlayerController.cpp
//   void PlayerController::Describe(cw::TypeBuilder<PlayerController>& d) {
//     d.Field("speed", &PlayerController::speed).Op("HandsUp", &PlayerController::HandsUp);
//   }
//   CW_REGISTER_COMPONENT(PlayerController);
//
// The macro defines the type's registration function next to its description; the
// library's one Register…Types function (engine/EngineTypes.cpp, game/GameTypes.cpp)
// calls it, and the program calls those before it loads anything. Nothing registers
// itself from a static initialiser, so the libraries link as ordinary archives.
//
// A reference the component cannot work without is marked where it is declared, and
// a scene that lacks such a reference (or a collaborator the type needs) is rejected
// when it loads, with the file and place:
//   d.Field("mainTile", &Road::mainTile).Required();       // given, not null
//   d.Field("levels", &LevelManager::levels).NonEmpty();  // at least one item, none null
//   d.Field("dancePads", &DanceBridge::dancePads).Count(16);  // exactly 16, none null
//   d.Needs<LevelManager>();                              // in any scene holding a Road
//
// The builder's templates live in engine/data/Describe.h, which only .cpp files include.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Ref.h"

namespace cw {

class Component;
class GameObject;
class LoadContext;
struct InstanceContext;
using Json = nlohmann::json;

// Argument of an operation called from data.
enum class ArgKind { None, Bool, Int, Float, String, Object };
using ArgValue = std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>>;
std::string_view ArgKindName(ArgKind k);

template <class Host>
struct FieldDesc {
  using Setter = std::function<void(Host&, const InstanceContext&)>;
  std::string name;
  std::function<Setter(const Json&, LoadContext&)> compile;  // throws DataError
  std::function<Json(const Host&)> write;
  // Checked by the loader before the value is compiled (see TypeBuilder::Required).
  bool required = false;  // given and not null, nor any item of a list
  bool nonEmpty = false;  // a list of at least one item
  size_t count = 0;       // a list of exactly this many items (0: any number)
  bool layer = false;     // layer numbers, which data may give by name (see Registry::FindLayer)
  bool list = false;
  std::string expected;   // what one value (or list item) is, for messages
};

struct OpDesc {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const ArgValue&)> call;
};

struct TypeDesc {
  std::string name;
  std::type_index type = typeid(void);
  int order = 0;  // lower is created first within one activation batch
  uint16_t index = 0;  // place in the registry: dense, so per-type answers can sit in a table
  uint8_t hooks = 0;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldDesc<Component>> fields;
  std::vector<OpDesc> ops;
  std::vector<std::type_index> bases;  // registered base types, nearest first
  std::vector<std::type_index> needs;  // types a scene holding this one must also hold

  const FieldDesc<Component>* FindField(std::string_view n) const;
  const OpDesc* FindOp(std::string_view n) const;
  bool IsA(const TypeDesc& other) const;
  bool IsA(std::type_index t) const;
};

class Registry {
 public:
  using Builder = std::function<void(TypeDesc&)>;
  // The program's one table of types: descriptions never change once built, so every
  // Engine of a process shares it.
  static Registry& Global();
  // Descriptions are built on first lookup, so registration order does not matter.
  static bool Add(std::string name, std::type_index type, Builder builder);
  static const TypeDesc* Find(std::string_view name);

  // Physics layers by name: one table that code (through the library's constants) and data
  // (a name where a layer number goes) share; numbers stay accepted.
  bool AddLayerName(std::string name, int layer);
  static std::optional<int> FindLayer(std::string_view name);
  // The names, for messages: "Land (13), Props (14)".
  static std::string LayerNames();
  static const TypeDesc* Find(std::type_index type);
  static std::vector<const TypeDesc*> All();
};

const TypeDesc* FindTypeDesc(const std::type_info& type);

// Names of an enum's values 0..n-1 as written in data; declare with CW_ENUM_NAMES.
template <class E>
struct EnumNames {
  static constexpr bool defined = false;
};

}  // namespace cw

#define CW_ENUM_NAMES(E, ...)                                 \
  template <>                                                 \
  struct cw::EnumNames<E> {                                   \
    static constexpr bool defined = true;                     \
    static constexpr const char* names[] = {__VA_ARGS__};     \
  }

// Inside namespace cw; the library's list calls cwRegister_T (see CW_ADD_TYPE).
#define CW_REGISTER_COMPONENT(T) \
  void cwRegister_##T(::cw::Registry& registry) { ::cw::RegisterType<T>(registry, #T); }

// One line of a library's Register…Types list, inside namespace cw.
#define CW_ADD_TYPE(registry, T)                \
  do {                                          \
    void cwRegister_##T(::cw::Registry&);       \
    cwRegister_##T(registry);                   \
  } while (0)
