#pragma once
// Engine::cHeap: the engine's general-purpose heap. Carves large regions from the
// C library's allocator into boundary-tagged blocks, reuses small blocks by exact
// size class, merges larger free blocks and gives wholly free regions back.
// Thread-safe: one short lock per call.

#include <cstddef>
#include <cstdint>
#include <atomic>

namespace Engine {

// Layout (x86-64; every header word is a size_t, 8 bytes):
//
//   block:  word 0  previous size   size of the block below while that block is free;
//                                   in the first block of a region the descriptor address.
//                                   While the block below is in use it is that block's
//                                   last payload word.
//           word 1  size and flags  bytes, a multiple of 16, at least 32;
//                                   bit 0 = this block in use, bit 1 = block below in use
//           word 2  previous free   free-list links while free; the payload starts here
//           word 3  next free
//
// Block addresses are multiples of 16 and the user pointer is the block address + 16,
// so every user pointer is 16-byte aligned. A block of size S serves up to S - 8 bytes
// (its payload reaches into the next block's previous-size word).
//
// Size classes that follow from the layout (request n bytes -> block size S):
//   S = n + 8 rounded up to 16, at least 32:  0..24 -> 32, 25 -> 48, 1000 -> 1008,
//   1001..1016 -> 1024 (the smallest medium block), 1017 -> 1040.
//   small bins:  62 exact sizes 32, 48, ..., 1008        index (S - 32) / 16
//   medium bins: 64 bins of 1 KB each for 1024..66559    index (S - 1024) / 1024
//   large list:  one list sorted by size for S >= 66560
// A free block is split only when at least 32 bytes (one minimal block) remain.
//
// Small blocks (below 1 KB) are never merged when freed: they keep their in-use tags
// and wait, last freed first reused, in the singly linked list of their exact size,
// so a small free or allocate touches only the block itself. A request first takes
// the head of its own size class; otherwise the smallest non-empty class above it
// (found through a bitmap), then the medium bins, then the large list. The waiting
// small blocks are merged with their free neighbours only when the heap would
// otherwise grow by a region (and they add up to the request) and at trims, so
// memory still goes back to the system. Before growing and at the release rule's
// trims, a merge runs only once blocks freed since the last one make up a quarter
// of those waiting, so its work stays in proportion to the frees; a trim called
// outright always merges, so no wholly free region stays.
//
// A heap made with thread caches (the one behind operator new) also keeps, per
// thread, up to kCacheBlocks freed small blocks of each size class, handed out
// again without the lock; a full class goes back to the heap in one step, and an
// empty one takes up to kCacheRefill blocks of its class at once. Such a heap must
// outlive every thread that used it; it may be the only one of its kind.
class cHeap {
public:
  static constexpr std::size_t kAlignment = 16;
  static constexpr std::size_t kMinBlock = 32;
  static constexpr std::size_t kHeaderBytes = 16;    // user pointer = block + 16
  static constexpr std::size_t kSmallLimit = 1024;   // blocks below this use exact bins
  static constexpr std::size_t kSmallBins = (kSmallLimit - kMinBlock) / kAlignment;  // 62
  static constexpr std::size_t kLargeLimit = 0x10400;  // 66,560: large list from here
  static constexpr std::size_t kMediumBins = (kLargeLimit - kSmallLimit) / 1024;   // 64
  static constexpr std::size_t kRegionGranularity = 4096;
  static constexpr std::size_t kMinRegion = 0x10400;        // 66,560 before rounding
  static constexpr std::size_t kDedicatedThreshold = 0x20000;  // 131,072
  static constexpr std::uint64_t kReleaseMargin = 0x200000;   // 2 MB
  static constexpr std::uint32_t kReleasePeriod = 1024;
  // Descriptor at the region start (padded to 48 so the first block is 16-aligned)
  // plus the 16-byte end sentinel.
  static constexpr std::size_t kRegionOverhead = 64;
  // Larger requests fail at once (no size arithmetic can overflow below this).
  static constexpr std::size_t kMaxRequest = SIZE_MAX / 2;

  static constexpr std::uint32_t kCacheBlocks = 32;
  static constexpr std::uint32_t kCacheRefill = 8;

  explicit cHeap(bool threadCaches = false);
  // Trims; regions that still hold blocks are not returned (the heap cannot know
  // whether their owners still use them).
  virtual ~cHeap();
  cHeap(const cHeap&) = delete;
  cHeap& operator=(const cHeap&) = delete;

  // n bytes, 16-byte aligned; null when the system allocator gives no memory
  // (then nothing changes). Never throws.
  void* allocate(std::size_t n);
  // Releases a pointer from allocate of this heap; null is ignored. The pointer
  // is not validated.
  void free(void* p);

  // Merges every waiting small block and gives every wholly free ordinary region back
  // to the system allocator. Takes the lock.
  virtual void trim();

  // Bytes currently taken from the system allocator (whole regions).
  std::uint64_t systemBytes() const;
  // The highest value systemBytes ever had.
  std::uint64_t peakSystemBytes() const;
  // Block sizes currently handed out (headers and rounding included); blocks waiting
  // in other threads' caches count as handed out.
  std::uint64_t bytesInUse() const;

  // Layout records, defined in Heap.cpp.
  struct Block;
  struct Region;

protected:
  // The system allocator: malloc and free. systemAlloc must return memory aligned to
  // 16 bytes (as malloc does) or null. Both are called with the lock held and must
  // not call back into this heap.
  virtual void* systemAlloc(std::size_t size);
  virtual void systemFree(void* p, std::size_t size);
  // The release rule's trim, called after free has dropped the lock: as trim, but the
  // waiting small blocks merge only when a quarter of them are new since the last
  // merge.
  virtual void releaseTrim();

private:
  Block* takeFromBins(std::size_t size);
  void* lockedAllocate(std::size_t size);
  void lockedFree(Block* block);
  Block* refillCache(std::size_t size);
  void flushCacheClass(std::size_t index);
  void flushThreadCache();
  bool releaseDue();
  friend struct ThreadCacheFlusher;
  Block* takeSmall(std::size_t size);
  void cacheSmall(Block* block);
  bool consolidationDue() const;
  void consolidate();
  void returnFreeRegions();
  void mergeFree(Block* block);
  void lock() const;
  void unlock() const;
  class ScopedLock;
  Block* acquireRegion(std::size_t size);
  void carve(Block* block, std::size_t size);
  void binInsert(Block* block);
  void binUnlink(Block* block);
  Region* findDedicated(Block* block) const;

  // A spin lock that yields the processor while another thread holds it: the
  // critical sections are a few dozen instructions long.
  mutable std::atomic<bool> mLocked{false};
  std::uint64_t mSystemBytes = 0;
  std::uint64_t mPeakSystemBytes = 0;
  std::uint64_t mBytesInUse = 0;
  Block* mLargeHead = nullptr;
  Block* mLargeTail = nullptr;
  Block* mSmallBins[kSmallBins] = {};    // waiting small blocks, linked by nextFree
  Block* mMediumBins[kMediumBins] = {};
  std::uint64_t mSmallMap = 0;   // bit i: small bin i holds a block
  std::uint64_t mMediumMap = 0;  // bit i: medium bin i holds a block
  std::uint64_t mSmallBytes = 0;  // bytes of the waiting small blocks
  std::uint64_t mFreshSmallBytes = 0;  // of those, bytes that waited since the last merge
  const bool mThreadCaches;
  std::uint32_t mReleaseCounter = 0;
  Region* mRegions = nullptr;
  Region* mDedicatedRegions = nullptr;
};

// The heap behind the global operator new and delete, or null when the program
// uses the C library's operators (the engine heap switched off in the build).
cHeap* globalHeap();

} // namespace Engine
