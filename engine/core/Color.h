#pragma once
// Engine::cColor: a colour of four floats r, g, b, a, each nominally 0 to 1.
// Values are stored as given (no clamping); parsed from hex text by Engine::fromString.

namespace Engine {

struct cColor {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  cColor() = default;
  cColor(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
};

} // namespace Engine
