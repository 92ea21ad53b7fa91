/*
 * Reads input scripts from JSON and writes them back in the same format. Loading goes from a
 * size-capped file read through DataFile to the parsers, which check each value while a
 * LoadContext tracks the place in the document; a DataError from there becomes the error text. Two
 * forms are accepted: a bare array of events, or an object that adds the state a recording started
 * from. The writer picks between the same two forms by whether the script has a recorded start.
 */
#include "app/InputScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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
  // Closes the descriptor on each of the returns below, early or not.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = path + ": cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  // Opening a folder read-only succeeds, so it has to be turned away here by its mode.
  if (!S_ISREG(st.st_mode)) {
    error = path + (S_ISDIR(st.st_mode) ? ": is a folder, not an input script" : ": is not a regular file");
    return false;
  }
  const std::string tooLarge =
      path + ": larger than the " + std::to_string(kMaxInputScriptBytes >> 20) + " MB an input script may have";
  // Refuses an oversized file before the buffer is allocated; the check after the loop catches one
  // that grew in the meantime.
  if (static_cast<unsigned long long>(st.st_size) > kMaxInputScriptBytes) {
    error = tooLarge;
    return false;
  }
  // The size may change under us: read at most one byte past the cap.
  text.resize(kMaxInputScriptBytes + 1);
  size_t have = 0;
  // A read may return fewer bytes than asked for, so this goes on until end of file or a full
  // buffer. A full buffer means the extra byte past the cap was used, hence too large.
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

// Both bounds are inclusive. The finite test is needed besides them, because a NaN compares false
// with either bound and would pass. The code after a failed check relies on Expected leaving by
// exception, as the conversions here and in the other parsers assume the right JSON type.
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
    // Held in a local for the length of the step, so that an error in the second number is
    // reported at index 1, not at the pair.
    auto s = c.At(static_cast<size_t>(k));
    v[k] = static_cast<float>(Number(j[static_cast<size_t>(k)], lo, hi, c, each));
  }
  return v;
}

bool Flag(const Json& j, LoadContext& c) {
  if (!j.is_boolean()) c.Expected("true or false", j);
  return j.get<bool>();
}

std::optional<Key> KeyNamed(const Json& j, LoadContext& c) {
  if (!j.is_string()) c.Expected("a key name", j);
  const std::string name = j.get<std::string>();
  std::optional<Key> k = KeyFromName(name);
  if (!k) c.Fail("unknown key \"" + name + "\"");
  return k;
}

ScriptEvent ParseEvent(const Json& e, LoadContext& c) {
  c.CheckKeys(e, {"t", "joystick", "press", "release", "move", "at", "key", "keyDown", "keyUp", "screen"},
              "an input event");
  ScriptEvent ev;
  if (!e.contains("t")) c.Fail("an input event needs \"t\", its time in seconds");
  {
    auto s = c.At("t");
    ev.t = Number(e["t"], 0, std::numeric_limits<double>::max(), c, "a time in seconds of 0 or more");
  }
  // Each field is read under its own name, so that an error points at it.
  auto field = [&](const char* name, auto read) {
    if (!e.contains(name)) return;
    auto s = c.At(name);
    read(e[name]);
  };
  field("joystick", [&](const Json& j) { ev.joystick = Pair(j, -1, 1, c, "a deflection [x, y]"); });
  // Has to be read before "move", whose check looks at ev.at; the order of keys in the file does
  // not matter.
  field("at", [&](const Json& j) { ev.at = Pair(j, 0, kMaxWindowSide, c, "window pixels [x, y]"); });
  field("press", [&](const Json& j) { ev.press = Flag(j, c); });
  field("release", [&](const Json& j) { ev.release = Flag(j, c); });
  field("move", [&](const Json& j) {
    ev.move = Flag(j, c);
    if (ev.move && !ev.at) c.Fail("a move needs \"at\", the window pixels it goes to");
  });
  field("key", [&](const Json& j) { ev.key = KeyNamed(j, c); });
  field("keyDown", [&](const Json& j) { ev.keyDown = KeyNamed(j, c); });
  field("keyUp", [&](const Json& j) { ev.keyUp = KeyNamed(j, c); });
  field("screen", [&](const Json& j) {
    const Vec2 size = Pair(j, 1, kMaxWindowSide, c, "a window size [width, height]");
    if (size.x != std::floor(size.x) || size.y != std::floor(size.y)) c.Expected("a window size in whole pixels", j);
    ev.screen = size;
  });
  // Tests for presence, not value: "press": false is enough to pass, while "t" with only "at" is
  // refused because it names a place but nothing to do there.
  if (!e.contains("joystick") && !e.contains("press") && !e.contains("release") && !e.contains("move") &&
      !e.contains("key") && !e.contains("keyDown") && !e.contains("keyUp") && !e.contains("screen"))
    c.Fail("an input event needs one of \"joystick\", \"press\", \"release\", \"move\", \"key\", \"keyDown\", "
           "\"keyUp\", \"screen\"");
  return ev;
}

std::vector<ScriptEvent> ParseEvents(const Json& list, LoadContext& c) {
  if (!list.is_array()) c.Expected("an array of timed input events", list);
  std::vector<ScriptEvent> events;
  for (size_t i = 0; i < list.size(); ++i) {
    auto s = c.At(i);
    ScriptEvent ev = ParseEvent(list[i], c);
    // Equal times are allowed and keep their file order: 1.0, 1.0 passes, 1.0, 0.5 fails. Replay
    // walks the list forward and stops at the first event not yet due, so a misplaced early event
    // would be held up behind a later one.
    if (!events.empty() && ev.t < events.back().t) {
      auto st = c.At("t");
      c.Fail("events must be in order of time");
    }
    events.push_back(ev);
  }
  return events;
}

// Reads everything but the events themselves; "events" is accepted and required here, but
// LoadInputScript parses it.
RecordedStart ParseStart(const Json& root, LoadContext& c) {
  c.CheckKeys(root, {"seed", "frameTime", "window", "saves", "events"}, "a recording");
  for (const char* key : {"seed", "frameTime", "window", "saves", "events"})
    if (!root.contains(key)) c.Fail(std::string("a recording needs \"") + key + "\"");
  RecordedStart r;
  {
    auto s = c.At("seed");
    // The upper bound is the largest uint32_t, and a double holds every whole number up to it
    // exactly, so the floor test and the cast lose nothing.
    const double seed = Number(root["seed"], 0, 4294967295.0, c, "a seed from 0 to 4294967295");
    if (seed != std::floor(seed)) c.Expected("a whole seed", root["seed"]);
    r.seed = static_cast<uint32_t>(seed);
  }
  {
    auto s = c.At("frameTime");
    r.frameTime = static_cast<float>(Number(root["frameTime"], 1e-4, 1, c, "a frame time from 0.0001 to 1 seconds"));
  }
  {
    auto s = c.At("window");
    const Vec2 size = Pair(root["window"], 1, kMaxWindowSide, c, "a window size [width, height]");
    if (size.x != std::floor(size.x) || size.y != std::floor(size.y)) c.Expected("a window size in whole pixels", root["window"]);
    r.width = static_cast<int>(size.x);
    r.height = static_cast<int>(size.y);
  }
  {
    auto s = c.At("saves");
    const Json& saves = root["saves"];
    if (!saves.is_object()) c.Expected("an object of saved whole numbers", saves);
    for (auto it = saves.begin(); it != saves.end(); ++it) {
      auto sk = c.At(it.key());
      // Unsigned values above the signed 64-bit range would read as negative: compare each kind as itself.
      const Json& v = it.value();
      // For example 2147483647 passes and 2147483648 does not; 1.0 is refused too, being stored as
      // a floating-point number. After this check the narrowing to int below cannot overflow.
      const bool inRange = v.is_number_unsigned() ? v.get<unsigned long long>() <= static_cast<unsigned long long>(INT_MAX)
                           : v.is_number_integer() ? v.get<long long>() >= INT_MIN && v.get<long long>() <= INT_MAX
                                                   : false;
      if (!inRange) c.Expected("a whole number from " + std::to_string(INT_MIN) + " to " + std::to_string(INT_MAX), v);
      r.saves[it.key()] = static_cast<int>(v.get<long long>());
    }
  }
  return r;
}

// Flags that are false and optionals that are empty are left out, so a line holds only what its
// event carries. Keys go out by name, the form KeyNamed reads.
Json Write(const ScriptEvent& e) {
  Json j;
  j["t"] = e.t;
  if (e.joystick) j["joystick"] = {e.joystick->x, e.joystick->y};
  if (e.press) j["press"] = true;
  if (e.release) j["release"] = true;
  if (e.move) j["move"] = true;
  if (e.at) j["at"] = {e.at->x, e.at->y};
  if (e.key) j["key"] = KeyName(*e.key);
  if (e.keyDown) j["keyDown"] = KeyName(*e.keyDown);
  if (e.keyUp) j["keyUp"] = KeyName(*e.keyUp);
  // Cast to int so the size is written as 800 rather than 800.0.
  if (e.screen) j["screen"] = {static_cast<int>(e.screen->x), static_cast<int>(e.screen->y)};
  return j;
}

}  // namespace

// `out` is assigned only once the whole file has parsed; on failure it keeps its former value and
// `error` says why.
bool LoadInputScript(const std::string& path, InputScript& out, std::string& error) {
  std::string text;
  if (!ReadRegularFile(path, text, error)) return false;
  InputScript script;
  try {
    DataFile file(path, std::move(text));
    LoadContext c(file, nullptr);
    const Json& root = file.root();
    // The "events" key decides the form. An object without it falls to the other branch and is
    // refused there, with a message naming both forms.
    if (root.is_object() && root.contains("events")) {
      script.recorded = ParseStart(root, c);
      auto s = c.At("events");
      script.events = ParseEvents(root["events"], c);
    } else {
      if (!root.is_array()) c.Expected("an array of timed input events, or a recording (an object with \"events\")", root);
      script.events = ParseEvents(root, c);
    }
  } catch (const DataError& e) {
    error = e.what();
    return false;
  }
  out = std::move(script);
  return true;
}

std::string WriteInputScript(const InputScript& script) {
  // One event to a line, so a recording reads (and diffs) event by event.
  std::string events = "[";
  for (size_t i = 0; i < script.events.size(); ++i) {
    events += i ? ",\n  " : "\n  ";
    events += Write(script.events[i]).dump();
  }
  events += script.events.empty() ? "]" : "\n]";
  // Without a recorded start the bare array is the whole file, which LoadInputScript reads as a
  // plain script.
  if (!script.recorded) return events + "\n";
  const RecordedStart& r = *script.recorded;
  Json head;
  head["seed"] = r.seed;
  head["frameTime"] = r.frameTime;
  head["window"] = {r.width, r.height};
  // Set explicitly so that a run with no saves writes {}; left unset the key would be missing, and
  // ParseStart refuses a recording without it.
  head["saves"] = Json::object();
  for (const auto& [k, v] : r.saves) head["saves"][k] = v;
  std::string text = head.dump();
  // The head always has its four keys, so the comma that follows is valid: {"seed":7,...} becomes
  // {"seed":7,..., then "events": and the list, then a new closing brace. Splicing text keeps the
  // one-event-per-line layout that a single dump would lose.
  text.pop_back();  // the closing brace: the events follow
  return text + ",\n\"events\": " + events + "}\n";
}

}  // namespace cw
