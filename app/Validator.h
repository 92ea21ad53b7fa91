#pragma once
// --validate: every level of the catalogue (or entries --levels-from A to --levels-to B)
// played headless twice from fresh saves, by the autopilot and idle, and a table of what
// happened, one row per level.
#include <string>

#include "app/Options.h"

namespace cw {

// Prints the table; returns the exit status: 0 when the autopilot won every level and idling
// lost every one, 1 (naming those levels) otherwise, 2 for a range outside the catalogue.
// `maxFrames` caps each run (0: ten minutes of game time each).
int RunValidator(const AppOptions& options, int maxFrames, const char* argv0);

}  // namespace cw
