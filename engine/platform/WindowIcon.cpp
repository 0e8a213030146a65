// The window icon's drawing; see WindowIcon.h.
#include "engine/platform/WindowIcon.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Color.h"

namespace Engine {
namespace {

struct Colour {
  float r, g, b, a;
};

// Straight-alpha "over": layer drawn on top of base.
Colour over(const Colour& base, const Colour& layer) {
  const float a = layer.a + base.a * (1.0f - layer.a);
  if (a <= 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
  auto mix = [&](float top, float bottom) {
    return (top * layer.a + bottom * base.a * (1.0f - layer.a)) / a;
  };
  return {mix(layer.r, base.r), mix(layer.g, base.g), mix(layer.b, base.b), a};
}

// What one sample point (in pixels, y down) shows.
Colour sample(float x, float y) {
  const float size = static_cast<float>(WINDOW_ICON_SIZE);
  Colour out{0.0f, 0.0f, 0.0f, 0.0f};

  // Rounded square, 1 pixel in from the edge, corner radius 6.
  const float margin = 1.0f, radius = 6.0f;
  const float cx = std::clamp(x, margin + radius, size - margin - radius);
  const float cy = std::clamp(y, margin + radius, size - margin - radius);
  if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) {
    const float t = y / size;   // light at the top, dark at the bottom
    out = {0.24f - 0.10f * t, 0.48f - 0.19f * t, 0.29f - 0.12f * t, 1.0f};
  }

  // The quill along the line from its nib (6, 27) to its tip (27, 4).
  const float x0 = 6.0f, y0 = 27.0f, x1 = 27.0f, y1 = 4.0f;
  const float dx = x1 - x0, dy = y1 - y0;
  const float length = std::sqrt(dx * dx + dy * dy);
  const float ux = dx / length, uy = dy / length;
  const float along = ((x - x0) * ux + (y - y0) * uy) / length;   // 0 nib .. 1 tip
  const float across = (x - x0) * -uy + (y - y0) * ux;             // pixels, + left of the line
  if (along < 0.0f || along > 1.0f) return out;

  const float nibEnd = 0.16f;
  if (along < nibEnd) {
    // The nib: a point widening to the shaft.
    if (std::fabs(across) <= 1.3f * along / nibEnd) out = over(out, {0.85f, 0.66f, 0.16f, 1.0f});
    return out;
  }
  const float vane = (along - nibEnd) / (1.0f - nibEnd);   // 0 .. 1 over the feather
  const float shape = std::sin(3.14159265f * std::pow(vane, 0.7f));
  const float left = 5.5f * shape, right = 3.2f * shape;
  if (std::fabs(across) <= 0.6f) {
    out = over(out, {0.72f, 0.60f, 0.38f, 1.0f});   // the shaft
  } else if ((across > 0.0f && across <= left) || (across < 0.0f && -across <= right)) {
    // Cream vanes with faint barbs across them.
    const float barb = 0.93f - 0.05f * (std::fmod(along * 40.0f, 1.0f) < 0.25f ? 1.0f : 0.0f);
    out = over(out, {barb, 0.90f * barb, 0.80f * barb, 1.0f});
  }
  return out;
}

} // namespace

std::vector<uint32_t> windowIconPixels() {
  const int size = WINDOW_ICON_SIZE;
  const int samples = 4;
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      // Averaged with alpha weights, so edges against transparency keep their colour.
      float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          const Colour c = sample(px + (sx + 0.5f) / samples, py + (sy + 0.5f) / samples);
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      uint32_t argb = 0;
      if (a > 0.0f) {
        argb = packColor(cColor(r / a, g / a, b / a, a / (samples * samples)));
      }
      pixels[static_cast<size_t>(py) * size + static_cast<size_t>(px)] = argb;
    }
  }
  return pixels;
}

} // namespace Engine
