#pragma once
// One emitter of an effect file: its checked parameters (see README "Data
// formats") and, once the file is prepared, its texture on the device.

#include "host/FxDevice.h"

#include <cstdint>
#include <string>
#include <utility>

namespace host::fx {

// A closed range [min, max]; a value is drawn uniformly from it.
struct Range {
  float min = 0.0f;
  float max = 0.0f;
};

struct EmitterParams {
  std::string name;
  std::string texture;          // resource path; empty: untextured quads
  Blend blend = Blend::Alpha;
  int maxParticles = 100;       // alive at once, 1..kMaxParticles
  float rate = 0.0f;            // particles per second
  int burst = 0;                // particles at the first emission of a run
  float duration = 0.0f;        // seconds of emission per run; 0: endless
  Range life{1.0f, 1.0f};       // seconds
  Range speed{0.0f, 0.0f};      // pixels per second
  float angle = 0.0f;           // degrees; 0 right, 90 down (y grows downwards)
  float spread = 0.0f;          // degrees, centred on angle
  float gravityX = 0.0f;        // pixels per second squared
  float gravityY = 0.0f;
  float sizeStart = 16.0f;      // pixels, edge of the square
  float sizeEnd = 16.0f;
  Range spin{0.0f, 0.0f};       // degrees per second, clockwise on screen
  uint32_t colorStart = 0xFFFFFFFFu;  // 0xAARRGGBB
  uint32_t colorEnd = 0xFFFFFFFFu;
  float areaW = 0.0f;           // spawn box centred on the emission point, pixels
  float areaH = 0.0f;
  bool hasSeed = false;         // without a seed each instance takes the next number
  uint32_t seed = 0;
};

class Emitter {
public:
  explicit Emitter(EmitterParams params) : params_(std::move(params)) {}

  const std::string& name() const { return params_.name; }
  const EmitterParams& params() const { return params_; }

  // 0 until the file is prepared (and for an emitter without a texture).
  TextureHandle texture() const { return texture_; }
  void setTexture(TextureHandle texture) { texture_ = texture; }

private:
  EmitterParams params_;
  TextureHandle texture_ = 0;
};

} // namespace host::fx
