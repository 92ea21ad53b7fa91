#pragma once
// What every way across a 4 × 4 tile grid must look like, checked cell by cell.
#include <string>
#include <vector>

#include "game/road/TileGrid.h"

namespace cwtest {

inline const char* Name(cw::WayDirection d) {
  return d == cw::WayDirection::Left ? "Left" : d == cw::WayDirection::Right ? "Right" : "Up";
}

// Empty when `cells` is a way that enters row 0 in `column` after a step `entry` and
// leaves in `finalColumn` after a step `finalDirection`; otherwise what is wrong.
inline std::string WayShapeError(const std::vector<int>& cells, int column, cw::WayDirection entry, int finalColumn,
                                 cw::WayDirection finalDirection) {
  using cw::TileGrid;
  using D = cw::WayDirection;
  std::vector<std::vector<int>> rows(TileGrid::n);
  int lastRow = 0;
  for (int cell : cells) {
    int r = TileGrid::Row(cell);
    if (r < lastRow) return "the way goes back to row " + std::to_string(r);
    lastRow = r;
    rows[static_cast<size_t>(r)].push_back(TileGrid::Column(cell));
  }
  int c = column;
  D d = entry;
  for (int r = 0; r < TileGrid::n; ++r) {
    const std::vector<int>& row = rows[static_cast<size_t>(r)];
    std::string at = "row " + std::to_string(r) + ": ";
    if (row.empty()) return at + "no cell";
    if (row.front() != c) return at + "starts in column " + std::to_string(row.front()) + ", not where the way stood (" + std::to_string(c) + ")";
    D step = D::Up;
    if (row.size() > 1) step = row[1] > row[0] ? D::Right : D::Left;
    for (size_t i = 1; i < row.size(); ++i)
      if (row[i] - row[i - 1] != (step == D::Right ? 1 : -1)) return at + "not one contiguous run";
    if (step == D::Up && row.size() != 1) return at + "a straight step of more than one cell";
    if (step == D::Left && d == D::Right) return at + "turns back left after a step right";
    if (step == D::Right && d == D::Left) return at + "turns back right after a step left";
    if (d == D::Up && step == D::Up) return at + "two straight steps in a row";
    c = row.back();
    d = step;
  }
  if (finalColumn != c) return "final column " + std::to_string(finalColumn) + ", but the way ends in " + std::to_string(c);
  if (finalDirection != d) return std::string("final direction ") + Name(finalDirection) + ", but the last step is " + Name(d);
  return {};
}

}  // namespace cwtest
