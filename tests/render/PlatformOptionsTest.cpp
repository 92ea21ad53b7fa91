// Command-line modes of every executable.
#include <gtest/gtest.h>

#include "engine/platform/PlatformOptions.h"

namespace cw {
namespace {

// Feeds argument lists to ParsePlatformOptions and checks the options or the error that comes
// back. Each table row holds the arguments after the program name, whether parsing succeeds, and
// either the expected fields or a fragment of the error text. A second test checks that arguments
// the platform does not know are handed on in their order.
struct OptionsCase {
  std::vector<const char*> args;
  bool ok;
  PlatformMode mode;
  int width, height, frames;
  const char* errorMentions;
};

TEST(PlatformOptions, ParsesModesSizesAndRejectsBadValues) {
  // Rows without a size show the default of 540 by 960. A screenshot runs 30 frames unless
  // --frames says otherwise. In failing rows the mode and numbers are fillers that are not
  // compared.
  const OptionsCase cases[] = {
      {{}, true, PlatformMode::Window, 540, 960, 0, ""},
      {{"--window", "720x1280"}, true, PlatformMode::Window, 720, 1280, 0, ""},
      {{"--headless", "--frames", "100"}, true, PlatformMode::Headless, 540, 960, 100, ""},
      {{"--screenshot", "a.png"}, true, PlatformMode::Screenshot, 540, 960, 30, ""},
      {{"--screenshot", "a.png", "--frames", "3", "--window", "100x200"}, true, PlatformMode::Screenshot, 100, 200, 3, ""},
      {{"--window", "720"}, false, PlatformMode::Window, 0, 0, 0, "WIDTHxHEIGHT"},
      {{"--window", "0x10"}, false, PlatformMode::Window, 0, 0, 0, "--window"},
      {{"--frames", "-2"}, false, PlatformMode::Window, 0, 0, 0, "--frames"},
      {{"--frames"}, false, PlatformMode::Window, 0, 0, 0, "needs a value"},
      {{"--headless", "--screenshot", "a.png"}, false, PlatformMode::Window, 0, 0, 0, "cannot be combined"},
      {{"--screenshot", "a.png", "--frames", "0"}, false, PlatformMode::Window, 0, 0, 0, "at least one frame"},
  };
  for (const auto& c : cases) {
    // Parsing starts after the program name, so each list needs one in front.
    std::vector<const char*> argv = {"game"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(argv.size() > 1 ? argv[1] : "(none)");
    // Fresh options for each row, so no value carries over from the row before.
    PlatformOptions o;
    std::string error;
    ASSERT_EQ(ParsePlatformOptions(static_cast<int>(argv.size()), argv.data(), o, error), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.errorMentions), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(o.mode, c.mode);
    EXPECT_EQ(o.width, c.width);
    EXPECT_EQ(o.height, c.height);
    EXPECT_EQ(o.frames, c.frames);
  }
}

TEST(PlatformOptions, KeepsUnknownArgumentsForTheApplication) {
  const char* argv[] = {"game", "--level", "3", "--stats", "--autopilot"};
  PlatformOptions o;
  std::string error;
  ASSERT_TRUE(ParsePlatformOptions(5, argv, o, error));
  EXPECT_TRUE(o.stats);
  // --stats is taken out as a known flag, while the unknown --level keeps its value 3 right behind
  // it.
  EXPECT_EQ(o.rest, (std::vector<std::string>{"--level", "3", "--autopilot"}));
}

}  // namespace
}  // namespace cw
