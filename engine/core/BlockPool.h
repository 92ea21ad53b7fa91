#pragma once
// Blocks kept on free lists by size, in powers of two from 16 bytes to 1 MiB (larger ones go to
// the heap and back): what is handed back is handed out again, so once play has reached its peak
// the users take nothing from the heap. Bullet's allocations and routine frames come from here.
// Under AddressSanitizer every block is the heap's own, so a block used after its end is caught.
#include <cstddef>

namespace cw {

class BlockPool {
 public:
  static void* Take(size_t size);
  static void Give(void* block);
  // Tops the lists up with free blocks of each size up to 64 KiB: room for a new peak in play (one
  // more contact, an array doubled, a routine of a new size) that then takes nothing from the heap.
  static void TopUp();
  // Whether blocks are kept at all (not under AddressSanitizer).
  static bool pooling();
  // Blocks taken from the heap so far and blocks waiting on the free lists (for tests and tools).
  static long long heapBlocks();
  static long long freeBlocks();
};

}  // namespace cw
