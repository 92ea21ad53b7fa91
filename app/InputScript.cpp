#include "app/InputScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>
#include <limits>

#include "engine/data/DataError.h"
#include "engine/data/DataFile.h"
#include "engine/data/LoadContext.h"
#include "engine/platform/PlatformOptions.h"

namespace cw {

namespace {

// Opened without blocking so a FIFO or device is refused instead of waited on.
bool ReadRegularFile(const std::string& path, std::string& text, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = path + ": cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = path + (S_ISDIR(st.st_mode) ? ": is a folder, not an input script" : ": is not a regular file");
    return false;
  }
  const std::string tooLarge =
      path + ": larger than the " + std::to_string(kMaxInputScriptBytes >> 20) + " MB an input script may have";
  if (static_cast<unsigned long long>(st.st_size) > kMaxInputScriptBytes) {
    error = tooLarge;
    return false;
  }
  // The size may change under us: read at most one byte past the cap.
  text.resize(kMaxInputScriptBytes + 1);
  size_t have = 0;
  while (have < text.size()) {
    const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = path + ": cannot be read (" + std::strerror(errno) + ")";
      return false;
    }
    have += static_cast<size_t>(n);
  }
  if (have > kMaxInputScriptBytes) {
    error = tooLarge;
    return false;
  }
  text.resize(have);
  return true;
}

double Number(const Json& j, double lo, double hi, LoadContext& c, const std::string& what) {
  if (!j.is_number()) c.Expected(what, j);
  const double v = j.get<double>();
  if (!std::isfinite(v) || v < lo || v > hi) c.Expected(what, j);
  return v;
}

// [x, y], each from lo to hi.
Vec2 Pair(const Json& j, int lo, int hi, LoadContext& c, const std::string& what) {
  if (!j.is_array() || j.size() != 2) c.Expected(what, j);
  const std::string each = "a number from " + std::to_string(lo) + " to " + std::to_string(hi);
  Vec2 v;
  for (int k = 0; k < 2; ++k) {
    auto s = c.At(static_cast<size_t>(k));
    v[k] = static_cast<float>(Number(j[static_cast<size_t>(k)], lo, hi, c, each));
  }
  return v;
}

bool Flag(const Json& j, LoadContext& c) {
  if (!j.is_boolean()) c.Expected("true or false", j);
  return j.get<bool>();
}

ScriptEvent ParseEvent(const Json& e, LoadContext& c) {
  c.CheckKeys(e, {"t", "joystick", "press", "release", "at", "key"}, "an input event");
  ScriptEvent ev;
  if (!e.contains("t")) c.Fail("an input event needs \"t\", its time in seconds");
  {
    auto s = c.At("t");
    ev.t = Number(e["t"], 0, std::numeric_limits<double>::max(), c, "a time in seconds of 0 or more");
  }
  if (e.contains("joystick")) {
    auto s = c.At("joystick");
    ev.joystick = Pair(e["joystick"], -1, 1, c, "a deflection [x, y]");
  }
  if (e.contains("at")) {
    auto s = c.At("at");
    ev.at = Pair(e["at"], 0, kMaxWindowSide, c, "window pixels [x, y]");
  }
  if (e.contains("press")) {
    auto s = c.At("press");
    ev.press = Flag(e["press"], c);
  }
  if (e.contains("release")) {
    auto s = c.At("release");
    ev.release = Flag(e["release"], c);
  }
  if (e.contains("key")) {
    auto s = c.At("key");
    if (!e["key"].is_string()) c.Expected("a key name", e["key"]);
    const std::string name = e["key"].get<std::string>();
    ev.key = KeyFromName(name);
    if (!ev.key) c.Fail("unknown key \"" + name + "\"");
  }
  if (!e.contains("joystick") && !e.contains("press") && !e.contains("release") && !e.contains("key"))
    c.Fail("an input event needs one of \"joystick\", \"press\", \"release\", \"key\"");
  return ev;
}

}  // namespace

bool LoadInputScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error) {
  std::string text;
  if (!ReadRegularFile(path, text, error)) return false;
  std::vector<ScriptEvent> events;
  try {
    DataFile file(path, std::move(text));
    LoadContext c(file, nullptr);
    const Json& root = file.root();
    if (!root.is_array()) c.Expected("an array of timed input events", root);
    for (size_t i = 0; i < root.size(); ++i) {
      auto s = c.At(i);
      ScriptEvent ev = ParseEvent(root[i], c);
      if (!events.empty() && ev.t < events.back().t) {
        auto st = c.At("t");
        c.Fail("events must be in order of time");
      }
      events.push_back(ev);
    }
  } catch (const DataError& e) {
    error = e.what();
    return false;
  }
  out = std::move(events);
  return true;
}

}  // namespace cw
