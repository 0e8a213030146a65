#pragma once
// Engine::cColor: a colour of four floats r, g, b, a, each nominally 0 to 1.
// Values are stored as given (no clamping); parsed from hex text by Engine::fromString.
// packColor is the one way a colour becomes 8 bits a channel (files, vertices, device).

#include <cstdint>

namespace Engine {

struct cColor {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  cColor() = default;
  cColor(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
};

// 0 to 255: 255 from 1 up, 0 from 0 down and for NaN, otherwise rounded to nearest.
uint32_t packChannel(float value);
// 0xAARRGGBB from the four channels as packChannel packs them.
uint32_t packColor(const cColor& color);

} // namespace Engine
