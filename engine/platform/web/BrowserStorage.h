#pragma once
// The browser's local storage, for what must outlive the page: items written whole (one write is
// atomic, so a reload or a closed tab finds the last complete one) and bounded logs of lines,
// oldest lines dropped first. All names live under one prefix of the page's origin.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cw {

class BrowserStorage {
 public:
  // Lines a log keeps; older ones are dropped.
  static constexpr size_t kLogLines = 500;

  // Null when the item is absent or the storage cannot be read (private browsing, a policy).
  static std::optional<std::string> Get(std::string_view name);
  // False when the storage refused it (full, or switched off).
  static bool Set(std::string_view name, std::string_view value);
  static void Remove(std::string_view name);
  // Appends a line to the log `name`; false when the storage refused it.
  static bool AppendLine(std::string_view name, std::string_view line);
};

}  // namespace cw
