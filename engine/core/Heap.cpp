// Engine::cHeap: boundary-tagged blocks in regions from malloc, exact small size
// classes that are reused without merging, 1 KB medium bins, one sorted large list,
// dedicated regions for big blocks, and a release rule that trims wholly free regions
// while the heap holds far more than it uses.
#include "engine/core/Heap.h"

#include <sched.h>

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

// Markers in prevFree while waiting small blocks are being merged (see consolidate);
// linked free blocks hold null or a 16-aligned address there.
cHeap::Block* const kPending = reinterpret_cast<cHeap::Block*>(1);
cHeap::Block* const kAbsorbed = reinterpret_cast<cHeap::Block*>(2);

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

inline std::size_t smallIndex(std::size_t size) { return (size - cHeap::kMinBlock) / cHeap::kAlignment; }
inline std::size_t mediumIndex(std::size_t size) { return (size - cHeap::kSmallLimit) / 1024; }

} // namespace

// Uncontended, taking the lock is one atomic exchange and leaving it a plain store.
void cHeap::lock() const {
  while (mLocked.exchange(true, std::memory_order_acquire)) {
    for (int spins = 0; mLocked.load(std::memory_order_relaxed); ++spins) {
      if (spins < 64) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
      } else {
        sched_yield();
      }
    }
  }
}

void cHeap::unlock() const {
  mLocked.store(false, std::memory_order_release);
}

class cHeap::ScopedLock {
public:
  explicit ScopedLock(const cHeap& heap) : heap_(heap) { heap_.lock(); }
  ~ScopedLock() { heap_.unlock(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

private:
  const cHeap& heap_;
};

// The calling thread's cache of small blocks for the one heap with thread caches.
// Trivial, so reaching it costs no guard; the flusher below registers on first use.
struct ThreadCache {
  cHeap* owner;
  std::uint64_t bytes;
  cHeap::Block* head[cHeap::kSmallBins];
  cHeap::Block* tail[cHeap::kSmallBins];
  std::uint32_t count[cHeap::kSmallBins];
};
static thread_local ThreadCache tCache;

// Gives a finishing thread's cached blocks back to their heap.
struct ThreadCacheFlusher {
  ~ThreadCacheFlusher() {
    if (tCache.owner != nullptr) tCache.owner->flushThreadCache();
  }
};

cHeap::cHeap(bool threadCaches) : mThreadCaches(threadCaches) {}

cHeap::~cHeap() {
  if (mThreadCaches && tCache.owner == this) flushThreadCache();
  cHeap::trim();
}

void* cHeap::systemAlloc(std::size_t size) {
  return std::malloc(size);
}

void cHeap::systemFree(void* p, std::size_t) {
  std::free(p);
}

std::uint64_t cHeap::systemBytes() const {
  ScopedLock lock(*this);
  return mSystemBytes;
}

std::uint64_t cHeap::peakSystemBytes() const {
  ScopedLock lock(*this);
  return mPeakSystemBytes;
}

std::uint64_t cHeap::bytesInUse() const {
  const std::uint64_t cached = tCache.owner == this ? tCache.bytes : 0;
  ScopedLock lock(*this);
  return mBytesInUse - cached;
}

void* cHeap::allocate(std::size_t n) {
  if (n > kMaxRequest) return nullptr;
  const std::size_t size = blockSizeFor(n);
  if (mThreadCaches && size < kSmallLimit) {
    if (tCache.owner == this) {
      const std::size_t index = smallIndex(size);
      Block* block = tCache.head[index];
      if (block != nullptr) {
        tCache.head[index] = block->nextFree;
        --tCache.count[index];
        tCache.bytes -= size;
        return reinterpret_cast<unsigned char*>(block) + kHeaderBytes;
      }
      block = refillCache(size);
      if (block != nullptr) return reinterpret_cast<unsigned char*>(block) + kHeaderBytes;
    } else if (tCache.owner == nullptr) {
      static thread_local ThreadCacheFlusher flusher;
      (void)flusher;
      tCache.owner = this;
    }
  }
  return lockedAllocate(size);
}

// Takes the cache's class of `size` from the heap's bin of that exact size: up to
// kCacheRefill blocks, one of them handed out. Null when that bin is empty.
cHeap::Block* cHeap::refillCache(std::size_t size) {
  const std::size_t index = smallIndex(size);
  ScopedLock lock(*this);
  Block* first = mSmallBins[index];
  if (first == nullptr) return nullptr;
  Block* last = first;
  std::uint32_t taken = 1;
  while (taken < kCacheRefill && last->nextFree != nullptr) {
    last = last->nextFree;
    ++taken;
  }
  mSmallBins[index] = last->nextFree;
  if (last->nextFree == nullptr) mSmallMap &= ~(std::uint64_t(1) << index);
  const std::uint64_t bytes = std::uint64_t(taken) * size;
  mSmallBytes -= bytes;
  mBytesInUse += bytes;
  if (taken > 1) {
    last->nextFree = nullptr;
    tCache.head[index] = first->nextFree;
    tCache.tail[index] = last;
    tCache.count[index] = taken - 1;
    tCache.bytes += bytes - size;
  }
  return first;
}

// Puts a whole cache class at the head of the heap's bin of that size.
void cHeap::flushCacheClass(std::size_t index) {
  Block* first = tCache.head[index];
  if (first == nullptr) return;
  const std::size_t size = kMinBlock + index * kAlignment;
  const std::uint64_t bytes = std::uint64_t(tCache.count[index]) * size;
  tCache.tail[index]->nextFree = mSmallBins[index];
  mSmallBins[index] = first;
  mSmallMap |= std::uint64_t(1) << index;
  mSmallBytes += bytes;
  mFreshSmallBytes += bytes;
  mBytesInUse -= bytes;
  tCache.bytes -= bytes;
  tCache.head[index] = tCache.tail[index] = nullptr;
  tCache.count[index] = 0;
}

void cHeap::flushThreadCache() {
  {
    ScopedLock lock(*this);
    for (std::size_t i = 0; i < kSmallBins; ++i) flushCacheClass(i);
  }
  tCache.owner = nullptr;
}

void* cHeap::lockedAllocate(std::size_t size) {
  ScopedLock lock(*this);
  Block* block = size < kSmallLimit ? takeSmall(size) : nullptr;
  if (block == nullptr) {
    block = takeFromBins(size);
    // Before growing, the waiting small blocks merge with their free neighbours,
    // when they could add up to the request at all and enough of them are new.
    if (block == nullptr && mSmallBytes >= size && consolidationDue()) {
      consolidate();
      if (size < kSmallLimit) block = takeSmall(size);
      if (block == nullptr) block = takeFromBins(size);
    }
    if (block != nullptr) {
      if ((block->sizeFlags & kInUse) == 0) {
        binUnlink(block);
        carve(block, size);
      }
    } else {
      block = acquireRegion(size);
      if (block == nullptr) return nullptr;
    }
  }
  mBytesInUse += sizeOf(block);
  return reinterpret_cast<unsigned char*>(block) + kHeaderBytes;
}

// The head of the smallest non-empty small bin at or above the request's, split when
// a whole minimal block remains; null when every such bin is empty.
cHeap::Block* cHeap::takeSmall(std::size_t size) {
  const std::size_t index = smallIndex(size);
  const std::uint64_t candidates = mSmallMap & (~std::uint64_t(0) << index);
  if (candidates == 0) return nullptr;
  const std::size_t found = static_cast<std::size_t>(__builtin_ctzll(candidates));
  Block* block = mSmallBins[found];
  mSmallBins[found] = block->nextFree;
  if (block->nextFree == nullptr) mSmallMap &= ~(std::uint64_t(1) << found);
  const std::size_t have = sizeOf(block);
  mSmallBytes -= have;
  if (have >= size + kMinBlock) {
    // Both halves stay in use for the boundary tags; the rest waits in its own bin.
    block->sizeFlags = size | (block->sizeFlags & kBelowInUse) | kInUse;
    Block* rest = offset(block, size);
    rest->sizeFlags = (have - size) | kBelowInUse | kInUse;
    cacheSmall(rest);
  }
  return block;
}

// Puts a small block, still tagged in use, at the head of its exact bin.
void cHeap::cacheSmall(Block* block) {
  const std::size_t size = sizeOf(block);
  const std::size_t index = smallIndex(size);
  block->nextFree = mSmallBins[index];
  mSmallBins[index] = block;
  mSmallMap |= std::uint64_t(1) << index;
  mSmallBytes += size;
  mFreshSmallBytes += size;
}

// Finds a free medium or large block of at least `size` bytes without unlinking it,
// or null when none fits.
cHeap::Block* cHeap::takeFromBins(std::size_t size) {
  if (size < kLargeLimit) {
    const std::size_t from = mediumIndex(size < kSmallLimit ? kSmallLimit : size);
    for (std::uint64_t bins = mMediumMap & (~std::uint64_t(0) << from); bins != 0; bins &= bins - 1) {
      const std::size_t i = static_cast<std::size_t>(__builtin_ctzll(bins));
      for (Block* b = mMediumBins[i]; b != nullptr; b = b->nextFree)
        if (sizeOf(b) >= size) return b;
    }
  }
  if (mLargeTail == nullptr || sizeOf(mLargeTail) < size) return nullptr;
  // Sorted ascending: the first that fits is the best fit, nearest the head among equals.
  for (Block* b = mLargeHead; b != nullptr; b = b->nextFree)
    if (sizeOf(b) >= size) return b;
  return nullptr;
}

// Marks an unlinked free block in use, splitting off the rest when at least one
// minimal block remains; otherwise the block is handed out whole. A small rest waits
// in its bin like any freed small block.
void cHeap::carve(Block* block, std::size_t size) {
  const std::size_t have = sizeOf(block);
  if (have >= size + kMinBlock) {
    block->sizeFlags = size | (block->sizeFlags & kBelowInUse) | kInUse;
    Block* rest = offset(block, size);
    const std::size_t restSize = have - size;
    Block* next = offset(rest, restSize);
    if (restSize < kSmallLimit) {
      rest->sizeFlags = restSize | kBelowInUse | kInUse;
      next->sizeFlags |= kBelowInUse;
      cacheSmall(rest);
    } else {
      rest->sizeFlags = restSize | kBelowInUse;
      next->prevSize = restSize;
      next->sizeFlags &= ~kBelowInUse;
      binInsert(rest);
    }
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
  Block* block = reinterpret_cast<Block*>(static_cast<unsigned char*>(p) - kHeaderBytes);
  if (mThreadCaches && tCache.owner == this) {
    // Only the flag bits of an in-use block's size word change under other threads.
    const std::size_t size = __atomic_load_n(&block->sizeFlags, __ATOMIC_RELAXED) & ~kFlags;
    if (size < kSmallLimit) {
      const std::size_t index = smallIndex(size);
      if (tCache.count[index] == kCacheBlocks) {
        bool trimDue = false;
        {
          ScopedLock lock(*this);
          flushCacheClass(index);
          trimDue = releaseDue();
        }
        if (trimDue) releaseTrim();
      }
      block->nextFree = tCache.head[index];
      if (tCache.head[index] == nullptr) tCache.tail[index] = block;
      tCache.head[index] = block;
      ++tCache.count[index];
      tCache.bytes += size;
      return;
    }
  }
  lockedFree(block);
}

void cHeap::lockedFree(Block* block) {
  bool trimDue = false;
  {
    ScopedLock lock(*this);
    const std::size_t size = sizeOf(block);
    mBytesInUse -= size;

    Region* dedicated = size >= kDedicatedThreshold ? findDedicated(block) : nullptr;
    if (size < kSmallLimit) {
      cacheSmall(block);
    } else if (dedicated != nullptr) {
      if (dedicated->prev != nullptr) dedicated->prev->next = dedicated->next;
      else mDedicatedRegions = dedicated->next;
      if (dedicated->next != nullptr) dedicated->next->prev = dedicated->prev;
      mSystemBytes -= dedicated->size;
      systemFree(dedicated, dedicated->size);
    } else {
      mergeFree(block);
    }

    trimDue = releaseDue();
  }
  if (trimDue) releaseTrim();
}

// Release rule: while the heap holds more than the margin beyond what is in use,
// every 1,025th free (a cache class given back counts as one) trims.
bool cHeap::releaseDue() {
  if (mSystemBytes > mBytesInUse + kReleaseMargin && ++mReleaseCounter > kReleasePeriod) {
    mReleaseCounter = 0;
    return true;
  }
  return false;
}

// Frees a medium or large block of an ordinary region, merged with the free blocks
// on either side (never small ones: those wait in use-tagged).
void cHeap::mergeFree(Block* block) {
  if ((block->sizeFlags & kBelowInUse) == 0) {
    Block* below = reinterpret_cast<Block*>(reinterpret_cast<unsigned char*>(block) - block->prevSize);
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

// Blocks that stayed apart at the last merge mostly still do: a merge is worth its
// walk over every waiting block once a quarter of them were freed since.
bool cHeap::consolidationDue() const {
  return mFreshSmallBytes * 4 >= mSmallBytes;
}

// Merges every waiting small block with its free neighbours. First each becomes an
// unlinked free block (prevFree = kPending); then each run of neighbouring free
// blocks is merged once, by the run's lowest waiting block, or by the waiting block
// just above a linked free block that starts the run. A merged block below 1 KB
// waits in its bin again.
void cHeap::consolidate() {
  Block* pending = nullptr;
  for (std::uint64_t bins = mSmallMap; bins != 0; bins &= bins - 1) {
    const std::size_t i = static_cast<std::size_t>(__builtin_ctzll(bins));
    for (Block* b = mSmallBins[i]; b != nullptr;) {
      Block* next = b->nextFree;
      b->sizeFlags &= ~kInUse;
      Block* up = above(b);
      up->prevSize = sizeOf(b);
      up->sizeFlags &= ~kBelowInUse;
      b->prevFree = kPending;
      b->nextFree = pending;
      pending = b;
      b = next;
    }
    mSmallBins[i] = nullptr;
  }
  mSmallMap = 0;
  mSmallBytes = 0;

  for (Block* b = pending; b != nullptr;) {
    Block* next = b->nextFree;  // read first: b's links change when it starts a run
    Block* start = b;
    if (b->prevFree == kAbsorbed) {
      start = nullptr;
    } else if ((b->sizeFlags & kBelowInUse) == 0) {
      Block* below = reinterpret_cast<Block*>(reinterpret_cast<unsigned char*>(b) - b->prevSize);
      if (below->prevFree == kPending) {
        start = nullptr;  // a waiting block lower in the run merges it
      } else {
        binUnlink(below);
        start = below;
      }
    }
    if (start != nullptr) {
      std::size_t total = sizeOf(start);
      Block* up = offset(start, total);
      while ((up->sizeFlags & kInUse) == 0) {
        if (up->prevFree == kPending) up->prevFree = kAbsorbed;
        else binUnlink(up);
        total += sizeOf(up);
        up = offset(start, total);
      }
      start->sizeFlags = total | (start->sizeFlags & kBelowInUse);
      up->prevSize = total;
      if (total < kSmallLimit) {
        start->sizeFlags |= kInUse;
        start->prevFree = nullptr;
        up->sizeFlags |= kBelowInUse;
        cacheSmall(start);
      } else {
        binInsert(start);
      }
    }
    b = next;
  }
  mFreshSmallBytes = 0;
}

cHeap::Region* cHeap::findDedicated(Block* block) const {
  auto* address = reinterpret_cast<unsigned char*>(block);
  for (Region* r = mDedicatedRegions; r != nullptr; r = r->next)
    if (reinterpret_cast<unsigned char*>(r->first) <= address && r->end >= address) return r;
  return nullptr;
}

// Links a free medium or large block.
void cHeap::binInsert(Block* block) {
  const std::size_t size = sizeOf(block);
  if (size < kLargeLimit) {
    // Last freed, first reused.
    const std::size_t index = mediumIndex(size);
    Block*& head = mMediumBins[index];
    block->prevFree = nullptr;
    block->nextFree = head;
    if (head != nullptr) head->prevFree = block;
    head = block;
    mMediumMap |= std::uint64_t(1) << index;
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

// Unlinks a linked free medium or large block.
void cHeap::binUnlink(Block* block) {
  const std::size_t size = sizeOf(block);
  if (size < kLargeLimit) {
    const std::size_t index = mediumIndex(size);
    if (block->prevFree != nullptr) block->prevFree->nextFree = block->nextFree;
    else mMediumBins[index] = block->nextFree;
    if (block->nextFree != nullptr) block->nextFree->prevFree = block->prevFree;
    if (mMediumBins[index] == nullptr) mMediumMap &= ~(std::uint64_t(1) << index);
    return;
  }
  if (block->prevFree != nullptr) block->prevFree->nextFree = block->nextFree;
  else mLargeHead = block->nextFree;
  if (block->nextFree != nullptr) block->nextFree->prevFree = block->prevFree;
  else mLargeTail = block->prevFree;
}

void cHeap::trim() {
  ScopedLock lock(*this);
  consolidate();
  returnFreeRegions();
}

void cHeap::releaseTrim() {
  ScopedLock lock(*this);
  if (consolidationDue()) consolidate();
  returnFreeRegions();
}

void cHeap::returnFreeRegions() {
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
