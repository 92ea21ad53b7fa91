#pragma once
// Diagnostic log. Lines go to stderr unless a sink is installed (tests capture them).
#include <functional>
#include <string>
#include <string_view>

namespace cw {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;
  static void Info(std::string_view message);
  static void Warn(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);
  // Returns the previous sink; an empty sink restores stderr.
  static Sink SetSink(Sink sink);
  static void SetQuiet(bool quiet);  // drops Info lines on stderr (the headless runner's stdout stays clean anyway)
};

}  // namespace cw
