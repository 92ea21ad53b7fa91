#pragma once
// A JSON data file (comments allowed) with the means to name places in it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace cw {

using Json = nlohmann::json;

// Deeper documents are rejected: no authored file comes near this, and every
// walk over a document stays far from the stack's end.
inline constexpr size_t kMaxJsonDepth = 256;

class DataFile {
 public:
  // Parses `text`; throws DataError naming `path`, line and column on a syntax error,
  // a number out of range or nesting deeper than kMaxJsonDepth.
  DataFile(std::string path, std::string text);
  const std::string& path() const { return path_; }
  const std::string& text() const { return text_; }
  const Json& root() const { return root_; }
  // "path:line:col: at /a/0/b" for a JSON pointer given as tokens.
  std::string Where(const std::vector<std::string>& pointer) const;

 private:
  std::string path_;
  std::string text_;
  Json root_;
};

// Byte offset of the value at `pointer` in JSON text with comments, or npos.
size_t LocateJsonValue(std::string_view text, const std::vector<std::string>& pointer);
std::string JsonPointerString(const std::vector<std::string>& pointer);
// Short description of a value for messages: "a string \"x\"", "an array", ...
std::string DescribeJson(const Json& j);

}  // namespace cw
