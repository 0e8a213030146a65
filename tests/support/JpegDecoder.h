#pragma once
// Decodes a JPEG with libjpeg so tests can check what the engine's JPEG writer
// wrote: size, components, baseline or not, and the pixels as RGB.

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct DecodedJpeg {
  bool ok = false;
  std::string error;  // libjpeg's text when !ok
  int width = 0;
  int height = 0;
  int components = 0;
  bool progressive = false;
  std::vector<uint8_t> rgb;  // width x height x 3, top row first

  // 0xRRGGBB of pixel (x, y), y down.
  uint32_t at(int x, int y) const;
};

DecodedJpeg decodeJpeg(const std::string& bytes);

// True when each channel of a and b (0xRRGGBB) differs by at most tolerance.
bool closeColour(uint32_t a, uint32_t b, int tolerance);

} // namespace test
