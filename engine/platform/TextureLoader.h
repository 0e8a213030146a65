#pragma once
// Engine::cTextureLoader: image files held in memory made into textures of the
// graphics device (A8R8G8B8, one level, the image's own size, or the next
// powers of two when the device refuses that size), and the two pixel readers
// that need an image's alpha or colours rather than a texture. The graphics
// object's texture operations are carried out here.
//
// Every image format (PNG, JNG, JPEG, BMP, TGA, DDS) is decoded by host::image
// from (data, size); a failure throws a text that names the image's path.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/platform/AlphaMask.h"
#include "engine/platform/ImageInfo.h"
#include "host/GfxTypes.h"

namespace host {
namespace gfx {
class Device;
class Texture;
} // namespace gfx
namespace image {
struct Image;
}
} // namespace host

namespace Engine {

class cTextureLoader {
public:
  using TexturePtr = std::shared_ptr<host::gfx::Texture>;

  // device must outlive the loader.
  explicit cTextureLoader(host::gfx::Device& device) : device_(device) {}

  // data null: a blank (transparent black) texture of width x height in pool.
  // Otherwise the image in data[0 .. size) becomes the texture; width and
  // height 0 mean the image's own size, other values give a texture of that
  // size holding the image's top-left part (no scaling). info, when given,
  // receives the image's size (width x height for a blank texture).
  // A device that refuses the size gets the sides rounded up to powers of two
  // (blank textures too), the image in the top-left corner; a default-pool texture without video
  // memory is made in the managed pool instead. sourceName names the image
  // in error texts (its path).
  // Throws, after storing the same text in lastErrorMessage(), an
  // Engine::cString: for data that does not decode (or is empty),
  // "Image \"<sourceName>\" cannot be loaded: <reason>"; for a texture the
  // device will not make at either size, reportDirect3DError's text for
  // "CreateTexture(...)". texture is empty after a throw.
  void createTextureFromMemory(const void* data, unsigned size, TexturePtr& texture, host::gfx::Pool pool,
                               cImageInfo* info, unsigned width, unsigned height,
                               const std::string& sourceName) const;

  // Reads the image file at path (a path of the file system) and sets mask to
  // its size, with a bit set for every pixel whose alpha is above 0. A file
  // that is missing, empty or does not decode (PowerVR included) leaves mask
  // unchanged and writes one line to the "error" log; the answer is then
  // false. Never throws but std::bad_alloc.
  static bool loadAlphaMask(const std::string& path, cAlphaMask& mask);
  // The same for the colours: pixels := width x height colours, row after
  // row, each channel its byte / 255. On failure nothing changes.
  static bool loadImagePixels(const std::string& path, std::vector<cColor>& pixels, unsigned& width,
                              unsigned& height);

  // Stores "Image \"<sourceName>\" cannot be loaded: <reason>" (without the
  // quoted name when sourceName is empty) as the last-error text and throws
  // it as an Engine::cString.
  [[noreturn]] static void reportImageError(const std::string& sourceName, const std::string& reason);

private:
  // The texture of w x h in pool, with the managed-pool retry; the result of
  // the last attempt.
  host::gfx::Result create(uint32_t w, uint32_t h, host::gfx::Pool pool, TexturePtr& texture) const;
  // The same, falling back to power-of-two sides when the device refuses the size.
  void createFitting(uint32_t w, uint32_t h, host::gfx::Pool pool, TexturePtr& texture) const;
  // Reads and decodes the file at path; false (with one "error" log line
  // naming the caller and the path) when that fails.
  static bool readImage(const char* caller, const std::string& path, host::image::Image& image);

  host::gfx::Device& device_;
};

} // namespace Engine
