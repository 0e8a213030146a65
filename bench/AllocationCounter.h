#pragma once
// Heap allocations counted by the operator new of AllocationCounter.cpp, which
// replaces the program's own: link it only into benchmarks that do not run on
// the engine heap.
#include <cstddef>

namespace bench {
// Allocations made since the program started.
size_t allocationCount();
} // namespace bench
