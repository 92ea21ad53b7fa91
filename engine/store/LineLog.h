#pragma once
// Append-only logs of text lines beside the saves (the analytics reports). Natively each log is a
// file in the data folder that grows; a platform may keep the lines itself instead (the browser
// keeps the latest few hundred in its storage).
#include <filesystem>
#include <functional>
#include <string_view>

namespace cw {

class LineLog {
 public:
  // Takes a line for the log `name`; false when it could not be kept.
  using Keeper = std::function<bool(std::string_view name, std::string_view line)>;

  // Appends `line` and a newline to `dir`/`name`, or hands it to the keeper when one is set.
  // False when the line could not be kept.
  static bool Append(const std::filesystem::path& dir, std::string_view name, std::string_view line);
  // An empty keeper restores the files.
  static void SetKeeper(Keeper keeper);
};

}  // namespace cw
