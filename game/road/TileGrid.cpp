/*
 * Turns loose part positions into a cell order and draws random connected ways over the same cell
 * numbering. Arrange takes the grid's origin and spacing from the outermost parts, rounds each
 * part to a cell and gives up at the first misfit. GenerateWay walks the rows from the rear, and
 * each row's direction limits what the next may draw.
 */
#include "game/road/TileGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Random.h"

namespace cw {

namespace {

// Parts this close to a grid line along an axis belong to it (a quarter of a step).
constexpr float kSnap = 0.25f;
constexpr float kMinStep = 0.01f;

std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  return buf;
}

}  // namespace

std::string TileGrid::Arrange(const std::vector<Vec3>& local, std::vector<int>& order) {
  order.clear();
  if (local.size() != static_cast<size_t>(cells))
    return "expected " + std::to_string(cells) + " parts in " + std::to_string(n) + " rows of " + std::to_string(n) +
           ", found " + std::to_string(local.size());
  float minX = local[0].x, maxX = local[0].x, minZ = local[0].z, maxZ = local[0].z;
  for (const Vec3& p : local) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  // Four columns have three gaps between them: parts from x = -3 to 3 give a step of 2.
  float stepX = (maxX - minX) / (n - 1);
  float stepZ = (maxZ - minZ) / (n - 1);
  // The negated comparison also turns away a NaN step, and the minimum keeps the divisions below
  // from blowing up.
  if (!(stepX >= kMinStep) || !(stepZ >= kMinStep))
    return "expected the parts spread over " + std::to_string(n) + " columns along x and " + std::to_string(n) +
           " rows along z";
  std::vector<int> cellOf(static_cast<size_t>(cells), -1);
  for (size_t i = 0; i < local.size(); ++i) {
    float fx = (local[i].x - minX) / stepX;
    float fz = (local[i].z - minZ) / stepZ;
    int column = static_cast<int>(std::lround(fx));
    int row = static_cast<int>(std::lround(fz));
    // With x from -3 to 3, a part at -0.7 lands at 1.15 and counts as column 1, while one at -0.4
    // lands at 1.3 and is refused.
    if (std::abs(fx - static_cast<float>(column)) > kSnap || std::abs(fz - static_cast<float>(row)) > kSnap)
      return "part " + std::to_string(i) + " at (" + Num(local[i].x) + ", " + Num(local[i].z) +
             ") is off the evenly spaced grid of its tile";
    int& slot = cellOf[static_cast<size_t>(Cell(row, column))];
    if (slot >= 0)
      return "parts " + std::to_string(slot) + " and " + std::to_string(i) + " share row " + std::to_string(row) +
             ", column " + std::to_string(column);
    slot = static_cast<int>(i);
  }
  // As many parts as cells and no cell taken twice leave no -1 behind, so every entry is a valid
  // part index.
  order = std::move(cellOf);
  return {};
}

Way TileGrid::GenerateWay(int column, WayDirection direction) {
  auto coin = [] { return Random::Range(0, 2) == 0; };
  Way way;
  int c = std::clamp(column, 0, n - 1);
  WayDirection d = direction;
  for (int r = 0; r < n; ++r) {
    WayDirection row;
    switch (d) {
      case WayDirection::Left: row = coin() ? WayDirection::Left : WayDirection::Up; break;
      case WayDirection::Right: row = coin() ? WayDirection::Up : WayDirection::Right; break;
      default:
        if (c == 0) row = WayDirection::Right;
        else if (c == n - 1) row = WayDirection::Left;
        else row = coin() ? WayDirection::Left : WayDirection::Right;
    }
    // m counts the row's cells including the one entered. Going right from column 1 there are 3
    // left, so the draw gives 2 or 3.
    int m = 1;
    if (row == WayDirection::Right) m = n - c;
    if (row == WayDirection::Left) m = c + 1;
    if (row != WayDirection::Up) {
      if (m > 1) m = Random::Range(2, m + 1);
      else row = WayDirection::Up;  // at the edge it would run towards: one straight step
    }
    int step = row == WayDirection::Left ? -1 : row == WayDirection::Right ? 1 : 0;
    way.cells.push_back(Cell(r, c));
    for (int k = 1; k < m; ++k) {
      c += step;
      way.cells.push_back(Cell(r, c));
    }
    // Carries the direction really walked, so a run turned straight at the edge makes the next row
    // go sideways.
    d = row;
  }
  way.finalColumn = c;
  way.finalDirection = d;
  return way;
}

}  // namespace cw
