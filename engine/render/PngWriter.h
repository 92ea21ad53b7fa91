#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace cw {

class PngWriter {
 public:
  // RGBA rows from the top; returns false (and logs) when the file cannot be written.
  static bool Write(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
};

}  // namespace cw
