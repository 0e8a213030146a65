#pragma once
// What the particle kit draws through, implemented by the engine over its graphics
// device: textured, coloured quads in device pixels with one of two blends, and
// textures named by resource paths (so "atlas:frame" references work).

#include <cstddef>   // size_t
#include <cstdint>   // uint32_t, uintptr_t
#include <string>

namespace host::fx {

// A device's texture; 0 is "no texture".
using TextureHandle = std::uintptr_t;

enum class Blend {
  Alpha,  // source alpha / inverse source alpha
  Add,    // source alpha / one
};

// One particle: four corners in device pixels, in the order that takes the
// texture's (0,0), (1,0), (1,1), (0,1) corners, and one colour 0xAARRGGBB that
// multiplies the texture.
struct Quad {
  float x[4];
  float y[4];
  uint32_t color;
};

class Device {
public:
  virtual ~Device() = default;
  // The texture at a resource path, or 0 when there is none. May throw; the kit
  // turns that into a refusal of the effect.
  virtual TextureHandle loadTexture(const std::string& path) = 0;
  // Gives back a texture that loadTexture returned. Must not throw.
  virtual void releaseTexture(TextureHandle texture) = 0;
  // Draws count quads with the texture (0: colour only) and blend.
  virtual void drawQuads(TextureHandle texture, Blend blend, const Quad* quads, size_t count) = 0;
};

} // namespace host::fx
