// Colour packing: every float channel becomes a byte the same way, NaN included.
#include "engine/core/Color.h"

namespace Engine {

uint32_t packChannel(float value) {
  if (value >= 1.0f) return 255;
  // Written so that NaN, which compares false with everything, lands here too:
  // converting it to an integer would be undefined.
  if (!(value > 0.0f)) return 0;
  return static_cast<uint32_t>(value * 255.0f + 0.5f);
}

uint32_t packColor(const cColor& color) {
  return packChannel(color.a) << 24 | packChannel(color.r) << 16 | packChannel(color.g) << 8 | packChannel(color.b);
}

} // namespace Engine
