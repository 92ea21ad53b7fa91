#include "engine/scene/Dispatch.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace cw {

void ReportFailure(const Component* component, std::string_view operation, std::string_view what) noexcept {
  try {
    std::string where = component ? std::string(component->typeName()) + " on '" + component->gameObject().name() + "'"
                                  : std::string("(no component)");
    Log::Error(where + ", " + std::string(operation) + ": " + std::string(what));
  } catch (...) {  // logging must never turn a handled failure into a crash
  }
}

}  // namespace cw
