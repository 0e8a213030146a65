// The texture's CPU copy and its lock protocol; see GfxTexture.h.
#include "host/GfxTexture.h"

namespace host {
namespace gfx {

// Pixels start zero-filled, lock() hands out a direct pointer to them without copying, and
// unlock() ends the access. Since a second lock is refused, one flag is enough to remember how the
// current lock was taken.
Texture::Texture(uint64_t deviceSerial, uint64_t id, uint32_t width, uint32_t height, Pool pool)
    : deviceSerial_(deviceSerial), id_(id), width_(width), height_(height), pool_(pool),
      pixels_(size_t(width) * height, 0u) {}

Texture::~Texture() = default;

SurfaceDesc Texture::levelDesc() const {
  SurfaceDesc d;
  d.format = Format::A8R8G8B8;
  d.pool = pool_;
  d.width = width_;
  d.height = height_;
  return d;
}

Result Texture::lock(LockedRect& out, uint32_t flags) {
  if (locked_) return Result::InvalidCall;
  locked_ = true;
  readOnlyLock_ = (flags & LockReadOnly) != 0;
  out.pitch = width_ * 4u;
  out.bits = pixels_.data();
  return Result::Ok;
}

Result Texture::unlock() {
  if (!locked_) return Result::InvalidCall;
  locked_ = false;
  // The lock is already cleared here, so a contentChanged() override sees an unlocked texture.
  if (!readOnlyLock_) contentChanged();
  return Result::Ok;
}

} // namespace gfx
} // namespace host
