#include "engine/core/BlockPool.h"

#include <cstddef>
#include <cstdlib>
#include <mutex>

namespace cw {
namespace {

// Sizes in powers of two from 16 bytes to 1 MiB; larger blocks go straight to the heap and back.
constexpr int kFirstShift = 4;
constexpr int kClasses = 17;
constexpr int kDirect = -1;

// Every block starts with this, so that a freed pointer finds its list; 16 bytes keep the payload
// aligned as malloc's (Bullet aligns further on top).
struct alignas(16) Header {
  Header* next;
  int sizeClass;
};

struct Lists {
  std::mutex mutex;
  Header* heads[kClasses] = {};
  int lengths[kClasses] = {};
  long long heapBlocks = 0, freeBlocks = 0;
};

Lists& lists() {
  static Lists l;
  return l;
}

int ClassOf(size_t size) {
  for (int c = 0; c < kClasses; ++c)
    if (size <= (size_t{1} << (kFirstShift + c))) return c;
  return kDirect;
}

Header* Fresh(int c, size_t size) {
  const size_t room = c == kDirect ? size : (size_t{1} << (kFirstShift + c));
  auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + room));
  if (h) h->sizeClass = c;
  return h;
}

void* TakeBlock(size_t size) {
  const int c = ClassOf(size);
  Lists& l = lists();
  Header* h = nullptr;
  {
    std::lock_guard<std::mutex> lock(l.mutex);
    if (c != kDirect && l.heads[c]) {
      h = l.heads[c];
      l.heads[c] = h->next;
      --l.lengths[c];
      --l.freeBlocks;
    } else {
      ++l.heapBlocks;
    }
  }
  if (!h && !(h = Fresh(c, size))) return nullptr;
  h->next = nullptr;
  return h + 1;
}

void GiveBlock(void* p) {
  if (!p) return;
  Header* h = static_cast<Header*>(p) - 1;
  Lists& l = lists();
  if (h->sizeClass == kDirect) {
    {
      std::lock_guard<std::mutex> lock(l.mutex);
      --l.heapBlocks;
    }
    std::free(h);
    return;
  }
  std::lock_guard<std::mutex> lock(l.mutex);
  h->next = l.heads[h->sizeClass];
  l.heads[h->sizeClass] = h;
  ++l.lengths[h->sizeClass];
  ++l.freeBlocks;
}

// Under AddressSanitizer the heap's own checks matter more than the reuse.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPool = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPool = false;
#else
constexpr bool kPool = true;
#endif
#else
constexpr bool kPool = true;
#endif

// What a top-up leaves on each list: a few dozen of the small blocks play makes most of (contact
// algorithms, manifold entries), some of the middle ones, and two of each size up to 64 KiB, for
// an array doubling (the pair cache's pairs and its two index tables); about 300 KiB in all.
constexpr size_t kTopUpLargest = size_t{64} << 10;
int TopUpCount(size_t blockSize) { return blockSize <= 256 ? 64 : blockSize <= 4096 ? 8 : 2; }

}  // namespace

void* BlockPool::Take(size_t size) { return kPool ? TakeBlock(size) : std::malloc(size); }

void BlockPool::Give(void* block) {
  if (kPool) GiveBlock(block);
  else std::free(block);
}

bool BlockPool::pooling() { return kPool; }

void BlockPool::TopUp() {
  if (!kPool) return;
  for (int c = 0; c < kClasses && (size_t{1} << (kFirstShift + c)) <= kTopUpLargest; ++c) {
    const int want = TopUpCount(size_t{1} << (kFirstShift + c));
    Lists& l = lists();
    std::lock_guard<std::mutex> lock(l.mutex);
    while (l.lengths[c] < want) {
      Header* h = Fresh(c, 0);
      if (!h) return;
      h->next = l.heads[c];
      l.heads[c] = h;
      ++l.lengths[c];
      ++l.freeBlocks;
      ++l.heapBlocks;
    }
  }
}

long long BlockPool::heapBlocks() {
  std::lock_guard<std::mutex> lock(lists().mutex);
  return lists().heapBlocks;
}

long long BlockPool::freeBlocks() {
  std::lock_guard<std::mutex> lock(lists().mutex);
  return lists().freeBlocks;
}

}  // namespace cw
