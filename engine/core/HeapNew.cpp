// The global operator new and delete family over one engine heap. Throwing forms
// throw std::bad_alloc on exhaustion, nothrow forms return null. Linked only into
// executables built with the engine heap switched on.
#include "engine/core/Heap.h"

#include <cstdint>
#include <new>

namespace {

// Built on first use in static storage and never destroyed, so frees made by static
// destructors that run late at exit still find a live heap. Local statics are
// initialised under the C++ runtime's guard, which does not allocate.
Engine::cHeap& heap() {
  alignas(Engine::cHeap) static unsigned char storage[sizeof(Engine::cHeap)];
  static Engine::cHeap* const instance = new (storage) Engine::cHeap(true);
  return *instance;
}

void* allocateOrThrow(std::size_t n) {
  for (;;) {
    if (void* p = heap().allocate(n)) return p;
    // A new handler may free memory and ask for another try.
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* allocateNoThrow(std::size_t n) noexcept {
  try {
    return allocateOrThrow(n);
  } catch (...) {
    return nullptr;
  }
}

// Alignments up to 16 come straight from the heap. A stricter alignment takes
// n + alignment bytes and stores the heap's own pointer in the word just below the
// aligned pointer: the heap pointer is 16-aligned, so the aligned pointer lies 8 to
// alignment - 8 bytes above it and at most n bytes follow it.
void* allocateAlignedOrThrow(std::size_t n, std::align_val_t alignment) {
  const std::size_t align = static_cast<std::size_t>(alignment);
  if (align <= Engine::cHeap::kAlignment) return allocateOrThrow(n);
  if (n > Engine::cHeap::kMaxRequest - align) throw std::bad_alloc();
  auto* raw = static_cast<unsigned char*>(allocateOrThrow(n + align));
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
  auto* aligned = reinterpret_cast<unsigned char*>((address + align - 1) & ~(align - 1));
  reinterpret_cast<void**>(aligned)[-1] = raw;
  return aligned;
}

void* allocateAlignedNoThrow(std::size_t n, std::align_val_t alignment) noexcept {
  try {
    return allocateAlignedOrThrow(n, alignment);
  } catch (...) {
    return nullptr;
  }
}

void release(void* p) noexcept {
  heap().free(p);
}

void releaseAligned(void* p, std::align_val_t alignment) noexcept {
  if (p != nullptr && static_cast<std::size_t>(alignment) > Engine::cHeap::kAlignment)
    p = reinterpret_cast<void**>(p)[-1];
  heap().free(p);
}

} // namespace

namespace Engine {

cHeap* globalHeap() {
  return &heap();
}

} // namespace Engine

void* operator new(std::size_t n) { return allocateOrThrow(n); }
void* operator new[](std::size_t n) { return allocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocateNoThrow(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocateNoThrow(n); }

void* operator new(std::size_t n, std::align_val_t a) { return allocateAlignedOrThrow(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocateAlignedOrThrow(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocateAlignedNoThrow(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocateAlignedNoThrow(n, a);
}

void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

void operator delete(void* p, std::align_val_t a) noexcept { releaseAligned(p, a); }
void operator delete[](void* p, std::align_val_t a) noexcept { releaseAligned(p, a); }
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { releaseAligned(p, a); }
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept { releaseAligned(p, a); }
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
  releaseAligned(p, a);
}
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
  releaseAligned(p, a);
}
