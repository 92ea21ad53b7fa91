#pragma once
// Persistent integer key-value store kept in <dir>/store.json (a flat JSON object of integers).
// Values live in memory; Flush() writes them atomically when something changed, so the frame
// loop can call it every frame. Problems with the file are reported through the log callback and
// never thrown: a file that cannot be read for any reason is set aside as
// store.json.damaged-<time> before anything could overwrite it and the store starts empty; a
// failed write is retried. Several processes may share one directory: the last write wins.
#include <climits>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "engine/core/Math.h"

namespace cw {

class Store {
 public:
  using LogCallback = std::function<void(std::string_view)>;

  // An empty callback logs to stderr.
  explicit Store(std::filesystem::path dir, LogCallback log = {});
  ~Store();  // flushes
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0) const;
  // The value of key within [min, max] (min <= max). A stored value outside is unsound (an old
  // build's wrapped counter, a hand edit): it is read and stored back as the nearest bound and
  // reported once. A missing key gives defaultValue, also brought within the bounds.
  int GetInt(std::string_view key, int defaultValue, int min, int max);
  void SetInt(std::string_view key, int value);
  // Adds delta to the value read as GetInt(key, 0, min, max), stopping at the bounds; returns
  // and stores the result.
  int AddInt(std::string_view key, int delta, int min = INT_MIN, int max = INT_MAX);
  bool HasKey(std::string_view key) const;
  // Every value, by key.
  const std::map<std::string, int, std::less<>>& values() const { return values_; }
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Writes the values if they changed since the last successful write.
  void Flush();

  void SetLog(LogCallback log);
  // Where the text goes instead of the file: the browser keeps its saves in its own storage, and
  // its file system lives in memory. Returns the reason of a failure (retried), empty on success.
  void SetKeeper(std::function<std::string(const std::string&)> keeper);
  const std::filesystem::path& FilePath() const { return file_; }
  bool HasUnsavedChanges() const { return dirty_; }

 private:
  // Which file was read, so that setting it aside never moves one another run wrote since.
  struct FileIdentity {
    dev_t device;
    ino_t inode;
  };

  void Load();
  void RemoveStaleTemporaries();
  std::string Write();  // returns the reason of a failure, empty on success
  // The file's text, in room kept from save to save (valid until the next call).
  const std::string& Text();
  void SetAside(const std::string& reason, std::optional<FileIdentity> read);
  // Moves the damaged file to a fresh name; returns the reason of a failure, empty on success.
  std::string MoveAside(std::filesystem::path& target);
  void Report(const std::string& message) const;

  std::filesystem::path dir_;
  std::filesystem::path file_;
  std::map<std::string, int, std::less<>> values_;
  std::string text_;
  LogCallback log_;
  std::function<std::string(const std::string&)> keeper_;
  bool dirty_ = false;
  // A damaged file that could not be moved aside is never written over; writes wait for it.
  bool damagedInPlace_ = false;
  // A failing disk would otherwise repeat the same report every frame.
  bool writeFailureReported_ = false;
};

}  // namespace cw
