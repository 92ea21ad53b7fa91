/*
 * Finds the engine's RunStats module, adding one first if there is none.
 */
#include "app/RunStats.h"

#include <memory>

namespace cw {

RunStats& RunStats::Of(Engine& engine) {
  if (RunStats* s = engine.GetModule<RunStats>()) return *s;
  engine.AddModule(std::make_unique<RunStats>());
  return *engine.GetModule<RunStats>();
}

}  // namespace cw
