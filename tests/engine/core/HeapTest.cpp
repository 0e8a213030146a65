// The engine heap: size classes of the 16-byte layout, split and merge, regions,
// the release rule, exhaustion, a randomized stress against a shadow map, and the
// global operators when the build routes them through the heap.
#include "engine/core/Heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <random>
#include <thread>
#include <vector>

namespace {

using Engine::cHeap;

constexpr std::size_t kRegion = 69632;         // 66,560 rounded up to whole pages
constexpr std::size_t kUsable = kRegion - 64;  // minus descriptor and end sentinel

// A heap whose system allocator can be made to fail, and which records the regions
// it holds and every trim of the release rule.
class TestHeap : public cHeap {
public:
  bool failSystem = false;
  int trims = 0;  // by the release rule
  std::map<const void*, std::size_t> regions;  // start -> size, as systemAlloc gave it

  std::uint64_t regionBytes() const {
    std::uint64_t sum = 0;
    for (const auto& r : regions) sum += r.second;
    return sum;
  }

protected:
  void* systemAlloc(std::size_t size) override {
    if (failSystem) return nullptr;
    void* p = cHeap::systemAlloc(size);
    if (p != nullptr) regions[p] = size;
    return p;
  }
  void systemFree(void* p, std::size_t size) override {
    auto it = regions.find(p);
    EXPECT_NE(it, regions.end()) << "freed a region the heap never took";
    if (it != regions.end()) {
      EXPECT_EQ(it->second, size);
      regions.erase(it);
    }
    cHeap::systemFree(p, size);
  }
  void releaseTrim() override {
    ++trims;
    cHeap::releaseTrim();
  }
};

bool aligned16(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p) % 16 == 0;
}

unsigned char* bytes(void* p) {
  return static_cast<unsigned char*>(p);
}

TEST(Heap, ConsecutiveBlocksFollowEachOtherInAFreshRegion) {
  TestHeap heap;
  void* a = heap.allocate(24);
  void* b = heap.allocate(40);
  void* c = heap.allocate(0);
  ASSERT_EQ(heap.regions.size(), 1u);
  const auto* start = static_cast<const unsigned char*>(heap.regions.begin()->first);
  // Descriptor padded to 48 bytes, then a 16-byte block header.
  EXPECT_EQ(bytes(a), start + 64);
  EXPECT_EQ(bytes(b), bytes(a) + 32);
  EXPECT_EQ(bytes(c), bytes(b) + 48);
  EXPECT_EQ(heap.systemBytes(), kRegion);
  heap.free(a);
  heap.free(b);
  heap.free(c);
}

TEST(Heap, RequestsMapToTheSixteenByteSizeClasses) {
  struct Case {
    const char* name;
    std::size_t request;
    std::size_t block;   // bytes in use while the block is held
    std::size_t region;  // system bytes while it is held
    bool dedicated;      // region returned at once on free
  };
  const Case cases[] = {
      {"empty request", 0, 32, kRegion, false},
      {"fills the minimal block", 24, 32, kRegion, false},
      {"one byte beyond the minimal block", 25, 48, kRegion, false},
      {"largest small block", 1000, 1008, kRegion, false},
      {"smallest medium block", 1001, 1024, kRegion, false},
      {"fills the smallest medium block", 1016, 1024, kRegion, false},
      {"next medium size", 1017, 1040, kRegion, false},
      {"largest medium block", 66536, 66544, kRegion, false},
      {"smallest large block", 66537, 66560, kRegion, false},
      {"largest block of an ordinary region", 131048, 131056, 135168, false},
      // A dedicated region gives its block all the usable space.
      {"smallest dedicated block", 131049, 135168 - 64, 135168, true},
      {"dedicated block of 200,000 bytes", 200000, 200704 - 64, 200704, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHeap heap;
    void* p = heap.allocate(c.request);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(aligned16(p));
    std::memset(p, 0xA5, c.request);
    EXPECT_EQ(heap.bytesInUse(), c.block);
    EXPECT_EQ(heap.systemBytes(), c.region);
    EXPECT_EQ(heap.peakSystemBytes(), c.region);
    heap.free(p);
    EXPECT_EQ(heap.bytesInUse(), 0u);
    EXPECT_EQ(heap.systemBytes(), c.dedicated ? 0u : c.region);
    heap.trim();
    EXPECT_EQ(heap.systemBytes(), 0u);
    EXPECT_TRUE(heap.regions.empty());
    EXPECT_EQ(heap.peakSystemBytes(), c.region);
  }
}

// A free block X between two blocks in use, then a request for `take` bytes: the
// block is split only when a whole minimal block (32 bytes) would remain.
TEST(Heap, SplitNeverLeavesAFreeBlockBelowThirtyTwoBytes) {
  struct Case {
    const char* name;
    std::size_t freed;  // request that made X
    std::size_t take;
    std::size_t handed;  // size of the block handed out
    bool splits;
  };
  const Case cases[] = {
      {"48 for 32 is handed out whole", 40, 24, 48, false},
      {"64 for 32 splits off 32", 56, 24, 32, true},
      {"1024 for 1008 is handed out whole from a medium bin", 1016, 1000, 1024, false},
      {"1040 for 1008 splits off 32", 1032, 1000, 1008, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHeap heap;
    void* below = heap.allocate(24);
    void* x = heap.allocate(c.freed);
    void* guard = heap.allocate(24);
    heap.free(x);
    const std::uint64_t before = heap.bytesInUse();
    void* p = heap.allocate(c.take);
    EXPECT_EQ(p, x);
    EXPECT_EQ(heap.bytesInUse() - before, c.handed);
    void* rest = nullptr;
    if (c.splits) {
      // The 32-byte remainder serves the next minimal request.
      rest = heap.allocate(24);
      EXPECT_EQ(bytes(rest), bytes(x) + c.handed);
    }
    heap.free(rest);
    heap.free(p);
    heap.free(below);
    heap.free(guard);
    EXPECT_EQ(heap.bytesInUse(), 0u);
  }
}

TEST(Heap, FreedNeighboursMergeInAnyOrder) {
  // Medium blocks a (1104), b (1168), c (1264) in a row, with a guard above them.
  struct Case {
    const char* name;
    std::vector<int> order;  // indexes into {a, b, c}
    int mergedAt;
    std::size_t mergedSize;
  };
  const Case cases[] = {
      {"lower then upper", {0, 1}, 0, 2272},
      {"upper then lower", {1, 0}, 0, 2272},
      {"both sides then middle", {0, 2, 1}, 0, 3536},
      {"middle then upper", {1, 2}, 1, 2432},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHeap heap;
    void* blocks[3] = {heap.allocate(1096), heap.allocate(1160), heap.allocate(1256)};
    void* guard = heap.allocate(24);
    for (int i : c.order) heap.free(blocks[i]);
    const std::uint64_t before = heap.bytesInUse();
    // A request for the merged size minus the 8-byte header comes back whole.
    void* merged = heap.allocate(c.mergedSize - 8);
    EXPECT_EQ(merged, blocks[c.mergedAt]);
    EXPECT_EQ(heap.bytesInUse() - before, c.mergedSize);
    heap.free(merged);
    for (int i = 0; i < 3; ++i)
      if (std::find(c.order.begin(), c.order.end(), i) == c.order.end()) heap.free(blocks[i]);
    heap.free(guard);
    EXPECT_EQ(heap.bytesInUse(), 0u);
    heap.trim();
    EXPECT_EQ(heap.systemBytes(), 0u);
  }
}

// Small blocks are not merged when freed: each waits for a request of its size
// class (last freed first), and a request no waiting block serves is carved
// elsewhere rather than from neighbours freed together.
TEST(Heap, FreedSmallBlocksAreReusedBySizeClassUnmerged) {
  TestHeap heap;
  void* a = heap.allocate(88);    // 96
  void* b = heap.allocate(152);   // 160
  void* a2 = heap.allocate(88);   // 96
  void* guard = heap.allocate(24);
  heap.free(a);
  heap.free(b);
  heap.free(a2);
  void* big = heap.allocate(248);  // 256: more than any waiting block
  EXPECT_NE(big, a);
  EXPECT_GT(bytes(big), bytes(guard));
  EXPECT_EQ(heap.allocate(88), a2);
  EXPECT_EQ(heap.allocate(88), a);
  EXPECT_EQ(heap.allocate(152), b);
  // A smaller request takes the smallest waiting class above its own and splits it.
  heap.free(b);
  void* part = heap.allocate(40);  // 48 out of the 160
  EXPECT_EQ(part, b);
  void* rest = heap.allocate(100);
  EXPECT_EQ(rest, bytes(b) + 48);  // the 112-byte rest
  EXPECT_EQ(heap.systemBytes(), kRegion);
  for (void* p : {a, a2, guard, big, part, rest}) heap.free(p);
  EXPECT_EQ(heap.bytesInUse(), 0u);
  heap.trim();
  EXPECT_EQ(heap.systemBytes(), 0u);
}

TEST(Heap, RegionFreedBlockByBlockIsOneBlockThatTrimReturns) {
  TestHeap heap;
  std::vector<void*> blocks;
  while (heap.regions.size() < 2) blocks.push_back(heap.allocate(200));
  heap.free(blocks.back());  // the only block of the second region
  blocks.pop_back();
  for (std::size_t i = 0; i < blocks.size(); i += 2) heap.free(blocks[i]);
  for (std::size_t i = 1; i < blocks.size(); i += 2) heap.free(blocks[i]);
  EXPECT_EQ(heap.bytesInUse(), 0u);
  EXPECT_EQ(heap.systemBytes(), 2 * kRegion);
  // The whole usable space is one free block again.
  void* whole = heap.allocate(kUsable - 8);
  EXPECT_EQ(heap.systemBytes(), 2 * kRegion);
  EXPECT_EQ(heap.bytesInUse(), kUsable);
  heap.free(whole);
  heap.trim();
  EXPECT_EQ(heap.systemBytes(), 0u);
  EXPECT_TRUE(heap.regions.empty());
  EXPECT_EQ(heap.peakSystemBytes(), 2 * kRegion);
}

// The trim merges every waiting small block first, however few were freed
// since the last merge: a region whose last blocks went back as small blocks
// is wholly free and goes back with the trim.
TEST(Heap, TrimReturnsARegionFreedAsSmallBlocksSinceTheLastMerge) {
  TestHeap heap;
  std::vector<std::vector<void*>> regions;  // five full regions, their blocks in order
  for (;;) {
    const std::size_t before = heap.regions.size();
    void* block = heap.allocate(200);
    if (heap.regions.size() != before) {
      if (before == 5) {
        heap.free(block);  // a sixth region, wholly free: the next trim returns it
        break;
      }
      regions.emplace_back();
    }
    regions.back().push_back(block);
  }
  // Every other block of every region waits unmerged between blocks in use.
  for (const auto& region : regions)
    for (std::size_t i = 0; i < region.size(); i += 2) heap.free(region[i]);
  heap.trim();
  ASSERT_EQ(heap.systemBytes(), 5 * kRegion);
  // The first region's other half: a fifth of what waits now.
  for (std::size_t i = 1; i < regions[0].size(); i += 2) heap.free(regions[0][i]);
  heap.trim();
  EXPECT_EQ(heap.systemBytes(), 4 * kRegion);
  for (std::size_t r = 1; r < regions.size(); ++r)
    for (std::size_t i = 1; i < regions[r].size(); i += 2) heap.free(regions[r][i]);
  EXPECT_EQ(heap.bytesInUse(), 0u);
  heap.trim();
  EXPECT_EQ(heap.systemBytes(), 0u);
}

// 100 full regions of 208-byte blocks with every other block freed: 3.5 MB of
// small blocks wait between blocks in use, far beyond the release margin, and a
// trim has just merged them. Then the first region's other half is freed: that
// region is wholly free, as small blocks a tenth the size of what waits.
struct WaitingBlocks {
  explicit WaitingBlocks(TestHeap& heap) {
    for (;;) {
      const std::size_t before = heap.regions.size();
      void* block = heap.allocate(200);
      if (heap.regions.size() != before) {
        if (before == 100) {
          heap.free(block);
          break;
        }
        regions.emplace_back();
      }
      regions.back().push_back(block);
    }
    for (const auto& region : regions)
      for (std::size_t i = 0; i < region.size(); i += 2) heap.free(region[i]);
    heap.trim();
    EXPECT_EQ(heap.systemBytes(), 100 * kRegion);
    for (std::size_t i = 1; i < regions[0].size(); i += 2) heap.free(regions[0][i]);
  }
  void releaseAll(TestHeap& heap) {
    for (std::size_t r = 1; r < regions.size(); ++r)
      for (std::size_t i = 1; i < regions[r].size(); i += 2) heap.free(regions[r][i]);
  }
  std::vector<std::vector<void*>> regions;  // their blocks in address order
};

// The release rule's trims merge the waiting small blocks only once a quarter of
// them were freed since the last merge, so pairs of allocate and free amid many
// waiting blocks do not walk them all at every trim; the wholly free region still
// goes back by the rule alone once enough was freed, and at once by a trim called
// outright.
TEST(Heap, ReleaseRuleMergesWaitingSmallBlocksOnlyOnceAQuarterAreNew) {
  for (const bool trimOutright : {false, true}) {
    SCOPED_TRACE(trimOutright ? "trim called outright" : "release rule alone");
    TestHeap heap;
    WaitingBlocks waiting(heap);
    const int trimsBefore = heap.trims;
    int pairs = 0;
    // At most 1,025 qualifying frees to the rule's first trim: at most 213 KB
    // newly freed beside the 870 KB a quarter of the waiting blocks make.
    while (heap.trims == trimsBefore) {
      heap.free(heap.allocate(200));
      ++pairs;
    }
    EXPECT_LE(pairs, 1025);
    EXPECT_EQ(heap.systemBytes(), 100 * kRegion) << "the rule's first trim merged";
    if (trimOutright) {
      heap.trim();
      EXPECT_EQ(heap.systemBytes(), 99 * kRegion);
    } else {
      while (heap.systemBytes() == 100 * kRegion && heap.trims - trimsBefore < 20) heap.free(heap.allocate(200));
      EXPECT_EQ(heap.systemBytes(), 99 * kRegion);
      // A quarter is reached in the rule's fourth or fifth period.
      EXPECT_GE(heap.trims - trimsBefore, 4);
      EXPECT_LE(heap.trims - trimsBefore, 5);
    }
    waiting.releaseAll(heap);
    EXPECT_EQ(heap.bytesInUse(), 0u);
    heap.trim();
    EXPECT_EQ(heap.systemBytes(), 0u);
  }
}

TEST(Heap, TrimKeepsRegionsThatHoldABlock) {
  TestHeap heap;
  void* held = heap.allocate(100);
  heap.trim();
  EXPECT_EQ(heap.systemBytes(), kRegion);
  heap.free(held);
  heap.trim();
  EXPECT_EQ(heap.systemBytes(), 0u);
}

TEST(Heap, BigBlockCarvedFromAnOrdinaryRegionStaysInIt) {
  TestHeap heap;
  // 131,056 bytes still get an ordinary region (135,168), which is then wholly free.
  heap.free(heap.allocate(131048));
  ASSERT_EQ(heap.systemBytes(), 135168u);
  void* big = heap.allocate(131049);  // a 131,072-byte block: dedicated size, but it fits
  EXPECT_EQ(heap.systemBytes(), 135168u);
  EXPECT_EQ(heap.bytesInUse(), 131072u);
  heap.free(big);
  EXPECT_EQ(heap.systemBytes(), 135168u);
  EXPECT_EQ(heap.trims, 0);
  heap.trim();
  EXPECT_EQ(heap.systemBytes(), 0u);
}

TEST(Heap, DedicatedRegionsGoBackAtOnceInAnyOrder) {
  TestHeap heap;
  void* small = heap.allocate(64);
  std::vector<void*> big;
  for (std::size_t n : {140000u, 300000u, 200000u}) big.push_back(heap.allocate(n));
  EXPECT_EQ(heap.regions.size(), 4u);
  const std::uint64_t withAll = heap.systemBytes();
  heap.free(big[1]);
  EXPECT_EQ(heap.systemBytes(), withAll - 303104);  // 300,064 rounded up to pages
  heap.free(big[0]);
  heap.free(big[2]);
  EXPECT_EQ(heap.systemBytes(), kRegion);
  EXPECT_EQ(heap.regions.size(), 1u);
  heap.free(small);
}

TEST(Heap, ExhaustionReturnsNullAndChangesNothing) {
  TestHeap heap;
  void* held = heap.allocate(60000);  // leaves 9,552 bytes free in the region
  const std::uint64_t system = heap.systemBytes();
  const std::uint64_t peak = heap.peakSystemBytes();
  const std::uint64_t inUse = heap.bytesInUse();
  heap.failSystem = true;
  for (std::size_t n : {std::size_t(20000), std::size_t(70000), std::size_t(200000),
                        cHeap::kMaxRequest, cHeap::kMaxRequest + 1, SIZE_MAX}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(heap.allocate(n), nullptr);
    EXPECT_EQ(heap.systemBytes(), system);
    EXPECT_EQ(heap.peakSystemBytes(), peak);
    EXPECT_EQ(heap.bytesInUse(), inUse);
  }
  // What the free space can serve still works, and nothing was left half-linked.
  void* fits = heap.allocate(9000);
  EXPECT_NE(fits, nullptr);
  heap.failSystem = false;
  void* later = heap.allocate(20000);
  EXPECT_NE(later, nullptr);
  heap.free(fits);
  heap.free(later);
  heap.free(held);
  EXPECT_EQ(heap.bytesInUse(), 0u);

  TestHeap empty;
  empty.failSystem = true;
  EXPECT_EQ(empty.allocate(0), nullptr);
  EXPECT_EQ(empty.systemBytes(), 0u);
  EXPECT_EQ(empty.bytesInUse(), 0u);
}

TEST(Heap, NoTrimWhileHoldingAtMostTwoMegabytesBeyondUse) {
  TestHeap heap;
  std::vector<void*> blocks;
  for (int i = 0; i < 1500; ++i) blocks.push_back(heap.allocate(1000));  // ~1.5 MB
  std::mt19937 random(7);
  for (int round = 0; round < 4000; ++round) {
    std::size_t i = random() % blocks.size();
    heap.free(blocks[i]);
    blocks[i] = heap.allocate(random() % 1000);
  }
  EXPECT_LE(heap.systemBytes(), cHeap::kReleaseMargin);
  for (void* p : blocks) heap.free(p);
  EXPECT_EQ(heap.trims, 0);
  EXPECT_GT(heap.systemBytes(), 0u);
  heap.trim();
}

TEST(Heap, ReleaseRuleTrimsOnEvery1025thFreeBeyondTheMargin) {
  TestHeap heap;
  std::vector<void*> blocks;
  for (int i = 0; i < 7000; ++i) blocks.push_back(heap.allocate(1000));  // ~7 MB
  int qualifying = 0;
  int expectedTrims = 0;
  bool returnedMemory = false;
  for (void* p : blocks) {  // in address order, so regions empty one after another
    const std::uint64_t systemBefore = heap.systemBytes();
    heap.free(p);
    if (systemBefore > heap.bytesInUse() + cHeap::kReleaseMargin && ++qualifying > 1024) {
      qualifying = 0;
      ++expectedTrims;
      returnedMemory |= heap.systemBytes() < systemBefore;
    }
    ASSERT_EQ(heap.trims, expectedTrims);
  }
  EXPECT_GE(expectedTrims, 2);
  EXPECT_TRUE(returnedMemory);
  EXPECT_EQ(heap.systemBytes(), heap.regionBytes());
  heap.trim();
  EXPECT_EQ(heap.systemBytes(), 0u);
}

// Random allocate/free/reallocate against a shadow map of what each block must hold.
class HeapStress {
public:
  explicit HeapStress(TestHeap& heap, unsigned seed) : mHeap(heap), mRandom(seed) {}

  std::size_t randomSize() {
    const unsigned kind = mRandom() % 100;
    if (kind < 70) return mRandom() % 257;
    if (kind < 90) return 257 + mRandom() % 3840;
    if (kind < 97) return 4097 + mRandom() % 66000;
    return 131000 + mRandom() % 170000;  // mostly dedicated regions
  }

  void allocate(std::size_t n) {
    const std::uint64_t inUse = mHeap.bytesInUse();
    const std::uint64_t system = mHeap.systemBytes();
    void* p = mHeap.allocate(n);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(aligned16(p));
    const std::uint64_t block = mHeap.bytesInUse() - inUse;
    const std::size_t minimum = std::max<std::size_t>(32, (n + 8 + 15) / 16 * 16);
    ASSERT_GE(block, minimum);
    if (block >= cHeap::kDedicatedThreshold && mHeap.systemBytes() > system) {
      sawDedicated = true;
    } else {
      ASSERT_LE(block, minimum + 16) << "a whole block leaves less than 32 bytes";
    }
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    auto next = mLive.lower_bound(address);
    if (next != mLive.end()) {
      ASSERT_LE(address + n, next->first) << "overlaps a live block";
    }
    if (next != mLive.begin()) {
      auto prev = std::prev(next);
      ASSERT_LE(prev->first + prev->second.size, address) << "overlaps a live block";
    }
    const unsigned char tag = static_cast<unsigned char>(++mTag);
    std::memset(p, tag, n);
    mLive[address] = Live{n, tag, block, mSlots.size()};
    mSlots.push_back(address);
    mBlockBytes += block;
  }

  void release(std::uintptr_t address) {
    auto it = mLive.find(address);
    verify(it->first, it->second);
    const std::uint64_t system = mHeap.systemBytes();
    mHeap.free(reinterpret_cast<void*>(address));
    if (mHeap.systemBytes() < system) sawReturn = true;
    mBlockBytes -= it->second.block;
    const std::uintptr_t moved = mSlots.back();
    mSlots[it->second.slot] = moved;
    mLive[moved].slot = it->second.slot;
    mSlots.pop_back();
    mLive.erase(it);
  }

  // Grow or shrink a block the way a container does: new block, copy, free the old.
  // The copy keeps the old tag, so later checks also prove the copy complete.
  void reallocate(std::uintptr_t address) {
    const Live old = mLive.at(address);
    verify(address, old);
    const std::size_t n = randomSize();
    allocate(n);
    if (::testing::Test::HasFatalFailure()) return;
    const std::uintptr_t fresh = mSlots.back();
    Live& moved = mLive.at(fresh);
    const std::size_t kept = std::min(n, old.size);
    std::memcpy(reinterpret_cast<void*>(fresh), reinterpret_cast<const void*>(address), kept);
    std::memset(reinterpret_cast<unsigned char*>(fresh) + kept, old.tag, n - kept);
    moved.tag = old.tag;
    release(address);
  }

  std::uintptr_t pick() { return mSlots[mRandom() % mSlots.size()]; }

  void run(int operations) {
    for (int i = 0; i < operations; ++i) {
      // Alternate between building up to ~3,000 live blocks and draining to ~100, so
      // regions fill, empty, get trimmed and come back.
      const std::size_t target = (i / 10000) % 2 == 0 ? 3000 : 100;
      const unsigned roll = mRandom() % 100;
      if (mLive.empty() || (mLive.size() < target && roll < 60)) {
        allocate(randomSize());
      } else if (roll < 80) {
        release(pick());
      } else {
        reallocate(pick());
      }
      if (::testing::Test::HasFatalFailure()) return;
      ASSERT_EQ(mHeap.bytesInUse(), mBlockBytes);
      if (i % 997 == 0) {
        ASSERT_EQ(mHeap.systemBytes(), mHeap.regionBytes());
        ASSERT_LE(mHeap.systemBytes(), mHeap.peakSystemBytes());
      }
      if (i % 20011 == 0) mHeap.trim();
    }
  }

  void releaseAll() {
    while (!mLive.empty()) release(mLive.begin()->first);
  }

  bool sawDedicated = false;
  bool sawReturn = false;

private:
  struct Live {
    std::size_t size;
    unsigned char tag;
    std::uint64_t block;
    std::size_t slot;  // index in mSlots
  };

  // Whole contents of small blocks; head, tail and a stride of big ones.
  void verify(std::uintptr_t address, const Live& live) {
    const auto* p = reinterpret_cast<const unsigned char*>(address);
    auto bad = [&](std::size_t from, std::size_t to, std::size_t step) {
      for (std::size_t i = from; i < to; i += step)
        if (p[i] != live.tag) return true;
      return false;
    };
    const std::size_t edge = 4096;
    bool corrupt = live.size <= 2 * edge
                       ? bad(0, live.size, 1)
                       : bad(0, edge, 1) || bad(live.size - edge, live.size, 1) ||
                             bad(edge, live.size - edge, 61);
    ASSERT_FALSE(corrupt) << "block of " << live.size << " bytes lost its contents";
  }

  TestHeap& mHeap;
  std::mt19937_64 mRandom;
  std::map<std::uintptr_t, Live> mLive;  // by address, for the overlap checks
  std::vector<std::uintptr_t> mSlots;     // live addresses, for uniform picks
  std::uint64_t mBlockBytes = 0;
  unsigned mTag = 0;
};

TEST(Heap, RandomStressKeepsEveryBlockIntact) {
  TestHeap heap;
  HeapStress stress(heap, 20240611);
  stress.run(60000);
  stress.releaseAll();
  EXPECT_TRUE(stress.sawDedicated);
  EXPECT_TRUE(stress.sawReturn);
  EXPECT_GT(heap.trims, 0) << "the release rule never fired";
  EXPECT_EQ(heap.bytesInUse(), 0u);
  heap.trim();
  EXPECT_EQ(heap.systemBytes(), 0u);
  EXPECT_TRUE(heap.regions.empty());
}

TEST(Heap, ConcurrentCallersKeepTheirBlocksIntact) {
  cHeap heap;
  auto worker = [&heap](unsigned seed, bool* ok) {
    std::mt19937 random(seed);
    std::vector<std::pair<unsigned char*, std::size_t>> live;
    for (int i = 0; i < 20000; ++i) {
      if (live.size() < 300 && random() % 3 != 0) {
        std::size_t n = random() % 50 == 0 ? 140000 : random() % 2048;
        auto* p = static_cast<unsigned char*>(heap.allocate(n));
        if (p == nullptr || !aligned16(p)) return;
        std::memset(p, static_cast<int>(seed), n);
        live.emplace_back(p, n);
      } else if (!live.empty()) {
        std::size_t k = random() % live.size();
        auto [p, n] = live[k];
        for (std::size_t j = 0; j < n; ++j)
          if (p[j] != static_cast<unsigned char>(seed)) return;
        heap.free(p);
        live[k] = live.back();
        live.pop_back();
      }
    }
    for (auto& block : live) heap.free(block.first);
    *ok = true;
  };
  bool ok[4] = {};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 4; ++t) threads.emplace_back(worker, 0x51 + t, &ok[t]);
  for (auto& t : threads) t.join();
  for (bool done : ok) EXPECT_TRUE(done);
  EXPECT_EQ(heap.bytesInUse(), 0u);
  heap.trim();
  EXPECT_EQ(heap.systemBytes(), 0u);
}

// A heap with thread caches: blocks freed on one thread and reused on another stay
// intact, and what the caches held goes back when their threads end.
TEST(Heap, ThreadCachesKeepBlocksIntactAndGiveThemBack) {
  cHeap heap(true);
  constexpr int kBlocks = 300;
  struct Held {
    unsigned char* p;
    std::size_t n;
    unsigned char tag;
  };
  Held handedOver[4][kBlocks] = {};
  auto worker = [&heap](Held* out, unsigned seed, bool* ok) {
    std::mt19937 random(seed);
    Held live[kBlocks];
    for (int round = 0; round < 50; ++round) {
      for (Held& h : live) {
        h.n = random() % 300;
        h.tag = static_cast<unsigned char>(random());
        h.p = static_cast<unsigned char*>(heap.allocate(h.n));
        if (h.p == nullptr || !aligned16(h.p)) return;
        std::memset(h.p, h.tag, h.n);
      }
      for (Held& h : live) {
        for (std::size_t j = 0; j < h.n; ++j)
          if (h.p[j] != h.tag) return;
        if (round < 49) heap.free(h.p);
      }
    }
    std::copy(live, live + kBlocks, out);  // the last round is freed by another thread
    *ok = true;
  };
  bool ok[4] = {};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 4; ++t) threads.emplace_back(worker, handedOver[t], 0x71 + t, &ok[t]);
  for (auto& t : threads) t.join();
  for (bool done : ok) EXPECT_TRUE(done);
  for (auto& blocks : handedOver)
    for (const Held& h : blocks) {
      bool intact = true;
      for (std::size_t j = 0; j < h.n; ++j) intact = intact && h.p[j] == h.tag;
      EXPECT_TRUE(intact);
      heap.free(h.p);
    }
  EXPECT_EQ(heap.bytesInUse(), 0u);
  heap.trim();
  EXPECT_EQ(heap.systemBytes(), 0u);
}

// Every figure is taken into plain locals first: the test framework's own bookkeeping
// (trace stacks, messages) allocates through the same operators.
TEST(Heap, GlobalOperatorsUseTheEngineHeap) {
  cHeap* global = Engine::globalHeap();
  if (global == nullptr) GTEST_SKIP() << "this build uses the C library's operator new";

  std::uint64_t before = global->bytesInUse();
  char* text = new char[1000];
  const std::uint64_t held = global->bytesInUse() - before;
  const bool textAligned = aligned16(text);
  delete[] text;
  EXPECT_EQ(global->bytesInUse(), before);
  EXPECT_GE(held, 1008u);
  EXPECT_LE(held, 1024u);
  EXPECT_TRUE(textAligned);

  const std::size_t sizes[] = {1, 8, 24, 25, 100, 4000, 200000};
  bool sizesAligned = true;
  before = global->bytesInUse();
  for (std::size_t n : sizes) {
    void* p = ::operator new(n);
    sizesAligned = sizesAligned && aligned16(p);
    std::memset(p, 3, n);
#ifdef __cpp_sized_deallocation
    ::operator delete(p, n);
#else
    ::operator delete(p);
#endif
  }
  EXPECT_TRUE(sizesAligned);
  EXPECT_EQ(global->bytesInUse(), before);

  struct alignas(64) Line {
    char data[64];
  };
  Line* lines = new Line[5];
  const bool linesAligned = reinterpret_cast<std::uintptr_t>(lines) % 64 == 0;
  std::memset(lines, 1, sizeof(Line) * 5);
  delete[] lines;
  EXPECT_TRUE(linesAligned);
  const std::size_t alignments[] = {16, 32, 256, 4096};
  bool overAligned = true;
  for (std::size_t alignment : alignments) {
    void* p = ::operator new(3000, std::align_val_t(alignment));
    overAligned = overAligned && reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
    std::memset(p, 2, 3000);
    ::operator delete(p, std::align_val_t(alignment));
    void* q = ::operator new[](10, std::align_val_t(alignment), std::nothrow);
    overAligned = overAligned && reinterpret_cast<std::uintptr_t>(q) % alignment == 0;
    ::operator delete[](q, std::align_val_t(alignment));
  }
  EXPECT_TRUE(overAligned);
  EXPECT_EQ(global->bytesInUse(), before);

  // Exhaustion: the throwing forms throw, the nothrow forms give null. Volatile: the
  // compiler would otherwise warn that the size cannot be an object.
  volatile std::size_t beyond = cHeap::kMaxRequest + 1;
  const std::size_t huge = beyond;
  EXPECT_THROW(static_cast<void>(::operator new(huge)), std::bad_alloc);
  EXPECT_THROW(static_cast<void>(::operator new[](huge)), std::bad_alloc);
  EXPECT_THROW(static_cast<void>(::operator new(huge, std::align_val_t(64))), std::bad_alloc);
  EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
  EXPECT_EQ(::operator new[](huge, std::nothrow), nullptr);
  EXPECT_EQ(::operator new(huge - 16, std::align_val_t(64), std::nothrow), nullptr);
}

} // namespace
