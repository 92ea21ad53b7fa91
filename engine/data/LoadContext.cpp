/*
 * Looks up reference keys and turns faults in a data file into DataErrors that carry their place.
 * That place comes from the pointer the open At scopes have built up, unless FailAt is given
 * another.
 */
#include "engine/data/LoadContext.h"

#include "engine/data/DataError.h"

namespace cw {

int ObjectTable::Resolve(std::string_view key) const {
  // Ids are searched through all nodes before paths, so an id wins over an equal path on an
  // earlier node. Among equal paths the first node wins.
  for (size_t i = 0; i < nodes.size(); ++i)
    if (!nodes[i].id.empty() && nodes[i].id == key) return static_cast<int>(i);
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].path == key) return static_cast<int>(i);
  return -1;
}

void LoadContext::Fail(std::string_view message) const {
  throw DataError(file_.Where(pointer_) + ": " + std::string(message));
}

void LoadContext::FailAt(const std::vector<std::string>& pointer, std::string_view message) const {
  throw DataError(file_.Where(pointer) + ": " + std::string(message));
}

void LoadContext::Expected(std::string_view what, const Json& got) const {
  Fail("expected " + std::string(what) + ", got " + DescribeJson(got));
}

void LoadContext::CheckKeys(const Json& j, std::initializer_list<std::string_view> keys, std::string_view what) {
  if (!j.is_object()) Expected("an object (" + std::string(what) + ")", j);
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (auto k : keys) known |= it.key() == k;
    if (known) continue;
    std::string list;
    for (auto k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
    // Extends the pointer so the error lands on the unknown key, not on the object around it.
    auto s = At(it.key());
    Fail("unknown key \"" + it.key() + "\" of " + std::string(what) + " (keys: " + list + ")");
  }
}

}  // namespace cw
