#pragma once

namespace cw::bullet {

// Bullet's own allocations (tree nodes, the arrays a broadphase rebuild fills, contact pools past
// their room) come from the shared block pool (BlockPool): once play has reached its peak, Bullet
// takes nothing from the heap. Installed before main, ahead of any Bullet object.
class BulletMemory {
 public:
  static bool installed();
};

}  // namespace cw::bullet
