// The program's operator new and delete over malloc and free, counting every
// allocation.
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
size_t gAllocations = 0;
}

size_t bench::allocationCount() { return gAllocations; }

void* operator new(size_t size) {
  ++gAllocations;
  // malloc(0) may return null, which the test would take for exhausted memory, so a request for
  // zero bytes asks for one.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Forwards to the scalar form, which does the counting, so an array allocation counts once, not
// twice.
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  ++gAllocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
