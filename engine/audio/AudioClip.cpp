/*
 * Turns the bytes of an Ogg Vorbis file into 16-bit samples held in memory, or into an error
 * message. FromOggVorbis first has CheckPages verify the container and report the length, then
 * opens the decoder, checks channels, rate and length, and only then sizes the buffer and decodes.
 * The number of frames decoded must equal the length from the last page, so a clip is complete or
 * not made at all. LoadAsset passes the message on to the asset source.
 */
#include "engine/audio/AudioClip.h"

#include <array>
#include <algorithm>
#include <cstring>

#include "engine/audio/VorbisReader.h"
#include "engine/data/Assets.h"

namespace cw {

namespace {

constexpr std::string_view kExpected = "expected an Ogg Vorbis clip, got ";

// The container's checksum: CRC-32, polynomial 0x04c11db7, not reflected, over the page with
// its own checksum field read as zero.
uint32_t PageCrc(const unsigned char* page, size_t size) {
  // Each entry is the remainder for one leading byte, so the loop below handles a byte per step;
  // entry 1, for example, is the polynomial itself.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    const unsigned char b = (i >= 22 && i < 26) ? 0 : page[i];
    crc = (crc << 8) ^ table[((crc >> 24) ^ b) & 0xff];
  }
  return crc;
}

uint32_t Le32(const unsigned char* p) {
  // The casts come before the shifts because a byte promoted to int could be shifted into the sign
  // bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Walks the file page by page: one logical stream, every page whole and unchanged, the last one
// ending the stream where the file ends. The decoder alone would play a cut file as a shorter
// sound. Returns the last page's granule position (the stream's length in frames).
bool CheckPages(std::string_view bytes, int64_t& lastGranule, std::string& error) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  if (size == 0) {
    error = std::string(kExpected) + "an empty file";
    return false;
  }
  size_t at = 0;
  uint32_t serial = 0;
  bool ended = false;
  while (at < size) {
    const std::string where = "at byte " + std::to_string(at);
    if (ended) {
      error = std::string(kExpected) + "more bytes after the page that ends its stream (" + where + ")";
      return false;
    }
    // The fixed part of a page header is 27 bytes; the space left is tested first so that the
    // header reads stay inside the file.
    if (size - at < 27 || std::memcmp(data + at, "OggS", 4) != 0 || data[at + 4] != 0) {
      error = std::string(kExpected) + (at == 0 ? "a file that does not begin with an Ogg page"
                                                : size - at < 27 ? "one cut short (in the page " + where + ")"
                                                                 : "bytes that are no Ogg page " + where);
      return false;
    }
    const size_t segments = data[at + 26];
    size_t length = 27 + segments;
    // The segment table gives the body's size, one byte per segment: entries 255 and 10 make a
    // page of 27 + 2 + 265 = 294 bytes. A table that itself runs past the end is not read, and the
    // next check rejects the page.
    if (at + length <= size)
      for (size_t i = 0; i < segments; ++i) length += data[at + 27 + i];
    if (at + length > size) {
      error = std::string(kExpected) + "one cut short (its page " + where + " runs past the end at byte " +
              std::to_string(size) + ")";
      return false;
    }
    if (PageCrc(data + at, length) != Le32(data + at + 22)) {
      error = std::string(kExpected) + "a damaged one (the checksum of its page " + where + " does not match)";
      return false;
    }
    const uint32_t s = Le32(data + at + 14);
    if (at == 0) serial = s;
    if (s != serial) {
      error = "expected one Ogg Vorbis stream, got several (the page " + where + " belongs to another)";
      return false;
    }
    uint64_t granule = 0;
    // The position is stored low byte first, so the loop starts at the page's byte 13 and works
    // down to byte 6.
    for (int i = 7; i >= 0; --i) granule = granule << 8 | data[at + 6 + static_cast<size_t>(i)];
    lastGranule = static_cast<int64_t>(granule);
    // Bit 0x04 of the header flags marks the last page of a stream.
    ended = (data[at + 5] & 0x04) != 0;
    at += length;
  }
  if (!ended) {
    error = std::string(kExpected) + "one cut short (its last page does not end the stream)";
    return false;
  }
  return true;
}

}  // namespace

AudioClip::AudioClip(int sampleRate, int channels, std::vector<int16_t> samples, std::string name)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels == 2 ? 2 : 1), samples_(std::move(samples)) {
  // Drops a trailing partial frame: 5 stereo samples become 4.
  samples_.resize(samples_.size() - samples_.size() % static_cast<size_t>(channels_));
}

std::shared_ptr<AudioClip> AudioClip::FromOggVorbis(std::string_view bytes, std::string name, std::string* error) {
  std::string e;
  auto fail = [&](std::string message) -> std::shared_ptr<AudioClip> {
    if (error) *error = std::move(message);
    return nullptr;
  };
  int64_t length = 0;
  if (!CheckPages(bytes, length, e)) return fail(e);
  VorbisReader reader(bytes);
  if (!reader.ok()) return fail(std::string(kExpected) + "one that cannot be decoded (" + reader.error() + ")");
  const int channels = reader.channels();
  const int64_t rate = reader.sampleRate();
  if (channels != 1 && channels != 2)
    return fail("expected a mono or stereo clip, got " + std::to_string(channels) + " channels");
  if (rate < kMinRate || rate > kMaxRate)
    return fail("expected a sample rate of " + std::to_string(kMinRate) + " to " + std::to_string(kMaxRate) +
                " Hz, got " + std::to_string(rate));
  // A last page with all position bits set reads as -1 and is turned down here too.
  if (length <= 0) return fail("expected a clip with some sound in it, got none");
  // Compared before the buffer is allocated, since length comes straight from the file.
  if (static_cast<double>(length) > kMaxSeconds * static_cast<double>(rate))
    return fail("expected at most " + std::to_string(static_cast<int>(kMaxSeconds)) + " s of sound, got " +
                std::to_string(length / rate) + " s");
  std::vector<int16_t> samples(static_cast<size_t>(length) * static_cast<size_t>(channels));
  size_t frames = 0;
  while (frames < static_cast<size_t>(length)) {
    // A Read that returns fewer frames than asked is continued from where it ended. The offset
    // counts samples, so 1000 stereo frames move it by 2000.
    const size_t got = reader.Read(samples.data() + frames * static_cast<size_t>(channels),
                                   static_cast<size_t>(length) - frames);
    if (got == 0) break;
    frames += got;
  }
  if (frames != static_cast<size_t>(length))
    return fail(std::string(kExpected) + "a damaged one (" + std::to_string(frames) + " of its " +
                std::to_string(length) + " frames decode)");
  return std::make_shared<AudioClip>(static_cast<int>(rate), channels, std::move(samples), std::move(name));
}

std::shared_ptr<AudioClip> AudioClip::LoadAsset(AssetSource& source) {
  std::string error;
  auto clip = FromOggVorbis(source.ReadBytes(), source.path(), &error);
  if (!clip) source.Fail(error);
  return clip;
}

}  // namespace cw
