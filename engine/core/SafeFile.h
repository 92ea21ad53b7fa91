#pragma once
// The one way the game reads and writes its files. Reads take only regular files of a bounded
// size, so a pipe, a device or a huge file is an error rather than a hang or an exhausted memory.
// Writes never touch the target until the new content is safely on disk: an exclusive temporary
// beside it (never through a link planted at that name) is written, synced and renamed over it.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace cw {

class SafeFile {
 public:
  static constexpr size_t kDefaultMaxBytes = size_t{64} << 20;

  // Reads the whole regular file at path into out. Returns the reason of a failure ("not a
  // regular file", "larger than N bytes", the system's error), empty on success.
  static std::string Read(const std::filesystem::path& path, std::string& out, size_t maxBytes = kDefaultMaxBytes);

  // Replaces the file at path with bytes. A symbolic link at path is followed, so the file it
  // points at is replaced and the link stays; a target that exists but is not a regular file
  // is refused. Returns the reason of a failure, empty on success; on failure the old content
  // is left as it was.
  static std::string Write(const std::filesystem::path& path, std::string_view bytes);

  // The file a write to path replaces: path with its symbolic links followed (a dangling link
  // gives the path it names).
  static std::filesystem::path WriteTarget(const std::filesystem::path& path);

  // Whether name is a temporary of this writer for the file named base, and the pid it holds.
  static bool IsTemporaryOf(std::string_view name, std::string_view base, long* pid);
};

}  // namespace cw
