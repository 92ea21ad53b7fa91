// Sound: decoding the game's clips (each, and all of them as the level scene's first load does),
// and OpenAL Soft mixing one frame's worth of sound (1/60 s) of the game's loops and one-shots.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioModule.h"

using namespace cw;

namespace {

// Clip files are read into memory once, on the first call to Clips(), so the timed loops decode
// from memory and do not measure the disk. The two decode benchmarks share that list: one picks a
// single entry by its index, the other walks the whole of it. The mixing benchmark decodes the
// list before its loop, then times topping up the one-shots and rendering into one reused buffer.
struct ClipFile {
  std::string name;
  std::string bytes;
};

const std::vector<ClipFile>& Clips() {
  static const std::vector<ClipFile> clips = [] {
    std::vector<ClipFile> out;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(CW_DEFAULT_ASSETS_DIR) / "sounds")) {
      if (e.path().extension() != ".ogg") continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      out.push_back({e.path().filename().string(), s.str()});
    }
    // Directory order is unspecified, and a benchmark argument is an index into this list, so
    // sorting by name keeps each index on the same clip from run to run.
    std::sort(out.begin(), out.end(), [](const ClipFile& a, const ClipFile& b) { return a.name < b.name; });
    return out;
  }();
  return clips;
}

void BM_DecodeClip(benchmark::State& state) {
  const ClipFile& f = Clips().at(static_cast<size_t>(state.range(0)));
  state.SetLabel(f.name);
  size_t frames = 0;
  for (auto _ : state) {
    auto clip = AudioClip::FromOggVorbis(f.bytes, f.name, nullptr);
    if (!clip) {
      state.SkipWithError("the clip does not decode");
      return;
    }
    frames = clip->frames();
  }
  state.counters["seconds"] = static_cast<double>(frames) / 22050.0;
  state.counters["fileKB"] = static_cast<double>(f.bytes.size()) / 1024.0;
}
// The range is worked out while statics are initialised, so the folder is read before main runs.
// Ten clips would give the arguments 0 to 9.
BENCHMARK(BM_DecodeClip)->DenseRange(0, static_cast<int>(Clips().size()) - 1)->Unit(benchmark::kMillisecond);

void BM_DecodeEveryClip(benchmark::State& state) {
  size_t bytes = 0;
  for (const ClipFile& f : Clips()) bytes += f.bytes.size();
  for (auto _ : state)
    for (const ClipFile& f : Clips()) benchmark::DoNotOptimize(AudioClip::FromOggVorbis(f.bytes, f.name, nullptr));
  state.counters["clips"] = static_cast<double>(Clips().size());
  state.counters["filesKB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_DecodeEveryClip)->Unit(benchmark::kMillisecond);

// The game's three loops and `range` one-shots sounding, mixed to 44.1 kHz stereo.
void BM_MixOneFrame(benchmark::State& state) {
  AudioSettings loopback;
  loopback.output = AudioOutput::Loopback;
  AudioModule audio(loopback);
  if (!audio.hasDevice()) {
    state.SkipWithError("no loopback device");
    return;
  }
  std::vector<std::shared_ptr<const AudioClip>> clips;
  for (const ClipFile& f : Clips()) clips.push_back(AudioClip::FromOggVorbis(f.bytes, f.name, nullptr));
  for (size_t i = 0; i < 3 && i < clips.size(); ++i) audio.PlayLoop(clips[i], 0.5f, 1.0f + 0.1f * static_cast<float>(i));
  // 44100 / 60 is 735 frames, so the stereo buffer holds 1470 floats.
  constexpr int kFrames = 44100 / 60;
  std::vector<float> out(kFrames * 2);
  // Counts on across passes, so replacement one-shots cycle through the clips instead of
  // restarting at the first.
  int n = 0;
  // One-shots that have ended are replaced inside the timed pass, which keeps the load steady.
  for (auto _ : state) {
    while (audio.oneShotsPlaying() < state.range(0)) audio.PlayOneShot(clips[static_cast<size_t>(n++) % clips.size()], 0.5f);
    audio.RenderMix(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixOneFrame)->Arg(0)->Arg(4)->Arg(12)->Unit(benchmark::kMicrosecond);

}  // namespace
