#include "engine/store/Store.h"

#include "engine/core/SafeFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>

namespace cw {

namespace {

constexpr const char* kFileName = "store.json";
// The safe writer's temporaries are "store.json.tmp-<pid>-<n>": runs sharing a directory never touch each other's.
constexpr const char* kTempMark = ".tmp";
// Bad content is quoted, never copied whole: a damaged save can hold megabytes of one value.
constexpr size_t kExcerptBytes = 40;

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// A short quoted excerpt of text, escaped the way the file writes strings.
std::string Excerpt(std::string_view text) {
  std::string_view cut = text.substr(0, kExcerptBytes);
  // Never end inside a UTF-8 sequence, or the quote would show a replacement character.
  while (!cut.empty() && cut.size() < text.size() && (static_cast<unsigned char>(text[cut.size()]) & 0xC0) == 0x80)
    cut.remove_suffix(1);
  std::string quoted =
      nlohmann::json(std::string(cut)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (cut.size() < text.size()) quoted += "... (" + std::to_string(text.size()) + " bytes)";
  return quoted;
}

std::string UtcTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

// Fails with ENOSYS where the system has no such rename (the browser's in-memory files).
int RenameNoReplace(const char* from, const char* to) {
#if defined(RENAME_NOREPLACE)
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
  (void)from;
  (void)to;
  errno = ENOSYS;
  return -1;
#endif
}

// Reads the flat object of integers straight from the parser's events. No tree is built, so no
// nesting depth can exhaust the stack: the first nested value ends the reading.
class FlatReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit FlatReader(std::map<std::string, int, std::less<>>& out) : out_(out) {}
  const std::string& problem() const { return problem_; }

  bool null() override { return Wrong("null", {}); }
  bool boolean(bool value) override { return Wrong("a boolean", value ? "true" : "false"); }
  bool number_integer(number_integer_t value) override {
    if (value < INT_MIN || value > INT_MAX) return OutOfRange(std::to_string(value));
    return Keep(static_cast<int>(value));
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (value > static_cast<number_unsigned_t>(INT_MAX)) return OutOfRange(std::to_string(value));
    return Keep(static_cast<int>(value));
  }
  bool number_float(number_float_t, const string_t& text) override {
    // Integers too large for 64 bits reach here as doubles.
    if (text.find_first_of(".eE") == std::string::npos) return OutOfRange(Excerpt(text));
    return Wrong("a number with a fraction or exponent", Excerpt(text));
  }
  bool string(string_t& value) override { return Wrong("a string", Excerpt(value)); }
  bool binary(binary_t&) override { return Wrong("binary", {}); }
  bool start_object(std::size_t) override {
    if (inObject_) return Wrong("an object", {});
    inObject_ = true;
    return true;
  }
  bool key(string_t& key) override {
    key_ = std::move(key);
    return true;
  }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return Wrong("an array", {}); }
  bool end_array() override { return true; }

  bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& e) override {
    std::string what = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag, keep the position and the expectation.
    if (const auto tagEnd = what.find("] "); what.starts_with("[json.exception") && tagEnd != std::string::npos)
      what.erase(0, tagEnd + 2);
    if (e.id == 406) {  // a number no double can hold, such as 1e400
      problem_ = Where() + " is " + Excerpt(token) + ", a number out of range";
      return false;
    }
    // The library quotes everything it read of the bad token, which may be the rest of the file.
    if (!token.empty())
      if (const auto at = what.find("'" + token + "'"); at != std::string::npos)
        what.replace(at, token.size() + 2, Excerpt(token));
    problem_ = "not valid JSON (" + what + ")";
    return false;
  }

 private:
  std::string Where() const { return inObject_ ? "value of key " + Excerpt(key_) : "top level"; }
  bool Wrong(const std::string& kind, const std::string& shown) {
    problem_ = Where() + " is " + kind + (shown.empty() ? "" : " (" + shown + ")") +
               (inObject_ ? ", expected an integer" : ", expected an object of integers");
    return false;
  }
  bool OutOfRange(const std::string& shown) {
    problem_ = Where() + " is " + shown + ", outside the int range";
    return false;
  }
  bool Keep(int value) {
    if (!inObject_) return Wrong("a number", std::to_string(value));
    out_[key_] = value;
    return true;
  }

  std::map<std::string, int, std::less<>>& out_;
  std::string key_;
  std::string problem_;
  bool inObject_ = false;
};

}  // namespace

Store::Store(std::filesystem::path dir, LogCallback log)
    : dir_(dir.empty() ? std::filesystem::path(".") : std::move(dir)), file_(dir_ / kFileName), log_(std::move(log)) {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) {
    Report("Store: cannot create directory " + dir_.string() + ": " + ec.message() +
           "; values are kept in memory until it can be written");
    writeFailureReported_ = true;
  }
  try {
    Load();
  } catch (const std::exception& e) {
    // Whatever went wrong, the file is not trusted and must not be written over.
    SetAside(std::string("cannot be loaded (") + e.what() + ")", std::nullopt);
  }
}

Store::~Store() { Flush(); }

int Store::GetInt(std::string_view key, int defaultValue) const {
  const auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

int Store::GetInt(std::string_view key, int defaultValue, int min, int max) {
  const auto within = [&](int v) { return v < min ? min : v > max ? max : v; };
  const auto it = values_.find(key);
  if (it == values_.end()) return within(defaultValue);
  const int sound = within(it->second);
  if (sound != it->second) {
    Report("Store: " + file_.string() + ": value of key " + Excerpt(key) + " is " + std::to_string(it->second) +
           ", outside " + std::to_string(min) + ".." + std::to_string(max) + "; read as " + std::to_string(sound));
    it->second = sound;
    dirty_ = true;
  }
  return sound;
}

void Store::SetInt(std::string_view key, int value) {
  const auto it = values_.find(key);
  if (it != values_.end()) {
    if (it->second == value) return;
    it->second = value;
  } else {
    values_.emplace(std::string(key), value);
  }
  dirty_ = true;
}

int Store::AddInt(std::string_view key, int delta, int min, int max) {
  const int before = GetInt(key, 0, min, max);
  int after = SaturatingAdd(before, delta);
  after = after < min ? min : after > max ? max : after;
  SetInt(key, after);
  return after;
}

bool Store::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Store::DeleteKey(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void Store::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

void Store::Flush() {
  if (!dirty_) return;
  std::string error;
  try {
    error = keeper_ ? keeper_(Text()) : Write();
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (error.empty()) {
    dirty_ = false;
    if (writeFailureReported_) Report("Store: " + file_.string() + " written again");
    writeFailureReported_ = false;
    return;
  }
  if (!writeFailureReported_) {
    Report("Store: cannot write " + file_.string() + ": " + error + "; values are kept in memory and retried");
    writeFailureReported_ = true;
  }
}

void Store::SetLog(LogCallback log) { log_ = std::move(log); }

void Store::SetKeeper(std::function<std::string(const std::string&)> keeper) { keeper_ = std::move(keeper); }

void Store::RemoveStaleTemporaries() {
  // A temporary is the remains of an interrupted write once its process is gone; the real file
  // is intact. Another live run's temporary is about to be renamed and is left alone.
  const std::string prefix = std::string(kFileName) + kTempMark;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    std::string_view rest = std::string_view(name).substr(prefix.size());
    bool stale = rest.empty();  // the single name earlier builds used
    if (rest.starts_with('-')) {
      rest.remove_prefix(1);
      long pid = 0;
      size_t digits = 0;
      while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && pid < 1L << 30)
        pid = pid * 10 + (rest[digits++] - '0');
      stale = pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    }
    if (stale) {
      std::error_code removeError;
      std::filesystem::remove(it->path(), removeError);
    }
  }
}

void Store::Load() {
  RemoveStaleTemporaries();

  // Non-blocking, so that a pipe put in the file's place cannot hang the start.
  const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return;  // a first start
    return SetAside("cannot be opened (" + ErrnoText(error) + ")", std::nullopt);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return SetAside("cannot be examined (" + ErrnoText(error) + ")", std::nullopt);
  }
  const FileIdentity identity{info.st_dev, info.st_ino};
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return SetAside("not a regular file", identity);
  }
  // Saves are a few hundred bytes: anything this large is damage, and is not read whole.
  constexpr off_t kMaxStoreBytes = off_t{16} << 20;
  if (info.st_size > kMaxStoreBytes) {
    ::close(fd);
    return SetAside("larger than " + std::to_string(kMaxStoreBytes) + " bytes", identity);
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      const int error = errno;
      ::close(fd);
      return SetAside("cannot be read (" + ErrnoText(error) + ")", identity);
    }
  }
  ::close(fd);

  // The parser would take a NUL for the end of the text and read what comes before as sound.
  if (const size_t nul = text.find('\0'); nul != std::string::npos)
    return SetAside("holds a NUL byte at offset " + std::to_string(nul), identity);
  std::map<std::string, int, std::less<>> loaded;
  FlatReader reader(loaded);
  if (!nlohmann::json::sax_parse(text, &reader)) {
    const std::string& problem = reader.problem();
    return SetAside(problem.empty() ? "not a flat object of integers" : problem, identity);
  }
  values_ = std::move(loaded);
}

void Store::SetAside(const std::string& reason, std::optional<FileIdentity> read) {
  values_.clear();
  std::string message = "Store: " + file_.string() + ": " + reason;
  struct stat now {};
  if (read && (::stat(file_.c_str(), &now) != 0 || now.st_dev != read->device || now.st_ino != read->inode)) {
    // Another run sharing the directory set it aside or replaced it after it was read here.
    Report(message + "; another run has already moved it or written a new one; starting with an empty store");
    return;
  }
  std::filesystem::path target;
  if (const std::string error = MoveAside(target); !error.empty()) {
    damagedInPlace_ = true;
    Report(message + "; it could not be moved aside (" + error +
           "), so nothing is written over it until it can be; starting with an empty store");
    return;
  }
  if (target.empty())
    message += "; it is gone already";
  else
    message += "; moved aside to " + target.string();
  Report(message + "; starting with an empty store");
}

std::string Store::MoveAside(std::filesystem::path& target) {
  const std::string base = file_.string() + ".damaged-" + UtcTimestamp();
  for (int n = 1; n < 1000; ++n) {
    target = n == 1 ? base : base + "-" + std::to_string(n);
    // No replacing: two runs setting files aside in the same second must not erase each other's copy.
    int result = RenameNoReplace(file_.c_str(), target.c_str());
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A filesystem without no-replace renames: look first, then rename.
      struct stat existing {};
      if (::lstat(target.c_str(), &existing) == 0) continue;
      result = ::rename(file_.c_str(), target.c_str());
    }
    if (result == 0) return {};
    if (errno == EEXIST) continue;
    if (errno == ENOENT) {
      target.clear();  // nothing left there to protect
      return {};
    }
    return ErrnoText(errno);
  }
  return "no free name next to it";
}

std::string Store::Write() {
  if (damagedInPlace_) {
    std::filesystem::path target;
    if (const std::string error = MoveAside(target); !error.empty())
      return "the damaged file there still cannot be moved aside (" + error + ")";
    damagedInPlace_ = false;
    if (!target.empty()) Report("Store: the damaged " + file_.string() + " was moved aside to " + target.string());
  }

  const std::string& text = Text();

  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) return "cannot create directory " + dir_.string() + " (" + ec.message() + ")";

  // Through the one safe writer: a store linked elsewhere is written where the link points.
  return SafeFile::Write(file_, text);
}

const std::string& Store::Text() {
  // Keys of plain printable characters are written here, as the JSON library writes them, so a
  // save in play takes nothing from the heap; any other key sends the whole text through it.
  const auto plain = [](const std::string& key) {
    return std::all_of(key.begin(), key.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
  };
  text_.clear();
  if (std::all_of(values_.begin(), values_.end(), [&](const auto& v) { return plain(v.first); })) {
    const char* before = "{\n  \"";
    char number[16];
    for (const auto& [key, value] : values_) {
      text_.append(before).append(key).append("\": ");
      text_.append(number, std::to_chars(number, number + sizeof number, value).ptr);
      before = ",\n  \"";
    }
    text_ += values_.empty() ? "{}\n" : "\n}\n";
    return text_;
  }
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : values_) doc[key] = value;
  // Invalid UTF-8 in a key is replaced rather than failing every write from then on.
  text_ = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  return text_;
}

void Store::Report(const std::string& message) const {
  // A faulty log callback must not take the game (or a destructor) down with it.
  try {
    if (log_)
      log_(message);
    else
      std::fprintf(stderr, "%s\n", message.c_str());
  } catch (...) {
  }
}

}  // namespace cw
