#pragma once
// Runs another copy of this executable with its own arguments (no shell in between) and keeps
// what it writes to its standard output; its standard error goes to ours.
#include <string>
#include <vector>

namespace cw {

class ChildProcess {
 public:
  // The running executable's own file, else `argv0`.
  static std::string SelfPath(const char* argv0);
  // Runs `exe` with `args` and waits for it; false with `error` when it could not be started or
  // did not exit by itself. `status` is its exit status.
  static bool Run(const std::string& exe, const std::vector<std::string>& args, std::string& output, int& status,
                  std::string& error);
};

}  // namespace cw
