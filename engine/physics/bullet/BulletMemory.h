#pragma once

namespace cw::bullet {

// Bullet's own allocations (tree nodes, the arrays a broadphase rebuild fills, contact pools past
// their room) come from free lists by size that keep what is handed back: once play has reached
// its peak, Bullet takes nothing from the heap. Installed before main, ahead of any Bullet object.
class BulletMemory {
 public:
  // Blocks taken from the heap so far and blocks waiting on the free lists (for tests and tools).
  static long long heapBlocks();
  static long long freeBlocks();
  static bool installed();
  // Tops the lists up with free blocks of each size up to 64 KiB: room for a new peak in play (one
  // more contact, an array doubled) that takes nothing from the heap then.
  static void TopUp();
};

}  // namespace cw::bullet
