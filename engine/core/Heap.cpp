// Engine::cHeap: boundary-tagged blocks in regions from malloc, exact small bins,
// 1 KB medium bins, one sorted large list, dedicated regions for big blocks, and a
// release rule that trims wholly free regions while the heap holds far more than it uses.
#include "engine/core/Heap.h"

#include <cassert>
#include <cstdlib>

namespace Engine {

struct cHeap::Block {
  std::size_t prevSize;   // see the layout in Heap.h
  std::size_t sizeFlags;
  Block* prevFree;        // valid only while free
  Block* nextFree;
};

struct cHeap::Region {
  Block* first;
  unsigned char* end;     // region start + size
  std::size_t size;       // bytes taken from systemAlloc
  Region* prev;
  Region* next;
};

namespace {

constexpr std::size_t kInUse = 1;      // bit 0: this block is in use
constexpr std::size_t kBelowInUse = 2; // bit 1: the block just below is in use
constexpr std::size_t kFlags = kInUse | kBelowInUse;
constexpr std::size_t kDescriptorBytes = 48;  // sizeof(Region) rounded up to 16
constexpr std::size_t kSentinelBytes = 16;    // previous-size and size words only

static_assert(sizeof(void*) == 8 && sizeof(std::size_t) == 8, "the heap layout is 64-bit");
static_assert(kDescriptorBytes + kSentinelBytes == cHeap::kRegionOverhead, "region overhead");
static_assert(cHeap::kSmallBins == 62 && cHeap::kMediumBins == 64, "size classes");

std::size_t roundUp(std::size_t value, std::size_t step) {
  return (value + step - 1) / step * step;
}

// Block size for a request of n bytes (n <= kMaxRequest).
std::size_t blockSizeFor(std::size_t n) {
  std::size_t size = roundUp(n + 8, cHeap::kAlignment);
  return size < cHeap::kMinBlock ? cHeap::kMinBlock : size;
}

static_assert(sizeof(cHeap::Block) == cHeap::kMinBlock, "a minimal block holds its header");
static_assert(sizeof(cHeap::Region) <= kDescriptorBytes, "descriptor fits its slot");

inline std::size_t sizeOf(const cHeap::Block* b) { return b->sizeFlags & ~kFlags; }
inline cHeap::Block* above(cHeap::Block* b) {
  return reinterpret_cast<cHeap::Block*>(reinterpret_cast<unsigned char*>(b) + sizeOf(b));
}
inline cHeap::Block* offset(cHeap::Block* b, std::size_t bytes) {
  return reinterpret_cast<cHeap::Block*>(reinterpret_cast<unsigned char*>(b) + bytes);
}
inline cHeap::Block* sentinelOf(const unsigned char* regionEnd) {
  return reinterpret_cast<cHeap::Block*>(const_cast<unsigned char*>(regionEnd) - kSentinelBytes);
}

} // namespace

cHeap::cHeap() = default;

cHeap::~cHeap() {
  cHeap::trim();
}

void* cHeap::systemAlloc(std::size_t size) {
  return std::malloc(size);
}

void cHeap::systemFree(void* p, std::size_t) {
  std::free(p);
}

std::uint64_t cHeap::systemBytes() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mSystemBytes;
}

std::uint64_t cHeap::peakSystemBytes() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mPeakSystemBytes;
}

std::uint64_t cHeap::bytesInUse() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mBytesInUse;
}

void* cHeap::allocate(std::size_t n) {
  if (n > kMaxRequest) return nullptr;
  const std::size_t size = blockSizeFor(n);

  std::lock_guard<std::mutex> lock(mMutex);
  Block* block = takeFromBins(size);
  if (block != nullptr) {
    binUnlink(block);
    carve(block, size);
  } else {
    block = acquireRegion(size);
    if (block == nullptr) return nullptr;
  }
  mBytesInUse += sizeOf(block);
  return reinterpret_cast<unsigned char*>(block) + kHeaderBytes;
}

// Finds a free block of at least `size` bytes without unlinking it, or null when
// a new region is needed.
cHeap::Block* cHeap::takeFromBins(std::size_t size) {
  if (size < kSmallLimit) {
    // Exact sizes: the head of the first non-empty bin at or above the request fits.
    for (std::size_t i = (size - kMinBlock) / kAlignment; i < kSmallBins; ++i)
      if (mSmallBins[i] != nullptr) return mSmallBins[i];
  }
  if (size < kLargeLimit) {
    const std::size_t from = size < kSmallLimit ? kSmallLimit : size;
    for (std::size_t i = (from - kSmallLimit) / 1024; i < kMediumBins; ++i)
      for (Block* b = mMediumBins[i]; b != nullptr; b = b->nextFree)
        if (sizeOf(b) >= size) return b;
  }
  if (mLargeTail == nullptr || sizeOf(mLargeTail) < size) return nullptr;
  // Sorted ascending: the first that fits is the best fit, nearest the head among equals.
  for (Block* b = mLargeHead; b != nullptr; b = b->nextFree)
    if (sizeOf(b) >= size) return b;
  return nullptr;
}

// Marks an unlinked free block in use, splitting off the rest when at least one
// minimal block remains; otherwise the block is handed out whole.
void cHeap::carve(Block* block, std::size_t size) {
  const std::size_t have = sizeOf(block);
  if (have >= size + kMinBlock) {
    block->sizeFlags = size | (block->sizeFlags & kBelowInUse) | kInUse;
    Block* rest = offset(block, size);
    rest->sizeFlags = (have - size) | kBelowInUse;
    Block* next = above(rest);
    next->prevSize = have - size;
    next->sizeFlags &= ~kBelowInUse;
    binInsert(rest);
  } else {
    block->sizeFlags |= kInUse;
    above(block)->sizeFlags |= kBelowInUse;
  }
}

cHeap::Block* cHeap::acquireRegion(std::size_t size) {
  std::size_t regionSize = size + kRegionOverhead;
  if (regionSize < kMinRegion) regionSize = kMinRegion;
  regionSize = roundUp(regionSize, kRegionGranularity);

  auto* start = static_cast<unsigned char*>(systemAlloc(regionSize));
  if (start == nullptr) return nullptr;
  assert(reinterpret_cast<std::uintptr_t>(start) % kAlignment == 0 &&
         "systemAlloc must return 16-byte aligned memory");

  auto* region = reinterpret_cast<Region*>(start);
  region->first = reinterpret_cast<Block*>(start + kDescriptorBytes);
  region->end = start + regionSize;
  region->size = regionSize;
  region->prev = nullptr;

  Block* first = region->first;
  Block* sentinel = sentinelOf(region->end);
  const std::size_t usable = static_cast<std::size_t>(
      reinterpret_cast<unsigned char*>(sentinel) - reinterpret_cast<unsigned char*>(first));
  // Nothing below the first block may ever be merged: bit 1 stays set for good.
  first->prevSize = reinterpret_cast<std::size_t>(region);
  sentinel->sizeFlags = kMinBlock | kInUse;

  const bool dedicated = size >= kDedicatedThreshold;
  if (!dedicated && usable >= size + kMinBlock) {
    first->sizeFlags = usable | kBelowInUse;  // free for a moment; carve splits it
    sentinel->prevSize = usable;
    carve(first, size);
  } else {
    first->sizeFlags = usable | kInUse | kBelowInUse;
    sentinel->sizeFlags |= kBelowInUse;
  }

  Region*& list = dedicated ? mDedicatedRegions : mRegions;
  region->next = list;
  if (list != nullptr) list->prev = region;
  list = region;

  mSystemBytes += regionSize;
  if (mSystemBytes > mPeakSystemBytes) mPeakSystemBytes = mSystemBytes;
  return first;
}

void cHeap::free(void* p) {
  if (p == nullptr) return;
  bool trimDue = false;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    Block* block = reinterpret_cast<Block*>(static_cast<unsigned char*>(p) - kHeaderBytes);
    mBytesInUse -= sizeOf(block);

    Region* dedicated = sizeOf(block) >= kDedicatedThreshold ? findDedicated(block) : nullptr;
    if (dedicated != nullptr) {
      if (dedicated->prev != nullptr) dedicated->prev->next = dedicated->next;
      else mDedicatedRegions = dedicated->next;
      if (dedicated->next != nullptr) dedicated->next->prev = dedicated->prev;
      mSystemBytes -= dedicated->size;
      systemFree(dedicated, dedicated->size);
    } else {
      if ((block->sizeFlags & kBelowInUse) == 0) {
        Block* below = reinterpret_cast<Block*>(reinterpret_cast<unsigned char*>(block) -
                                                block->prevSize);
        binUnlink(below);
        below->sizeFlags += sizeOf(block);  // its own flag bits stay
        block = below;
      }
      Block* next = above(block);
      if ((next->sizeFlags & kInUse) == 0) {
        binUnlink(next);
        block->sizeFlags += sizeOf(next);
      }
      block->sizeFlags &= ~kInUse;
      next = above(block);
      next->sizeFlags &= ~kBelowInUse;
      next->prevSize = sizeOf(block);
      binInsert(block);
    }

    // Release rule: while the heap holds more than the margin beyond what is in use,
    // every 1,025th free trims.
    if (mSystemBytes > mBytesInUse + kReleaseMargin && ++mReleaseCounter > kReleasePeriod) {
      mReleaseCounter = 0;
      trimDue = true;
    }
  }
  if (trimDue) trim();
}

cHeap::Region* cHeap::findDedicated(Block* block) const {
  auto* address = reinterpret_cast<unsigned char*>(block);
  for (Region* r = mDedicatedRegions; r != nullptr; r = r->next)
    if (reinterpret_cast<unsigned char*>(r->first) <= address && r->end >= address) return r;
  return nullptr;
}

void cHeap::binInsert(Block* block) {
  const std::size_t size = sizeOf(block);
  Block** head = nullptr;
  if (size < kSmallLimit) head = &mSmallBins[(size - kMinBlock) / kAlignment];
  else if (size < kLargeLimit) head = &mMediumBins[(size - kSmallLimit) / 1024];
  if (head != nullptr) {
    // Last freed, first reused.
    block->prevFree = nullptr;
    block->nextFree = *head;
    if (*head != nullptr) (*head)->prevFree = block;
    *head = block;
    return;
  }

  // The large list stays sorted by size, ascending.
  if (mLargeHead == nullptr) {
    block->prevFree = block->nextFree = nullptr;
    mLargeHead = mLargeTail = block;
  } else if (size <= sizeOf(mLargeHead)) {
    block->prevFree = nullptr;
    block->nextFree = mLargeHead;
    mLargeHead->prevFree = block;
    mLargeHead = block;
  } else if (size >= sizeOf(mLargeTail)) {
    block->prevFree = mLargeTail;
    block->nextFree = nullptr;
    mLargeTail->nextFree = block;
    mLargeTail = block;
  } else {
    Block* at = mLargeHead;
    while (sizeOf(at) < size) at = at->nextFree;  // stops before the tail at the latest
    block->nextFree = at;
    block->prevFree = at->prevFree;
    at->prevFree->nextFree = block;
    at->prevFree = block;
  }
}

void cHeap::binUnlink(Block* block) {
  const std::size_t size = sizeOf(block);
  Block** head;
  Block** tail = nullptr;
  if (size < kSmallLimit) head = &mSmallBins[(size - kMinBlock) / kAlignment];
  else if (size < kLargeLimit) head = &mMediumBins[(size - kSmallLimit) / 1024];
  else {
    head = &mLargeHead;
    tail = &mLargeTail;
  }
  if (block->prevFree != nullptr) block->prevFree->nextFree = block->nextFree;
  else *head = block->nextFree;
  if (block->nextFree != nullptr) block->nextFree->prevFree = block->prevFree;
  else if (tail != nullptr) *tail = block->prevFree;
}

void cHeap::trim() {
  std::lock_guard<std::mutex> lock(mMutex);
  Region* region = mRegions;
  while (region != nullptr) {
    Region* next = region->next;
    Block* first = region->first;
    if ((first->sizeFlags & kInUse) == 0 && above(first) == sentinelOf(region->end)) {
      binUnlink(first);
      if (region->prev != nullptr) region->prev->next = region->next;
      else mRegions = region->next;
      if (region->next != nullptr) region->next->prev = region->prev;
      mSystemBytes -= region->size;
      systemFree(region, region->size);
    }
    region = next;
  }
}

// The C library's operators serve new and delete unless the executable links the
// engine's replacement, whose strong definition takes precedence over this one.
__attribute__((weak)) cHeap* globalHeap() {
  return nullptr;
}

} // namespace Engine
