// The engine heap against the C library's operator new and delete (glibc malloc):
// small-block churn over 10,000 live blocks, a string-and-map workload, and
// allocate/free pairs while many freed small blocks wait between blocks in use
// (where the release rule keeps firing). Ends with the time ratios.
#include "engine/core/Heap.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct EngineHeap {
  static constexpr const char* kName = "engine heap";
  // The heap behind operator new when the build has one (it owns this thread's
  // cache), else one made the same way.
  std::unique_ptr<Engine::cHeap> own;
  Engine::cHeap* heap;
  EngineHeap() : heap(Engine::globalHeap()) {
    if (heap == nullptr) {
      own.reset(new Engine::cHeap(true));
      heap = own.get();
    }
  }
  void* allocate(std::size_t n) { return heap->allocate(n); }
  void release(void* p) { heap->free(p); }
};

// A heap made without thread caches, as every engine heap but the one behind
// operator new: each free takes the lock and counts towards the release rule.
struct LockedEngineHeap {
  static constexpr const char* kName = "engine heap, no thread caches";
  Engine::cHeap heap;
  void* allocate(std::size_t n) { return heap.allocate(n); }
  void release(void* p) { heap.free(p); }
};

// glibc's operator new and delete are malloc and free (this program's own
// operators may be the engine heap's).
struct GlibcMalloc {
  static constexpr const char* kName = "glibc operator new";
  void* allocate(std::size_t n) { return std::malloc(n); }
  void release(void* p) { std::free(p); }
};

// A standard allocator over one of the sources above.
template <class T, class Source>
struct SourceAllocator {
  using value_type = T;
  Source* source;

  explicit SourceAllocator(Source* s) : source(s) {}
  template <class U>
  SourceAllocator(const SourceAllocator<U, Source>& other) : source(other.source) {}

  T* allocate(std::size_t n) {
    void* p = source->allocate(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) { source->release(p); }

  template <class U>
  bool operator==(const SourceAllocator<U, Source>& other) const { return source == other.source; }
  template <class U>
  bool operator!=(const SourceAllocator<U, Source>& other) const { return source != other.source; }
};

// Small-block churn: 10,000 live blocks of random 8..256 bytes; each operation frees
// a random live block and allocates a new one of random size in its place.
template <class Source>
void SmallBlockChurn(benchmark::State& state) {
  constexpr std::size_t kLive = 10000, kOps = 1 << 16;
  struct Op {
    std::uint32_t slot;
    std::uint32_t size;
  };
  std::vector<Op> ops(kOps);
  std::mt19937 random(12345);
  for (Op& op : ops) {
    op.slot = random() % kLive;
    op.size = 8 + random() % 249;
  }
  Source source;
  std::vector<void*> slots(kLive);
  for (void*& p : slots) p = source.allocate(8 + random() % 249);
  for (auto _ : state) {
    for (const Op& op : ops) {
      source.release(slots[op.slot]);
      auto* p = static_cast<unsigned char*>(source.allocate(op.size));
      p[0] = p[op.size - 1] = static_cast<unsigned char>(op.size);
      slots[op.slot] = p;
    }
    benchmark::ClobberMemory();
  }
  for (void* p : slots) source.release(p);
  state.SetItemsProcessed(state.iterations() * kOps);
  state.SetLabel(Source::kName);
}

// Property-table style work: a map of 2,000 string keys (mostly beyond the short-string
// buffer) to string values, looked up, a third erased and refilled, then torn down.
template <class Source>
void StringAndMap(benchmark::State& state) {
  using Text = std::basic_string<char, std::char_traits<char>, SourceAllocator<char, Source>>;
  using Table = std::map<Text, Text, std::less<Text>,
                         SourceAllocator<std::pair<const Text, Text>, Source>>;
  constexpr int kEntries = 2000;
  Source source;
  SourceAllocator<char, Source> chars(&source);
  char key[64];
  for (auto _ : state) {
    Table table{SourceAllocator<std::pair<const Text, Text>, Source>(&source)};
    for (int i = 0; i < kEntries; ++i) {
      std::snprintf(key, sizeof key, "level/%04d/customer_%d/patience", i % 97, i);
      Text value(chars);
      for (int j = 0; j <= i % 6; ++j) value += "seat-";
      table.emplace(Text(key, chars), std::move(value));
    }
    std::size_t found = 0;
    for (int i = 0; i < kEntries; ++i) {
      std::snprintf(key, sizeof key, "level/%04d/customer_%d/patience", i % 97, i);
      found += table.count(Text(key, chars));
    }
    for (int i = 0; i < kEntries; i += 3) {
      std::snprintf(key, sizeof key, "level/%04d/customer_%d/patience", i % 97, i);
      table.erase(Text(key, chars));
    }
    for (int i = 0; i < kEntries; i += 3) {
      std::snprintf(key, sizeof key, "level/%04d/customer_%d/patience", i % 97, i);
      table.emplace(Text(key, chars), Text("refilled after erase", chars));
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  state.SetLabel(Source::kName);
}

// 200,000 blocks of 64 bytes, every other one freed: 100,000 small blocks wait
// between blocks in use, 6 MB beyond what is used. Then allocate/free pairs of
// the same size, each freeing what it took.
template <class Source>
void PairsAmidWaitingSmallBlocks(benchmark::State& state) {
  constexpr std::size_t kHeld = 200000, kPairs = 1 << 16, kSize = 64;
  Source source;
  std::vector<void*> held(kHeld);
  for (void*& p : held) p = source.allocate(kSize);
  for (std::size_t i = 0; i < kHeld; i += 2) source.release(held[i]);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPairs; ++i) {
      auto* p = static_cast<unsigned char*>(source.allocate(kSize));
      p[0] = p[kSize - 1] = static_cast<unsigned char>(i);
      benchmark::DoNotOptimize(p);
      source.release(p);
    }
  }
  for (std::size_t i = 1; i < kHeld; i += 2) source.release(held[i]);
  state.SetItemsProcessed(state.iterations() * kPairs);
  state.SetLabel(Source::kName);
}

BENCHMARK_TEMPLATE(SmallBlockChurn, EngineHeap);
BENCHMARK_TEMPLATE(SmallBlockChurn, GlibcMalloc);
BENCHMARK_TEMPLATE(StringAndMap, EngineHeap);
BENCHMARK_TEMPLATE(StringAndMap, GlibcMalloc);
BENCHMARK_TEMPLATE(PairsAmidWaitingSmallBlocks, LockedEngineHeap);
BENCHMARK_TEMPLATE(PairsAmidWaitingSmallBlocks, GlibcMalloc);

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(benchmark::ConsoleReporter::OO_None);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.ratio("SmallBlockChurn: engine heap / glibc operator new:", "SmallBlockChurn<EngineHeap>",
                 "SmallBlockChurn<GlibcMalloc>");
  reporter.ratio("StringAndMap: engine heap / glibc operator new:", "StringAndMap<EngineHeap>",
                 "StringAndMap<GlibcMalloc>");
  reporter.ratio("PairsAmidWaitingSmallBlocks: engine heap / glibc:", "PairsAmidWaitingSmallBlocks<LockedEngineHeap>",
                 "PairsAmidWaitingSmallBlocks<GlibcMalloc>");
  benchmark::Shutdown();
  return 0;
}
