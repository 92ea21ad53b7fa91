#pragma once
// An Ogg Vorbis stream in memory, decoded by stb_vorbis. The decoder's implementation and its
// macros stay inside VorbisReader.cpp.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cw {

class VorbisReader {
 public:
  // Opens the stream; `bytes` must outlive the reader.
  explicit VorbisReader(std::string_view bytes);
  ~VorbisReader();
  VorbisReader(const VorbisReader&) = delete;
  VorbisReader& operator=(const VorbisReader&) = delete;

  bool ok() const { return stream_ != nullptr; }
  // Why the stream cannot be opened, in words.
  std::string error() const;
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  // Decodes at most `frames` frames (interleaved) into `out`; the number decoded, 0 at the end.
  size_t Read(int16_t* out, size_t frames);

 private:
  void* stream_ = nullptr;
  int code_ = 0;
  int channels_ = 0;
  int sampleRate_ = 0;
};

}  // namespace cw
