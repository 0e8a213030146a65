// The walks' counts as bench_movementbench prints them: allocations per frame,
// and the view events beside them, never taken out of the allocations.
#include "bench/WalkCounts.h"

#include <gtest/gtest.h>

namespace {

TEST(WalkCounts, ReportGivesEachFigurePerFrame) {
  const struct {
    const char* name;
    WalkCounts counts;
    const char* report;
  } cases[] = {
      {"walks that allocate nothing", {0, 180000, 123363, 600},
       "300 walks: heap allocations per frame:                   0.000\n"
       "  view placements per frame (draw-set re-insertions):    300.000\n"
       "  turns per frame (each makes the view choose its look): 205.605\n"},
      {"every placement allocating", {300, 300, 2, 1},
       "300 walks: heap allocations per frame:                   300.000\n"
       "  view placements per frame (draw-set re-insertions):    300.000\n"
       "  turns per frame (each makes the view choose its look): 2.000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.counts.report(), c.report);
  }
}

} // namespace
