/*
 * Append reopens the file for each line, unless a process-wide keeper takes the line first.
 */
#include "engine/store/LineLog.h"

#include <fstream>

namespace cw {

namespace {
LineLog::Keeper& CurrentKeeper() {
  static LineLog::Keeper keeper;
  return keeper;
}
}  // namespace

bool LineLog::Append(const std::filesystem::path& dir, std::string_view name, std::string_view line) {
  if (const Keeper& keeper = CurrentKeeper()) return keeper(name, line);
  std::ofstream out(dir / name, std::ios::app);
  out << line << '\n';
  // Flushing first lets a failed write show in the stream state returned.
  out.flush();
  return static_cast<bool>(out);
}

void LineLog::SetKeeper(Keeper keeper) { CurrentKeeper() = std::move(keeper); }

}  // namespace cw
