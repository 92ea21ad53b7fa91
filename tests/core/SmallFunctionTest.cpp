// The small callable: held inline or on the heap by size, copied and moved as a value, every
// capture destroyed exactly once.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

#include "engine/core/SmallFunction.h"

using cw::SmallFunction;

namespace {

struct Counted {
  static inline int alive = 0;
  int value;
  explicit Counted(int v) : value(v) { ++alive; }
  Counted(const Counted& o) noexcept : value(o.value) { ++alive; }
  ~Counted() { --alive; }
};

template <class Capture>
void CheckValueSemantics(Capture extra) {
  {
    SmallFunction<int(int)> f = [c = Counted(2), extra](int x) { return c.value * x + static_cast<int>(extra.size()); };
    ASSERT_TRUE(f);
    const int base = static_cast<int>(extra.size());
    EXPECT_EQ(f(5), 10 + base);
    SmallFunction<int(int)> copy = f;
    SmallFunction<int(int)> moved = std::move(f);
    EXPECT_FALSE(f);  // NOLINT: a moved-from function is empty
    EXPECT_EQ(copy(1), 2 + base);
    EXPECT_EQ(moved(3), 6 + base);
    copy = moved;
    moved = nullptr;
    EXPECT_FALSE(moved);
    EXPECT_EQ(copy(4), 8 + base);
    EXPECT_EQ(Counted::alive, 1);
  }
  EXPECT_EQ(Counted::alive, 0);
}

TEST(SmallFunction, SmallAndLargeCapturesBehaveAsValues) {
  CheckValueSemantics(std::array<char, 1>{});    // held inline
  CheckValueSemantics(std::array<char, 200>{});  // too large: held on the heap
}

TEST(SmallFunction, EmptyCallablesStayEmpty) {
  EXPECT_FALSE(SmallFunction<void()>());
  EXPECT_FALSE(SmallFunction<void()>(nullptr));
  EXPECT_FALSE(SmallFunction<void()>(std::function<void()>()));
  EXPECT_FALSE(SmallFunction<void()>(static_cast<void (*)()>(nullptr)));
  int calls = 0;
  SmallFunction<void()> f = std::function<void()>([&] { ++calls; });
  f();
  EXPECT_EQ(calls, 1);
}

}  // namespace
