#include "engine/platform/web/BrowserStorage.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

namespace cw {

namespace {

// Part of every stored key: changing it would leave existing items unreachable.
constexpr std::string_view kPrefix = "crumbleway/";

// Returns malloc'd UTF-8 (or null) and its length in bytes through `length`, so that a NUL
// inside the text is kept (and read as damage) rather than ending it; the caller frees it.
EM_JS(char*, cw_storage_get, (const char* key, int* length), {
  try {
    const v = window.localStorage.getItem(UTF8ToString(key));
    if (v === null) return 0;
    const n = lengthBytesUTF8(v);
    const p = _malloc(n + 1);
    stringToUTF8(v, p, n + 1);
    HEAP32[length >> 2] = n;
    return p;
  } catch (e) {
    return 0;
  }
});

// The value is `length` bytes of UTF-8, NULs included.
EM_JS(int, cw_storage_set, (const char* key, const char* value, int length), {
  try {
    const text = new TextDecoder().decode(HEAPU8.slice(value, value + length));
    window.localStorage.setItem(UTF8ToString(key), text);
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, cw_storage_remove, (const char* key), {
  try {
    window.localStorage.removeItem(UTF8ToString(key));
  } catch (e) {
  }
});

EM_JS(int, cw_storage_append_line, (const char* key, const char* line, int keep), {
  try {
    const k = UTF8ToString(key);
    const old = window.localStorage.getItem(k);
    const lines = old ? old.split("\n") : [];
    lines.push(UTF8ToString(line));
    // A negative slice keeps the tail: with 500 lines stored and keep at 500, the new line makes
    // 501 and the oldest is dropped. A line that itself contains "\n" counts as several on the
    // next append.
    window.localStorage.setItem(k, lines.slice(-keep).join("\n"));
    return 1;
  } catch (e) {
    return 0;
  }
});

std::string Key(std::string_view name) { return std::string(kPrefix) + std::string(name); }

}  // namespace

std::optional<std::string> BrowserStorage::Get(std::string_view name) {
  int length = 0;
  char* v = cw_storage_get(Key(name).c_str(), &length);
  if (v == nullptr) return std::nullopt;
  std::string s(v, static_cast<size_t>(length < 0 ? 0 : length));
  std::free(v);
  return s;
}

bool BrowserStorage::Set(std::string_view name, std::string_view value) {
  return cw_storage_set(Key(name).c_str(), value.data(), static_cast<int>(value.size())) != 0;
}

void BrowserStorage::Remove(std::string_view name) { cw_storage_remove(Key(name).c_str()); }

bool BrowserStorage::AppendLine(std::string_view name, std::string_view line) {
  return cw_storage_append_line(Key(name).c_str(), std::string(line).c_str(), static_cast<int>(kLogLines)) != 0;
}

}  // namespace cw
