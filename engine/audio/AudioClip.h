#pragma once
// A sound: 16-bit samples (interleaved when stereo) at their own rate, decoded once from an
// Ogg Vorbis asset (Assets::Load<AudioClip>("sounds/nut.ogg"), or a field naming the file) or
// made in code. What the device plays is its own copy, made on the clip's first play.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cw {

class AssetSource;

class AudioClip {
 public:
  static constexpr int kMinRate = 8000;
  static constexpr int kMaxRate = 96000;
  static constexpr double kMaxSeconds = 300;

  // `samples` holds frames() * channels values; channels is 1 or 2.
  AudioClip(int sampleRate, int channels, std::vector<int16_t> samples, std::string name = {});
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  size_t frames() const { return samples_.size() / static_cast<size_t>(channels_); }
  double seconds() const { return static_cast<double>(frames()) / sampleRate_; }
  const std::vector<int16_t>& samples() const { return samples_; }

  // Decodes a whole Ogg Vorbis file; null and `error` (what was expected, what was found) when
  // the bytes are not one complete mono or stereo stream.
  static std::shared_ptr<AudioClip> FromOggVorbis(std::string_view bytes, std::string name, std::string* error);
  static std::shared_ptr<AudioClip> LoadAsset(AssetSource& source);

 private:
  std::string name_;
  int sampleRate_;
  int channels_;
  std::vector<int16_t> samples_;
};

}  // namespace cw
