#include "engine/data/DataFile.h"

#include "engine/data/DataError.h"

namespace cw {

namespace {

struct Scanner {
  std::string_view s;
  size_t i = 0;

  void SkipSpace() {
    while (i < s.size()) {
      char c = s[i];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++i;
      } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
        while (i < s.size() && s[i] != '\n') ++i;
      } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        size_t e = s.find("*/", i + 2);
        i = e == std::string_view::npos ? s.size() : e + 2;
      } else {
        break;
      }
    }
  }
  std::string ReadString() {  // at the opening quote; escapes are kept raw except \" and \\.
    std::string out;
    ++i;
    while (i < s.size() && s[i] != '"') {
      if (s[i] == '\\' && i + 1 < s.size()) {
        out += s[i + 1];
        i += 2;
      } else {
        out += s[i++];
      }
    }
    ++i;
    return out;
  }
  void SkipValue() {
    SkipSpace();
    if (i >= s.size()) return;
    char c = s[i];
    if (c == '"') {
      ReadString();
    } else if (c == '{' || c == '[') {
      char close = c == '{' ? '}' : ']';
      ++i;
      for (;;) {
        SkipSpace();
        if (i >= s.size()) return;
        if (s[i] == close) {
          ++i;
          return;
        }
        if (s[i] == ',') {
          ++i;
          continue;
        }
        if (c == '{') {
          ReadString();
          SkipSpace();
          if (i < s.size() && s[i] == ':') ++i;
        }
        SkipValue();
      }
    } else {
      while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']' && s[i] != ' ' && s[i] != '\n' &&
             s[i] != '\r' && s[i] != '\t' && s[i] != '/')
        ++i;
    }
  }
};

void LineCol(std::string_view text, size_t offset, size_t& line, size_t& col) {
  line = 1;
  col = 1;
  for (size_t k = 0; k < offset && k < text.size(); ++k) {
    if (text[k] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
}

}  // namespace

size_t LocateJsonValue(std::string_view text, const std::vector<std::string>& pointer) {
  Scanner sc{text};
  sc.SkipSpace();
  for (const std::string& token : pointer) {
    if (sc.i >= text.size()) return std::string_view::npos;
    char c = text[sc.i];
    if (c == '{') {
      ++sc.i;
      bool found = false;
      for (;;) {
        sc.SkipSpace();
        if (sc.i >= text.size() || text[sc.i] == '}') return std::string_view::npos;
        if (text[sc.i] == ',') {
          ++sc.i;
          continue;
        }
        std::string key = sc.ReadString();
        sc.SkipSpace();
        if (sc.i < text.size() && text[sc.i] == ':') ++sc.i;
        sc.SkipSpace();
        if (key == token) {
          found = true;
          break;
        }
        sc.SkipValue();
      }
      if (!found) return std::string_view::npos;
    } else if (c == '[') {
      size_t want = 0;
      try {
        want = std::stoul(token);
      } catch (...) {
        return std::string_view::npos;
      }
      ++sc.i;
      for (size_t k = 0;; ++k) {
        sc.SkipSpace();
        if (sc.i >= text.size() || text[sc.i] == ']') return std::string_view::npos;
        if (k == want) break;
        sc.SkipValue();
        sc.SkipSpace();
        if (sc.i < text.size() && text[sc.i] == ',') ++sc.i;
      }
    } else {
      return std::string_view::npos;
    }
  }
  return sc.i;
}

std::string JsonPointerString(const std::vector<std::string>& pointer) {
  if (pointer.empty()) return "/";
  std::string s;
  for (auto& t : pointer) s += "/" + t;
  return s;
}

std::string DescribeJson(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("the bool ") + (j.get<bool>() ? "true" : "false");
    case Json::value_t::string: return "the string " + j.dump();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "the number " + j.dump();
    case Json::value_t::array: return "an array of " + std::to_string(j.size());
    case Json::value_t::object: return "an object";
    default: return "an unreadable value";
  }
}

DataFile::DataFile(std::string path, std::string text) : path_(std::move(path)), text_(std::move(text)) {
  try {
    root_ = Json::parse(text_, nullptr, true, /*ignore_comments=*/true);
  } catch (const Json::parse_error& e) {
    size_t line, col;
    LineCol(text_, e.byte == 0 ? 0 : e.byte - 1, line, col);
    std::string what = e.what();
    // nlohmann's text repeats the position; keep only its explanation.
    size_t p = what.find("syntax error");
    throw DataError(path_ + ":" + std::to_string(line) + ":" + std::to_string(col) + ": invalid JSON: " +
                    (p == std::string::npos ? what : what.substr(p)));
  }
}

std::string DataFile::Where(const std::vector<std::string>& pointer) const {
  std::string at = path_;
  size_t off = LocateJsonValue(text_, pointer);
  if (off != std::string_view::npos) {
    size_t line, col;
    LineCol(text_, off, line, col);
    at += ":" + std::to_string(line) + ":" + std::to_string(col);
  }
  return at + ": at " + JsonPointerString(pointer);
}

}  // namespace cw
