#include "engine/store/LineLog.h"

#include <system_error>

#include "engine/core/SafeFile.h"

namespace cw {

namespace {
// A log past this size is set aside (as <name>.old, replacing the previous one) and started again,
// so rewriting it whole for each line stays cheap.
constexpr size_t kMaxLogBytes = size_t{4} << 20;

LineLog::Keeper& CurrentKeeper() {
  static LineLog::Keeper keeper;
  return keeper;
}
}  // namespace

bool LineLog::Append(const std::filesystem::path& dir, std::string_view name, std::string_view line) {
  if (const Keeper& keeper = CurrentKeeper()) return keeper(name, line);
  const std::filesystem::path file = SafeFile::WriteTarget(dir / name);
  std::string text;
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
    const std::string error = SafeFile::Read(file, text, kMaxLogBytes);
    if (!error.empty()) {
      std::filesystem::path old = file;
      old += ".old";
      // Only a regular file that grew too large is set aside; anything else is left alone.
      if (!std::filesystem::is_regular_file(file, ec)) return false;
      std::filesystem::rename(file, old, ec);
      if (ec) return false;
      text.clear();
    }
  }
  text.append(line);
  text.push_back('\n');
  return SafeFile::Write(file, text).empty();
}

void LineLog::SetKeeper(Keeper keeper) { CurrentKeeper() = std::move(keeper); }

}  // namespace cw
