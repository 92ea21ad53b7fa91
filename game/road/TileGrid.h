#pragma once
// The 4 × 4 grid that dance pads and conveyor elements lie in, and the connected
// ways across it. A part's row and column come from where it sits on its tile (rows
// along z from the rear, columns along x from the left, each evenly spaced), so the
// parts may be authored in any order and nothing depends on how close two keys
// happen to be.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace cw {

// A step of a way: sideways within a row (towards smaller or larger x), or straight
// into the next row.
enum class WayDirection { Left = 0, Up = 1, Right = 2 };

// A way from the rear row to the front row: the cells in the order walked, the
// column it leaves the tile in, and the direction of its last step.
struct Way {
  std::vector<int> cells;
  int finalColumn = 0;
  WayDirection finalDirection = WayDirection::Up;
};

struct TileGrid {
  static constexpr int n = 4;  // columns per row and rows per tile
  static constexpr int cells = n * n;

  // `local` holds the parts' positions in the tile's own frame. On success `order[k]` is
  // the index of the part in cell k (row k / n, column k % n) and the result is empty;
  // otherwise the result says what is wrong with the layout and `order` is empty.
  static std::string Arrange(const std::vector<Vec3>& local, std::vector<int>& order);
  // Puts `parts`, lying on `tile`, into grid order. A layout that is not the grid keeps its
  // order, and the result says what is wrong with it.
  template <class T>
  static std::string Sort(const Transform& tile, std::vector<Ref<T>>& parts);

  // Draws a way that enters row 0 in `column` after a step in `direction`: each row
  // holds a sideways run of 2 to 4 cells or one cell straight ahead, starting where
  // the previous row ended; a way never turns back (after Left only Left or Up, after
  // Right only Up or Right) and turns after every straight step.
  static Way GenerateWay(int column, WayDirection direction);

  static int Row(int cell) { return cell / n; }
  static int Column(int cell) { return cell % n; }
  static int Cell(int row, int column) { return row * n + column; }
};

template <class T>
std::string TileGrid::Sort(const Transform& tile, std::vector<Ref<T>>& parts) {
  std::vector<Vec3> local;
  for (const Ref<T>& part : parts) {
    T* p = part.Get();
    if (!p) return "an entry is not a part of this tile";
    local.push_back(tile.InverseTransformPoint(p->transform().position()));
  }
  std::vector<int> order;
  if (std::string problem = Arrange(local, order); !problem.empty()) return problem;
  std::vector<Ref<T>> sorted;
  for (int index : order) sorted.push_back(parts[static_cast<size_t>(index)]);
  parts = std::move(sorted);
  return {};
}

}  // namespace cw
