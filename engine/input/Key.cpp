/*
 * Turns keys into names and back through one table indexed by the key's numeric value.
 */
#include "engine/input/Key.h"

#include <array>

namespace cw {

namespace {
// Entries must stay in the order of the Key enum, since position is the only link between them.
constexpr std::array<std::string_view, static_cast<size_t>(Key::Count)> kNames = {
    "Unknown",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Space", "Return", "Escape", "Backspace", "Tab", "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
}  // namespace

std::string_view KeyName(Key key) {
  const auto i = static_cast<size_t>(key);
  // Out-of-range values fall back to "Unknown".
  return i < kNames.size() ? kNames[i] : kNames[0];
}

std::optional<Key> KeyFromName(std::string_view name) {
  // Starts at 1, so the text "Unknown" gives nullopt.
  for (size_t i = 1; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<Key>(i);
  }
  return std::nullopt;
}

}  // namespace cw
