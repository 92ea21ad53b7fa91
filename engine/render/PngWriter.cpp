/*
 * Encodes an RGBA picture to PNG in memory, then hands the finished bytes to SafeFile, so a failed
 * encoding never reaches the file.
 */
#include "engine/render/PngWriter.h"

// Static, so another file that needs stb_image_write can have its own copy without clashing.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/core/SafeFile.h"

namespace cw {

bool PngWriter::Write(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  // Four bytes a pixel: 2 by 2 needs at least 16, and surplus bytes are ignored. Widening before
  // multiplying keeps large sizes from overflowing int.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    Log::Error("PNG " + path + ": no image to write");
    return false;
  }
  std::string bytes;
  const auto collect = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  // The last argument is the row stride in bytes, with no padding between rows.
  if (stbi_write_png_to_func(collect, &bytes, width, height, 4, rgba.data(), width * 4) == 0) {
    Log::Error("PNG " + path + ": cannot encode the image");
    return false;
  }
  if (const std::string error = SafeFile::Write(path, bytes); !error.empty()) {
    Log::Error("PNG " + path + ": cannot write the file (" + error + ")");
    return false;
  }
  return true;
}

}  // namespace cw
