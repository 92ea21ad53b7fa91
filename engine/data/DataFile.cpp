/*
 * Parses JSON text with comments into a document and turns failures into messages with line and
 * column. DataFile's constructor runs nlohmann's SAX parser into DocumentBuilder, which tracks the
 * open containers and so knows the place of a failure. Where finds the position of a value by
 * walking the raw text again with Scanner, following the pointer token by token. Scanner does no
 * validation of its own and expects text that the parser has accepted up to that place.
 */
#include "engine/data/DataFile.h"

#include "engine/data/DataError.h"

namespace cw {

namespace {

// Walks raw JSON by byte offset. After an unclosed string i ends one past s.size(), so the end
// must be tested with < or >=, not with ==.
struct Scanner {
  std::string_view s;
  size_t i = 0;

  // Comments count as space, matching ignore_comments in the parser call. An unclosed block
  // comment runs to the end of the text.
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
        // The character after a backslash is consumed with it, so an escaped quote does not end
        // the string.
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
      // A number or literal ends at a delimiter, including '/', so that SkipSpace sees a comment
      // written right behind it.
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

// Returns the byte offset where the value named by pointer begins, or npos if the path does not
// exist in the text. In {"a": [10, 20]} the pointer "a", "1" first stops at the bracket at offset
// 6, then skips 10 and its comma and returns 11. Values before the target are passed over with
// SkipValue.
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
        // Tested before the index, so an index equal to the array's length gives npos and not the
        // offset of the closing bracket.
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

// Keys are joined as they stand: "a", "0" gives "/a/0", and the root is shown as "/".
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

namespace {

// Builds the document without recursion and refuses to go deeper than kMaxJsonDepth:
// the loaders that walk a document recurse, so the depth must be bounded before they run.
class DocumentBuilder : public Json::json_sax_t {
 public:
  explicit DocumentBuilder(Json& root) : root_(root) {}

  bool null() override { return Put(nullptr) != nullptr; }
  bool boolean(bool v) override { return Put(v) != nullptr; }
  bool number_integer(number_integer_t v) override { return Put(v) != nullptr; }
  bool number_unsigned(number_unsigned_t v) override { return Put(v) != nullptr; }
  bool number_float(number_float_t v, const string_t&) override { return Put(v) != nullptr; }
  bool string(string_t& v) override { return Put(std::move(v)) != nullptr; }
  bool binary(binary_t&) override { return false; }  // JSON text has none
  bool start_object(std::size_t) override { return Open(Json::object()); }
  bool key(string_t& k) override {
    // Each open container has its own slot in keys_. The key waits there until its value arrives,
    // and Pointer can read it meanwhile.
    keys_.back() = std::move(k);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(Json::array()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string& token, const Json::exception& e) override {
    position_ = position;
    token_ = token;
    errorId_ = e.id;
    what_ = e.what();
    return false;
  }

  // Set when parsing stopped: the byte offset after the last token read, else npos
  // (the document went too deep).
  size_t position_ = std::string::npos;
  std::string token_;
  int errorId_ = 0;
  std::string what_;
  bool tooDeep_ = false;

  // The place the next value would take.
  std::vector<std::string> Pointer() const {
    std::vector<std::string> p;
    // After {"a": [1, [2, the open containers are the object, an array of size 2 and an array of
    // size 1. They give "a", 2 - 1 = 1 and 1, so the next value would be at /a/1/1.
    for (size_t i = 0; i < open_.size(); ++i) {
      bool innermost = i + 1 == open_.size();  // an outer array already holds the open child
      if (open_[i]->is_array()) p.push_back(std::to_string(open_[i]->size() - (innermost ? 0 : 1)));
      else p.push_back(keys_[i]);
    }
    return p;
  }

 private:
  Json* Put(Json v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json& top = *open_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    // A repeated key reuses its slot, so the last value wins.
    Json& slot = top[keys_.back()];
    slot = std::move(v);
    return &slot;
  }
  bool Open(Json container) {
    // Refused before anything is stored, so Pointer still names the place of the container that
    // went too deep.
    if (open_.size() >= kMaxJsonDepth) {
      tooDeep_ = true;
      return false;
    }
    // Only the innermost container grows, so the pointers to the outer ones stay valid.
    open_.push_back(Put(std::move(container)));
    // Pushed for arrays too, where the key stays empty, to keep keys_ in step with open_.
    keys_.emplace_back();
    return true;
  }
  bool Close() {
    open_.pop_back();
    keys_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<Json*> open_;
  std::vector<std::string> keys_;
};

}  // namespace

DataFile::DataFile(std::string path, std::string text) : path_(std::move(path)), text_(std::move(text)) {
  DocumentBuilder builder(root_);
  if (Json::sax_parse(text_, &builder, Json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/true)) return;
  if (builder.tooDeep_)
    throw DataError(Where(builder.Pointer()) + ": expected at most " + std::to_string(kMaxJsonDepth) +
                    " levels of nested arrays and objects");
  constexpr int kNumberOverflow = 406;
  size_t line, col;
  if (builder.errorId_ == kNumberOverflow) {
    // position_ lies just after the token: at 12 with "1e999" the number starts at 12 - 5 = 7. The
    // comparison keeps the unsigned subtraction from wrapping.
    size_t start = builder.position_ >= builder.token_.size() ? builder.position_ - builder.token_.size() : 0;
    LineCol(text_, start, line, col);
    throw DataError(path_ + ":" + std::to_string(line) + ":" + std::to_string(col) + ": at " +
                    JsonPointerString(builder.Pointer()) + ": expected a finite number, got " + builder.token_);
  }
  // One back from the end of the last token read, so the column falls on its last character; 0 is
  // kept, as subtracting would wrap.
  LineCol(text_, builder.position_ == 0 ? 0 : builder.position_ - 1, line, col);
  // nlohmann's text repeats the position; keep only its explanation.
  const std::string& what = builder.what_;
  size_t p = what.find("syntax error");
  throw DataError(path_ + ":" + std::to_string(line) + ":" + std::to_string(col) + ": invalid JSON: " +
                  (p == std::string::npos ? what : what.substr(p)));
}

std::string DataFile::Where(const std::vector<std::string>& pointer) const {
  std::string at = path_;
  // If the value is not found in the text, the message still has the file and the pointer, and
  // only line and column are left out.
  size_t off = LocateJsonValue(text_, pointer);
  if (off != std::string_view::npos) {
    size_t line, col;
    LineCol(text_, off, line, col);
    at += ":" + std::to_string(line) + ":" + std::to_string(col);
  }
  return at + ": at " + JsonPointerString(pointer);
}

}  // namespace cw
