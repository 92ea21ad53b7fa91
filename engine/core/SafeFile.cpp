#include "engine/core/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <system_error>

namespace cw {

namespace {

// Temporaries are "<name>.tmp-<pid>-<n>": writers sharing a folder never touch each other's.
constexpr std::string_view kTempMark = ".tmp-";
constexpr int kMaxLinks = 40;

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

std::string SafeFile::Read(const std::filesystem::path& path, std::string& out, size_t maxBytes) {
  out.clear();
  // Non-blocking, so that opening a pipe without a writer returns at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return ErrnoText(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return ErrnoText(error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return S_ISDIR(info.st_mode) ? "a folder, expected a regular file" : "not a regular file";
  }
  const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
  if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes) {
    ::close(fd);
    return tooLarge;
  }
  out.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      // The file may grow while it is read.
      if (out.size() + static_cast<size_t>(n) > maxBytes) {
        ::close(fd);
        out.clear();
        return tooLarge;
      }
      out.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      const int error = errno;
      ::close(fd);
      out.clear();
      return ErrnoText(error);
    }
  }
  ::close(fd);
  return {};
}

std::filesystem::path SafeFile::WriteTarget(const std::filesystem::path& path) {
  std::filesystem::path p = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(p, ec))) return p;
    const std::filesystem::path link = std::filesystem::read_symlink(p, ec);
    if (ec) return p;
    p = link.is_absolute() ? link : p.parent_path() / link;
  }
  return p;
}

bool SafeFile::IsTemporaryOf(std::string_view name, std::string_view base, long* pid) {
  if (!name.starts_with(base)) return false;
  name.remove_prefix(base.size());
  if (!name.starts_with(kTempMark)) return false;
  name.remove_prefix(kTempMark.size());
  long value = 0;
  size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9' && value < 1L << 30)
    value = value * 10 + (name[digits++] - '0');
  if (pid) *pid = value;
  return digits > 0;
}

std::string SafeFile::Write(const std::filesystem::path& path, std::string_view bytes) {
  // The names are put together in room kept from write to write: a save in play takes nothing
  // from the heap. Only a path that is a link has its target worked out anew.
  thread_local std::string folder, temp;
  struct stat info {};
  std::filesystem::path linked;
  const bool isLink = ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
  if (isLink) linked = WriteTarget(path);
  const std::string& target = isLink ? linked.native() : path.native();
  if (::stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return target + " is not a regular file; it is left as it is";
  } else if (errno != ENOENT) {
    return "cannot examine " + target + " (" + ErrnoText(errno) + ")";
  }

  static std::atomic<unsigned> counter{0};
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos) folder.assign(".");
  else folder.assign(target, 0, slash == 0 ? 1 : slash);
  const std::string_view name = slash == std::string::npos ? std::string_view(target) : std::string_view(target).substr(slash + 1);
  char number[24];
  const auto digits = [&](unsigned long long v) {
    return std::string_view(number, static_cast<size_t>(std::to_chars(number, number + sizeof number, v).ptr - number));
  };
  int fd = -1;
  // A name is taken only by a dead process whose pid came round again, or by a planted entry.
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp.assign(folder);
    if (temp.back() != '/') temp += '/';
    temp.append(name).append(kTempMark).append(digits(static_cast<unsigned long long>(::getpid()))).append("-");
    temp.append(digits(counter++));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return "cannot create " + temp + " (" + ErrnoText(errno) + ")";

  const char* step = nullptr;
  if (!WriteAll(fd, bytes))
    step = "write";
  else if (::fsync(fd) != 0 && errno != EINVAL)  // EINVAL: a file system that cannot sync
    step = "sync";
  int error = errno;
  if (::close(fd) != 0 && !step) {
    step = "close";
    error = errno;
  }
  if (!step && ::rename(temp.c_str(), target.c_str()) != 0) {
    step = "rename";
    error = errno;
  }
  if (step) {
    ::unlink(temp.c_str());
    return std::string(step) + " of " + temp + " failed (" + ErrnoText(error) + ")";
  }

  // The rename lasts only once the folder's entry is on disk.
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return {};  // the file is in place; only its durability is unconfirmed
  const bool synced = ::fsync(dirFd) == 0 || errno == EINVAL;
  error = errno;
  ::close(dirFd);
  if (!synced) return "sync of folder " + folder + " failed (" + ErrnoText(error) + ")";
  return {};
}

}  // namespace cw
