#pragma once
// A real SDL window with the stores a GL graphics test runs with, and a reader
// of the 24-bit bottom-up bitmaps such tests read back from the screen.

#include "engine/platform/ApplicationParams.h"
#include "host/FakeClock.h"
#include "host/SdlWindow.h"
#include "support/GraphicsStores.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace test {

struct GlRig {
  explicit GlRig(GraphicsConfig config) : stores(std::move(config)) {
    if (!window.create(L"GL graphics test", true)) return;
    params.window = &window;
  }
  GraphicsStores stores;
  host::SdlWindow window;
  host::FakeClock clock;
  Engine::cApplicationParams params;
};

// The 0xRRGGBB of pixel (x, y), y counted from the top, of a w x h bitmap whose
// rows are bottom-up BGR padded to 4 bytes.
inline uint32_t rgbAt(const std::vector<uint8_t>& bitmap, int w, int h, int x, int y) {
  const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
  const uint8_t* p = &bitmap[size_t(h - 1 - y) * stride + size_t(x) * 3];
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

} // namespace test
