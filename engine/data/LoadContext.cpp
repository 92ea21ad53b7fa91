#include "engine/data/LoadContext.h"

#include "engine/data/DataError.h"

namespace cw {

int ObjectTable::Resolve(std::string_view key) const {
  for (size_t i = 0; i < nodes.size(); ++i)
    if (!nodes[i].id.empty() && nodes[i].id == key) return static_cast<int>(i);
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].path == key) return static_cast<int>(i);
  return -1;
}

void LoadContext::Fail(std::string_view message) const {
  throw DataError(file_.Where(pointer_) + ": " + std::string(message));
}

void LoadContext::Expected(std::string_view what, const Json& got) const {
  Fail("expected " + std::string(what) + ", got " + DescribeJson(got));
}

}  // namespace cw
