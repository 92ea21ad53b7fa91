/*
 * Hands each line to the installed sink, or to stderr with a level tag when there is none; quiet
 * mode drops Info lines only on the stderr path.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace cw {

namespace {
Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}
bool quietInfo = false;
}  // namespace

void Log::Info(std::string_view m) { Write(LogLevel::Info, m); }
void Log::Warn(std::string_view m) { Write(LogLevel::Warning, m); }
void Log::Error(std::string_view m) { Write(LogLevel::Error, m); }

void Log::Write(LogLevel level, std::string_view m) {
  if (auto& sink = CurrentSink()) {
    sink(level, m);
    return;
  }
  if (level == LogLevel::Info && quietInfo) return;
  const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
  // The precision bounds the read, as a string_view need not end in a null character.
  std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(m.size()), m.data());
}

Log::Sink Log::SetSink(Sink sink) {
  Sink old = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return old;
}

void Log::SetQuiet(bool quiet) { quietInfo = quiet; }

}  // namespace cw
