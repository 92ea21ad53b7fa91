// The 4 × 4 grid of dance pads and conveyor elements: each part's cell from where it lies on
// its tile, and the ways drawn across the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "WayShape.h"
#include "engine/core/Random.h"

using namespace cw;

namespace {

// Parts at the centres of a grid of columns 2.25 apart and rows 4 apart, in grid order.
std::vector<Vec3> Grid(float columnStep = 2.25f, float rowStep = 4.0f) {
  std::vector<Vec3> out;
  // Rows are the outer loop, so a part's index is 4 * row + column. Subtracting 1.5 centres the
  // grid: by default x runs -3.375, -1.125, 1.125, 3.375 and z runs -6, -2, 2, 6.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.push_back({(c - 1.5f) * columnStep, -0.15f, (r - 1.5f) * rowStep});
  return out;
}

// Arrange returns an empty string on success and fills order so that order[cell] is the index of
// the part lying in that cell.
TEST(TileGridLayout, CellsComeFromWherePartsLie) {
  struct Case {
    const char* name;
    std::vector<Vec3> parts;
  };
  std::vector<Vec3> shuffled = Grid();
  std::reverse(shuffled.begin(), shuffled.end());
  // The swap breaks the plain reversal, so that neither keeping nor reversing the input order
  // gives the right cells.
  std::swap(shuffled[3], shuffled[9]);
  // Keys 10 z + x of neighbours within 0.01: a comparison that truncates (a - b) * 100 sees them
  // equal and is not a strict weak ordering; positions tell them apart.
  std::vector<Vec3> jittered = Grid();
  // The offsets reach at most 0.008 in x and 0.0016 in z, far below the cell spacing, so each part
  // still belongs to its own cell.
  for (size_t i = 0; i < jittered.size(); ++i) jittered[i] += Vec3(0.004f * float(i % 3), 0, -0.0004f * float(i % 5));
  std::vector<Vec3> square = Grid(2.25f, 2.25f);
  std::reverse(square.begin(), square.end());
  Case cases[] = {{"authored in grid order", Grid()},
                  {"authored in any order", shuffled},
                  {"parts a few millimetres off their lines", jittered},
                  {"square cells (conveyor elements)", square}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> order;
    ASSERT_EQ(TileGrid::Arrange(c.parts, order), "");
    ASSERT_EQ(order.size(), 16u);
    std::set<int> used(order.begin(), order.end());
    EXPECT_EQ(used.size(), 16u) << "every part in one cell";
    // Each pair of cells is compared through the parts placed in them. Depth is compared only
    // between different rows, because jittered parts of one row differ slightly in z.
    for (int k = 0; k < 16; ++k) {
      const Vec3& p = c.parts[static_cast<size_t>(order[static_cast<size_t>(k)])];
      for (int j = 0; j < 16; ++j) {
        const Vec3& q = c.parts[static_cast<size_t>(order[static_cast<size_t>(j)])];
        if (TileGrid::Row(j) < TileGrid::Row(k)) {
          EXPECT_LT(q.z, p.z) << "rows from the rear";
        }
        if (TileGrid::Row(j) == TileGrid::Row(k) && TileGrid::Column(j) < TileGrid::Column(k)) {
          EXPECT_LT(q.x, p.x) << "columns from the left";
        }
      }
    }
  }
}

TEST(TileGridLayout, ALayoutThatIsNotAGridIsNamed) {
  struct Case {
    const char* name;
    std::vector<Vec3> parts;
    const char* says;
  };
  std::vector<Vec3> fifteen = Grid();
  fifteen.pop_back();
  std::vector<Vec3> doubled = Grid();
  // Part 5 moves onto part 6, which is row 1, column 2 as 6 = 4 * 1 + 2. The count is still 16, so
  // only a check for shared cells can find it.
  doubled[5] = doubled[6];
  std::vector<Vec3> offGrid = Grid();
  // This shifts the part from x = -1.125 to -0.025, almost midway between two columns, where
  // rounding to the nearest one would hide the error.
  offGrid[5].x += 1.1f;
  std::vector<Vec3> oneRow = Grid();
  for (Vec3& p : oneRow) p.z = 0;
  Case cases[] = {{"15 parts", fifteen, "expected 16 parts in 4 rows of 4, found 15"},
                  {"no parts", {}, "found 0"},
                  {"two parts in one cell", doubled, "share row 1, column 2"},
                  {"a part between two columns", offGrid, "off the evenly spaced grid"},
                  {"every part in one row", oneRow, "spread over 4 columns along x and 4 rows along z"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list starts filled to show that a failed Arrange empties it, leaving no stale order for
    // a caller to use.
    std::vector<int> order = {1, 2, 3};
    std::string problem = TileGrid::Arrange(c.parts, order);
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    EXPECT_TRUE(order.empty());
  }
}

TEST(TileGridWay, EveryWayIsConnectedAndNeverTurnsBack) {
  using D = WayDirection;
  struct Case {
    const char* name;
    int column;
    D entry;
    std::set<int> firstRowLengths;  // every length the first row takes over many draws
  };
  // Lengths include the starting cell and are limited by the edge. From column 1 a fresh way
  // covers 2 cells going left, or 2 to 3 going right. A fresh way always steps sideways first, so
  // 1 is missing there; after a sideways entry, 1 means straight on.
  Case cases[] = {
      {"a fresh tile starting in column 0 runs right", 0, D::Up, {2, 3, 4}},
      {"a fresh tile starting in column 1", 1, D::Up, {2, 3}},
      {"a fresh tile starting in column 3 runs left", 3, D::Up, {2, 3, 4}},
      {"after a step right in column 2: on right or straight", 2, D::Right, {1, 2}},
      {"after a step left in column 2: on left or straight", 2, D::Left, {1, 2, 3}},
      {"after a step left in column 0: one straight step", 0, D::Left, {1}},
      {"after a step right in column 3: one straight step", 3, D::Right, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<int> lengths;
    // Fixed seeds make the draws repeatable, and a failure names the seed that reproduces it.
    for (uint32_t seed = 1; seed <= 300; ++seed) {
      Random::InitState(seed);
      Way w = TileGrid::GenerateWay(c.column, c.entry);
      ASSERT_EQ(cwtest::WayShapeError(w.cells, c.column, c.entry, w.finalColumn, w.finalDirection), "") << "seed " << seed;
      int first = 0;
      for (int cell : w.cells) first += TileGrid::Row(cell) == 0;
      lengths.insert(first);
    }
    // The sets must be equal: a length that should be possible but never came up in 300 draws
    // fails as surely as a forbidden one.
    EXPECT_EQ(lengths, c.firstRowLengths);
  }
}

}  // namespace
