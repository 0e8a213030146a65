// 5-bit to 8-bit channel widening for 16-bit bitmaps.
#include "engine/platform/Expand555.h"

namespace Engine {
namespace {

uint32_t widen(uint32_t field) {
  if (field == 0) return 0;
  if (field == 31) return 255;
  return 8 * (field + 1);
}

} // namespace

uint32_t expand555(uint16_t value) {
  return widen(value & 0x1Fu) | widen((value >> 5) & 0x1Fu) << 8 | widen((value >> 10) & 0x1Fu) << 16;
}

} // namespace Engine
