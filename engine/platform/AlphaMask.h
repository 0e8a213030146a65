#pragma once
// Engine::cAlphaMask: the hit mask of a button, one bit per pixel of an image,
// set where the pixel is not fully transparent. A 0 x 0 mask means "no mask":
// buttons then hit-test their whole rectangle.

#include <cstddef>   // size_t
#include <cstdint>
#include <vector>

namespace Engine {

class cAlphaMask {
public:
  // Resizes to width x height bits (all clear); the bit vector always holds
  // exactly width x height bits.
  void setSize(uint32_t w, uint32_t h);
  // Bit y * width + x; false outside the mask.
  bool isSet(uint32_t x, uint32_t y) const;
  // x < width and y < height; otherwise nothing changes.
  void set(uint32_t x, uint32_t y, bool solid);
  bool empty() const { return uint64_t(width) * height == 0; }

  uint32_t width = 0;
  uint32_t height = 0;
  // Row after row: bit y * width + x belongs to pixel (x, y).
  std::vector<bool> bits;
};

} // namespace Engine
