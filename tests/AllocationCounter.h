#pragma once
// Counts every heap allocation of the program that includes it, by a malloc of its own in front of
// the C library's (operator new calls malloc). Include it in exactly one file of a test or
// benchmark program. The sanitizers' allocator cannot be stood in front of: there the counter
// stays 0.
#include <atomic>
#include <cstddef>

namespace cwtest {
inline std::atomic<long long> allocationCount{0};
}  // namespace cwtest

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
  cwtest::allocationCount.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
  cwtest::allocationCount.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
  cwtest::allocationCount.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
int posix_memalign(void** p, size_t a, size_t n) {
  cwtest::allocationCount.fetch_add(1, std::memory_order_relaxed);
  *p = __libc_memalign(a, n);
  return *p ? 0 : 12;  // ENOMEM
}
void* aligned_alloc(size_t a, size_t n) {
  cwtest::allocationCount.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(a, n);
}
void free(void* p) { __libc_free(p); }
}
#endif
