// Building the interface's draw list allocates nothing once its pictures are packed and its texts
// broken into lines: the steady frames of a screen of sprites, texts and their effects.
#include <gtest/gtest.h>

#include "tests/AllocationCounter.h"
#include "engine/ui/CanvasDrawList.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "tests/ui/UiFixture.h"

using namespace cw;

namespace {

class CanvasAllocations : public cwtest::UiFixture {
 protected:
  CanvasAllocations() : UiFixture(390, 844) {}
};

TEST_F(CanvasAllocations, SteadyFramesOfAScreenBuildTheirDrawListWithoutAllocating) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' allocator cannot be counted";
#endif
  auto disc = Sprite::Disc(96), panel = Sprite::RoundedRect(300, 120, 24);
  ImageOn(Element("Panel", {{0, 1}, {0, 1}, {0, 1}, {20, -20}, {600, 160}}), {0, 0, 0, 0.5f}).sprite = panel;
  ImageOn(Element("Knob", {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {120, 120}})).sprite = disc;
  RectTransform& label = Element("Label", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -200}, {900, 120}});
  Text& t = label.gameObject().AddComponent<Text>();
  t.text = "Level 100: the longest word wraps";
  t.fontSize = 64;
  label.gameObject().AddComponent<Shadow>();
  RectTransform& count = Element("Count", {{0, 1}, {0, 1}, {0, 1}, {40, -40}, {400, 80}});
  Text& c = count.gameObject().AddComponent<Text>();
  c.text = "12";
  count.gameObject().AddComponent<Outline>();

  CanvasDrawList list;
  for (int frame = 0; frame < 3; ++frame) module().BuildDrawList(list, 390, 844);
  const long long before = cwtest::allocationCount.load();
  for (int frame = 0; frame < 100; ++frame) module().BuildDrawList(list, 390, 844);
  EXPECT_EQ(cwtest::allocationCount.load() - before, 0);
  EXPECT_EQ(list.batches.size(), 1u);

  // A changed text breaks again and places its new glyphs, then is steady again.
  c.text = "13";
  module().BuildDrawList(list, 390, 844);
  const long long changed = cwtest::allocationCount.load();
  for (int frame = 0; frame < 100; ++frame) module().BuildDrawList(list, 390, 844);
  EXPECT_EQ(cwtest::allocationCount.load() - changed, 0);
}

}  // namespace
