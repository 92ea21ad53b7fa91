#pragma once
// Persistent integer key-value store kept in <dir>/store.json.
// Values live in memory; Flush() writes them atomically when something changed, so the frame
// loop can call it every frame. Problems with the file are reported through the log callback and
// never thrown: a damaged file is set aside and the store starts empty, a failed write is retried.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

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
  void SetInt(std::string_view key, int value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Writes the values if they changed since the last successful write.
  void Flush();

  void SetLog(LogCallback log);
  const std::filesystem::path& FilePath() const { return file_; }
  bool HasUnsavedChanges() const { return dirty_; }

 private:
  void Load();
  std::string Write();  // returns the reason of a failure, empty on success
  void SetAside(const std::string& reason);
  void Report(const std::string& message) const;

  std::filesystem::path dir_;
  std::filesystem::path file_;
  std::map<std::string, int, std::less<>> values_;
  LogCallback log_;
  bool dirty_ = false;
  // A failing disk would otherwise repeat the same report every frame.
  bool writeFailureReported_ = false;
};

}  // namespace cw
