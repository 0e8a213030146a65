// The button hit mask's size and bits; see AlphaMask.h.
#include "engine/platform/AlphaMask.h"

namespace Engine {

void cAlphaMask::setSize(uint32_t w, uint32_t h) {
  width = w;
  height = h;
  bits.assign(size_t(w) * size_t(h), false);
}

bool cAlphaMask::isSet(uint32_t x, uint32_t y) const {
  if (x >= width || y >= height) return false;
  return bits[size_t(y) * width + x];
}

void cAlphaMask::set(uint32_t x, uint32_t y, bool solid) {
  if (x >= width || y >= height) return;
  bits[size_t(y) * width + x] = solid;
}

} // namespace Engine
