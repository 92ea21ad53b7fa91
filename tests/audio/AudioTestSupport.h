#pragma once
// Clips made in code and measures of a rendered mix, for the sound tests.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioModule.h"

namespace cwtest {

inline constexpr int kMixRate = 44100;

// `seconds` of a sine at `hz`, mono, at a third of full scale.
inline std::shared_ptr<cw::AudioClip> Sine(float hz, float seconds, int rate = 22050) {
  std::vector<int16_t> s(static_cast<size_t>(seconds * static_cast<float>(rate)));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<int16_t>(std::lround(10000 * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate)));
  return std::make_shared<cw::AudioClip>(rate, 1, std::move(s), "sine");
}

// The next `seconds` of the loopback's mix, both channels averaged.
inline std::vector<float> Mix(cw::AudioModule& audio, double seconds) {
  const int frames = static_cast<int>(seconds * kMixRate);
  std::vector<float> stereo(static_cast<size_t>(frames) * 2);
  if (!audio.RenderMix(stereo.data(), frames)) return {};
  std::vector<float> mono(static_cast<size_t>(frames));
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
  return mono;
}

// The amplitude of the `hz` component of `s` (Goertzel), sampled at `rate`.
inline double Level(const std::vector<float>& s, double hz, int rate = kMixRate) {
  if (s.empty()) return 0;
  const double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w);
  double a = 0, b = 0;
  for (float x : s) {
    const double y = x + c * a - b;
    b = a;
    a = y;
  }
  const double power = a * a + b * b - c * a * b;
  return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(s.size());
}

inline double Rms(const std::vector<float>& s) {
  double sum = 0;
  for (float x : s) sum += static_cast<double>(x) * x;
  return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

inline cw::AudioSettings Loopback(int loops = 8, int oneShots = 12) {
  cw::AudioSettings s;
  s.output = cw::AudioOutput::Loopback;
  s.loopbackRate = kMixRate;
  s.loopVoices = loops;
  s.oneShotVoices = oneShots;
  return s;
}

}  // namespace cwtest
