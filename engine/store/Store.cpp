#include "engine/store/Store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

namespace cw {

namespace {

constexpr const char* kFileName = "store.json";

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// Keys are arbitrary text, so quote them the way the file does.
std::string QuoteKey(const std::string& key) {
  return nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string UtcTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

bool WriteAll(int fd, const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

// Returns why the object cannot be a store, or an empty string.
std::string Validate(const nlohmann::json& doc, std::map<std::string, int, std::less<>>& out) {
  if (!doc.is_object()) return std::string("top level is a JSON ") + doc.type_name() + ", expected an object of integers";
  for (const auto& [key, value] : doc.items()) {
    const std::string where = "value of key " + QuoteKey(key);
    if (value.is_number_unsigned()) {
      const auto v = value.get<uint64_t>();
      if (v > static_cast<uint64_t>(INT_MAX)) return where + " is " + value.dump() + ", outside the int range";
      out[key] = static_cast<int>(v);
    } else if (value.is_number_integer()) {
      const auto v = value.get<int64_t>();
      if (v < INT_MIN || v > INT_MAX) return where + " is " + value.dump() + ", outside the int range";
      out[key] = static_cast<int>(v);
    } else {
      return where + " is a " + value.type_name() + " (" + value.dump() + "), expected an integer";
    }
  }
  return {};
}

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
    values_.clear();
    Report("Store: cannot load " + file_.string() + ": " + e.what() + "; starting with an empty store");
  }
}

Store::~Store() { Flush(); }

int Store::GetInt(std::string_view key, int defaultValue) const {
  const auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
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
    error = Write();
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

void Store::Load() {
  std::error_code ec;
  // A temporary file can only be the remains of an interrupted write; the real file is intact.
  std::filesystem::remove(file_.string() + ".tmp", ec);

  const auto status = std::filesystem::status(file_, ec);
  if (status.type() == std::filesystem::file_type::not_found) return;
  if (ec) return SetAside("cannot be examined (" + ec.message() + ")");
  if (status.type() != std::filesystem::file_type::regular) return SetAside("not a regular file");

  std::ifstream in(file_, std::ios::binary);
  if (!in) return SetAside("cannot be opened (" + ErrnoText(errno) + ")");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return SetAside("cannot be read (" + ErrnoText(errno) + ")");

  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // Drop the library's "[json.exception.parse_error.101] " tag, keep the position and the expectation.
    std::string what = e.what();
    if (const auto tagEnd = what.find("] "); what.starts_with("[json.exception") && tagEnd != std::string::npos)
      what.erase(0, tagEnd + 2);
    return SetAside("not valid JSON (" + what + ")");
  }
  std::map<std::string, int, std::less<>> loaded;
  if (const std::string problem = Validate(doc, loaded); !problem.empty()) return SetAside(problem);
  values_ = std::move(loaded);
}

void Store::SetAside(const std::string& reason) {
  values_.clear();
  const std::string base = file_.string() + ".damaged-" + UtcTimestamp();
  std::filesystem::path target = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::symlink_status(target, ec).type() != std::filesystem::file_type::not_found; ++n)
    target = base + "-" + std::to_string(n);

  std::string message = "Store: " + file_.string() + ": " + reason;
  std::filesystem::rename(file_, target, ec);
  if (ec)
    message += "; it could not be moved aside (" + ec.message() + ")";
  else
    message += "; moved aside to " + target.string();
  Report(message + "; starting with an empty store");
}

std::string Store::Write() {
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : values_) doc[key] = value;
  // Invalid UTF-8 in a key is replaced rather than failing every write from then on.
  const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) return "cannot create directory " + dir_.string() + " (" + ec.message() + ")";

  const std::string temp = file_.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot create " + temp + " (" + ErrnoText(errno) + ")";
  const char* step = nullptr;
  if (!WriteAll(fd, text))
    step = "write";
  else if (::fsync(fd) != 0)
    step = "fsync";
  int error = errno;
  if (::close(fd) != 0 && !step) {
    step = "close";
    error = errno;
  }
  if (!step && ::rename(temp.c_str(), file_.c_str()) != 0) {
    step = "rename";
    error = errno;
  }
  if (step) {
    ::unlink(temp.c_str());
    return std::string(step) + " of " + temp + " failed (" + ErrnoText(error) + ")";
  }

  // The rename is durable only once the directory entry is on disk.
  const int dirFd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return "cannot open directory " + dir_.string() + " to sync it (" + ErrnoText(errno) + ")";
  const bool synced = ::fsync(dirFd) == 0 || errno == EINVAL;  // EINVAL: the filesystem cannot sync directories
  error = errno;
  ::close(dirFd);
  if (!synced) return "fsync of directory " + dir_.string() + " failed (" + ErrnoText(error) + ")";
  return {};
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
