#pragma once
// What the walking frames of bench_movementbench counted: the heap allocations,
// and beside them the view events the walks caused. A placement re-inserts the
// view into the engine's draw set and a turn makes it choose its look; either
// may allocate or not, so they are told as events, never subtracted from the
// allocations.
#include <cstddef>
#include <cstdio>
#include <string>

struct WalkCounts {
  size_t allocations = 0;
  size_t placements = 0;
  size_t turns = 0;
  int frames = 1;

  // The figures per frame, one labelled line each.
  std::string report() const {
    std::string text;
    line(text, "300 walks: heap allocations per frame:", allocations);
    line(text, "  view placements per frame (draw-set re-insertions):", placements);
    line(text, "  turns per frame (each makes the view choose its look):", turns);
    return text;
  }

private:
  void line(std::string& text, const char* label, size_t count) const {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%-56s %.3f\n", label, double(count) / frames);
    text += buffer;
  }
};
