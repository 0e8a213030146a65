// Textures from images in memory and the image pixel readers; see TextureLoader.h.
#include "engine/platform/TextureLoader.h"

#include <algorithm>
#include <cstring>

#include "engine/core/ErrorReport.h"
#include "engine/core/FileSystem.h"
#include "engine/core/String.h"
#include "engine/platform/Direct3DError.h"
#include "engine/platform/LastError.h"
#include "host/GfxDevice.h"
#include "host/GfxTexture.h"
#include "host/Image.h"

namespace Engine {
namespace {

using host::gfx::Result;

// The smallest power of two not below value (value 1 .. 2^31).
uint32_t nextPowerOfTwo(uint32_t value) {
  // Doubling from 1 takes 300 to 512 and leaves 256 as it is. The second condition in the loop
  // stops at 2^31, because one more shift would wrap p to 0 and a larger value would then loop
  // forever.
  uint32_t p = 1;
  while (p < value && p < 0x80000000u) p <<= 1;
  return p;
}

} // namespace

// Leaves only by throwing, and the decode path below relies on that to avoid using an undecoded
// image. The same text is stored as the last error first.
void cTextureLoader::reportImageError(const std::string& sourceName, const std::string& reason) {
  std::string text = "Image ";
  if (!sourceName.empty()) text += "\"" + sourceName + "\" ";
  text += "cannot be loaded: " + reason;
  lastErrorMessage() = text;
  throw cString<std::string>(text);
}

Result cTextureLoader::create(uint32_t w, uint32_t h, host::gfx::Pool pool, TexturePtr& texture) const {
  Result r = device_.createTexture(w, h, pool, texture);
  // Only a Default request that runs out of video memory is tried again; every other failure goes
  // back to the caller as it is.
  if (r == Result::OutOfVideoMemory && pool == host::gfx::Pool::Default)
    r = device_.createTexture(w, h, host::gfx::Pool::Managed, texture);
  return r;
}

void cTextureLoader::createFitting(uint32_t w, uint32_t h, host::gfx::Pool pool, TexturePtr& texture) const {
  Result r = create(w, h, pool, texture);
  if (r != Result::Ok && w > 0 && h > 0) {
    // Older devices take only powers of two; the image then covers part of it.
    const uint32_t pw = nextPowerOfTwo(w), ph = nextPowerOfTwo(h);
    // A refused 300 x 200 is retried as 512 x 256. Sizes that are already powers of two are not
    // retried, since the request would be the same.
    if (pw != w || ph != h) r = create(pw, ph, pool, texture);
  }
  if (r != Result::Ok) {
    texture.reset();
    reportDirect3DError(r, "CreateTexture(...)");
  }
}

void cTextureLoader::createTextureFromMemory(const void* data, unsigned size, TexturePtr& texture,
                                             host::gfx::Pool pool, cImageInfo* info, unsigned width,
                                             unsigned height, const std::string& sourceName) const {
  // The caller's old texture is dropped first, so an image that fails to decode leaves none
  // behind.
  texture.reset();
  if (data == nullptr) {
    createFitting(width, height, pool, texture);
    // The device starts textures transparent black; the clear keeps that
    // promise whatever the backend does.
    host::gfx::LockedRect locked;
    if (texture->lock(locked) == Result::Ok) {
      // Clearing pitch times the texture's own height also covers row padding and any area added
      // by rounding the size up.
      std::memset(locked.bits, 0, size_t(locked.pitch) * texture->height());
      texture->unlock();
    }
    if (info) *info = cImageInfo{width, height};
    return;
  }

  host::image::Image image;
  std::string error;
  if (!host::image::decode(static_cast<const uint8_t*>(data), size, image, error))
    reportImageError(sourceName, error);

  // Each zero is replaced on its own: width 64 and height 0 with a 100 x 50 image ask for 64 x 50.
  const uint32_t w = width ? width : image.width;
  const uint32_t h = height ? height : image.height;
  createFitting(w, h, pool, texture);

  host::gfx::LockedRect locked;
  const Result r = texture->lock(locked);
  if (r != Result::Ok) {
    texture.reset();
    reportDirect3DError(r, "LockRect(...)");
  }
  // Rows at the texture's pitch (whole pixels); only what both hold is copied.
  const size_t pitchPixels = locked.pitch / 4;
  // The image is cropped, not scaled: 100 x 50 pixels in a 64 x 64 texture keep their left 64
  // columns and all 50 rows.
  const uint32_t rows = std::min(image.height, texture->height());
  const size_t rowPixels = std::min<size_t>(image.width, std::min<size_t>(pitchPixels, texture->width()));
  uint32_t* bits = static_cast<uint32_t*>(locked.bits);
  for (uint32_t y = 0; y < rows; ++y)
    std::memcpy(bits + y * pitchPixels, image.argb.data() + size_t(y) * image.width, rowPixels * 4);
  texture->unlock();
  // Reports the decoded image's size, even if the texture is larger or the image was cropped.
  if (info) *info = cImageInfo{image.width, image.height};
}

// An empty reason means success, so a decoder that fails without a message is given one here.
// Other failures are logged and return false, except running out of memory, which passes to the
// caller.
bool cTextureLoader::readImage(const char* caller, const std::string& path, host::image::Image& image) {
  std::string reason;
  try {
    const cFileSystem* files = getFileSystem();
    if (files == nullptr) {
      reason = "there is no file system";
    } else {
      std::vector<uint8_t> bytes;
      bytes.resize(files->readAll(path, bytes));
      if (bytes.empty())
        reason = "the file is empty";
      else if (!host::image::decode(bytes.data(), bytes.size(), image, reason) && reason.empty())
        reason = "the image does not decode";
    }
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    reason = currentExceptionText();
  }
  if (reason.empty()) return true;
  logError(std::string(caller) + ": \"" + path + "\" left unread: " + reason);
  return false;
}

bool cTextureLoader::loadAlphaMask(const std::string& path, cAlphaMask& mask) {
  host::image::Image image;
  if (!readImage("loadAlphaMask", path, image)) return false;
  mask.setSize(image.width, image.height);
  // Any alpha above 0 sets the bit, so a pixel with alpha 1 counts as much as an opaque one.
  for (size_t i = 0; i < image.argb.size(); ++i) mask.bits[i] = (image.argb[i] >> 24) != 0;
  return true;
}

bool cTextureLoader::loadImagePixels(const std::string& path, std::vector<cColor>& pixels, unsigned& width,
                                     unsigned& height) {
  host::image::Image image;
  if (!readImage("loadImagePixels", path, image)) return false;
  std::vector<cColor> colours(image.argb.size());
  for (size_t i = 0; i < image.argb.size(); ++i) {
    const uint32_t p = image.argb[i];
    colours[i] = cColor(float((p >> 16) & 255) / 255.0f, float((p >> 8) & 255) / 255.0f, float(p & 255) / 255.0f,
                        float(p >> 24) / 255.0f);
  }
  // The outputs change only once the conversion is complete, so a failed read leaves the caller's
  // pixels and size untouched.
  pixels.swap(colours);
  width = image.width;
  height = image.height;
  return true;
}

} // namespace Engine
