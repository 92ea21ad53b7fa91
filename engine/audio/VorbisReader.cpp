/*
 * Opens an Ogg Vorbis stream held in memory and hands out interleaved samples on request through
 * stb_vorbis. The constructor either fills in the stream, channel count and rate, or leaves the
 * stream null with the reason in code_, which error() puts into words. Each Read carries on where
 * the last one stopped, as the decoder keeps the position.
 */
#include "engine/audio/VorbisReader.h"

#include <algorithm>
#include <climits>

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

namespace cw {

VorbisReader::VorbisReader(std::string_view bytes) {
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    // The decoder takes its length as an int; the out-of-memory code is borrowed here so that
    // error() says "too large to decode".
    code_ = VORBIS_outofmem;
    return;
  }
  stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                         static_cast<int>(bytes.size()), &code_, nullptr);
  if (!v) return;
  const stb_vorbis_info info = stb_vorbis_get_info(v);
  stream_ = v;
  channels_ = info.channels;
  sampleRate_ = info.sample_rate > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(info.sample_rate);
}

VorbisReader::~VorbisReader() {
  if (stream_) stb_vorbis_close(static_cast<stb_vorbis*>(stream_));
}

std::string VorbisReader::error() const {
  switch (code_) {
    case VORBIS__no_error: return "no error";
    case VORBIS_outofmem: return "too large to decode";
    case VORBIS_feature_not_supported: return "it uses floor 0, which the decoder lacks";
    case VORBIS_too_many_channels: return "too many channels";
    case VORBIS_unexpected_eof: return "the stream ends early";
    case VORBIS_invalid_setup: return "a damaged setup header";
    case VORBIS_invalid_stream: return "a damaged stream";
    case VORBIS_invalid_first_page: return "its first page is no Vorbis header";
    case VORBIS_bad_packet_type: return "a packet of an unknown type";
    case VORBIS_ogg_skeleton_not_supported: return "an Ogg skeleton stream";
    default: return "decoder error " + std::to_string(code_);
  }
}

size_t VorbisReader::Read(int16_t* out, size_t frames) {
  if (!stream_ || channels_ <= 0 || frames == 0) return 0;
  // stb_vorbis counts values on the way in but frames on the way out: 1024 stereo frames ask for
  // 2048 values and return at most 1024.
  const size_t values = std::min(frames * static_cast<size_t>(channels_), static_cast<size_t>(INT_MAX));
  const int got = stb_vorbis_get_samples_short_interleaved(static_cast<stb_vorbis*>(stream_), channels_, out,
                                                           static_cast<int>(values));
  return got > 0 ? static_cast<size_t>(got) : 0;
}

}  // namespace cw
