// Clips from Ogg Vorbis files: a good one decodes to its rate, channels, length and sound; a
// damaged, cut, foreign or missing one is a data error naming the file and what was expected.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "AudioTestSupport.h"
#include "TestSupport.h"
#include "engine/data/Assets.h"

using namespace cw;

namespace {

// Decodes a known tone, whole or damaged, and checks either the resulting clip or the wording of
// the refusal. ToneBytes supplies the raw file, which tests cut or alter in memory before handing
// it to the decoder; Floats prepares decoded samples for the frequency measure. The last test
// takes the same path through the asset loader, where errors must also name the file.
std::string ToneBytes() {
  std::ifstream in(std::string(CW_TEST_DATA_DIR) + "/audio/tone.ogg", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Dividing by 32768 maps -32768 to -1 and 32767 to just under 1. Level reads the result as one
// channel, so this suits mono clips.
std::vector<float> Floats(const AudioClip& clip) {
  std::vector<float> out;
  for (int16_t v : clip.samples()) out.push_back(static_cast<float>(v) / 32768.0f);
  return out;
}

TEST(AudioClip, AGoodClipDecodesToItsRateChannelsLengthAndSound) {
  std::string error;
  auto clip = AudioClip::FromOggVorbis(ToneBytes(), "tone", &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->sampleRate(), 22050);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frames(), 11025u);  // half a second, to the frame
  const auto s = Floats(*clip);
  // The rate must be passed: at the default 44100, asking for 440 would measure 220 Hz in this
  // clip.
  const double tone = cwtest::Level(s, 440, 22050);
  EXPECT_GT(tone, 0.5);
  // An octave down and up, where the tone would land if decoded at half or double speed. Half a
  // second holds whole cycles of all three (110, 220, 440), so the tone does not leak into its
  // neighbours.
  EXPECT_LT(cwtest::Level(s, 220, 22050), 0.01 * tone);
  EXPECT_LT(cwtest::Level(s, 880, 22050), 0.01 * tone);
}

TEST(AudioClip, DamagedCutAndForeignFilesAreRefusedWithWhatWasExpected) {
  const std::string good = ToneBytes();
  // An unreadable file gives an empty string, which would make the cuts below meaningless.
  ASSERT_GT(good.size(), 200u);
  // Each Ogg page begins with "OggS", so cutting here leaves whole pages but loses the one that
  // ends the stream.
  const size_t lastPage = good.rfind("OggS");
  std::string flipped = good;
  // XOR with a nonzero value is certain to change the byte and keeps the length, so only the
  // checksum can tell.
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x5a);
  const struct {
    const char* name;
    std::string bytes;
    const char* says;
  } rows[] = {
      {"empty", "", "got an empty file"},
      {"a picture", "\x89PNG\r\n\x1a\n....", "does not begin with an Ogg page"},
      {"cut in the middle of a page", good.substr(0, good.size() / 2), "cut short"},
      {"cut before its last page", good.substr(0, lastPage), "its last page does not end the stream"},
      {"a changed byte", flipped, "checksum"},
      {"more after its end", good + "trailing", "more bytes after the page that ends its stream"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string error;
    EXPECT_FALSE(AudioClip::FromOggVorbis(row.bytes, "x", &error));
    EXPECT_NE(error.find("expected"), std::string::npos) << error;
    EXPECT_NE(error.find(row.says), std::string::npos) << error;
  }
}

TEST(AudioClip, ThroughTheAssetsABadOrMissingFileIsADataErrorNamingIt) {
  cwtest::TempDir assets;
  assets.Write("sounds/cut.ogg", ToneBytes().substr(0, 900));
  // The engine is set up on the temporary folder before the loads below look for their files
  // there.
  Engine engine(cwtest::TestConfig(assets.path()));
  std::string error;
  EXPECT_FALSE(Assets::TryLoad<AudioClip>("sounds/cut.ogg", &error));
  EXPECT_NE(error.find("sounds/cut.ogg"), std::string::npos) << error;
  EXPECT_NE(error.find("expected an Ogg Vorbis clip"), std::string::npos) << error;

  EXPECT_FALSE(Assets::TryLoad<AudioClip>("sounds/none.ogg", &error));
  EXPECT_NE(error.find("sounds/none.ogg"), std::string::npos) << error;
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

}  // namespace
