/*
 * A static object's constructor points Bullet's allocator hooks at the block pool during static
 * initialization.
 */
#include "engine/physics/bullet/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include "engine/core/BlockPool.h"

namespace cw::bullet {
namespace {

bool installed = false;

struct Installer {
  Installer() {
    // Without pooling, Bullet keeps its current allocator and installed() stays false.
    if (!BlockPool::pooling()) return;
    installed = true;
    btAlignedAllocSetCustom(BlockPool::Take, BlockPool::Give);
  }
};
const Installer installer;

}  // namespace

bool BulletMemory::installed() { return cw::bullet::installed; }

}  // namespace cw::bullet
