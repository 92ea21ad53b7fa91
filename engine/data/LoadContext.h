#pragma once
// What compiling a data file needs: the file, where in it we are, and the objects
// of the file that references may name.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/DataFile.h"

namespace cw {

class GameObject;
struct TypeDesc;

struct ObjectTable {
  struct Node {
    std::string id;    // the optional "id" of the object
    std::string path;  // names from the file's root object(s): "Vehicle/Wheel1"
    std::vector<const TypeDesc*> types;
  };
  std::vector<Node> nodes;
  // An id, else a path; -1 when nothing matches.
  int Resolve(std::string_view key) const;
};

class LoadContext {
 public:
  LoadContext(const DataFile& file, const ObjectTable* objects) : file_(file), objects_(objects) {}

  const DataFile& file() const { return file_; }
  const ObjectTable* objects() const { return objects_; }
  const std::vector<std::string>& pointer() const { return pointer_; }

  // Throws DataError: "<file>:<line>:<col>: at <pointer>: <message>".
  [[noreturn]] void Fail(std::string_view message) const;
  [[noreturn]] void Expected(std::string_view what, const Json& got) const;
  // As Fail, at another place of the file.
  [[noreturn]] void FailAt(const std::vector<std::string>& pointer, std::string_view message) const;
  // `j` must be an object with no keys but `keys`; `what` names it in the message.
  void CheckKeys(const Json& j, std::initializer_list<std::string_view> keys, std::string_view what);

  class Scope {
   public:
    explicit Scope(LoadContext& c) : c_(c) {}
    ~Scope() { c_.pointer_.pop_back(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    LoadContext& c_;
  };
  [[nodiscard]] Scope At(std::string key) {
    pointer_.push_back(std::move(key));
    return Scope(*this);
  }
  [[nodiscard]] Scope At(size_t index) { return At(std::to_string(index)); }

 private:
  const DataFile& file_;
  const ObjectTable* objects_;
  std::vector<std::string> pointer_;
};

// The objects made by one instancing, in the order of the compiled file's nodes.
struct InstanceContext {
  std::vector<GameObject*> objects;
};

}  // namespace cw
