#pragma once
// Engine::cImageInfo: what texture creation reports about the image it was
// given: the image's own size in pixels, which may be smaller than the
// texture's when the device asked for larger sides.

#include <cstdint>

namespace Engine {

struct cImageInfo {
  uint32_t width = 0;
  uint32_t height = 0;
};

} // namespace Engine
