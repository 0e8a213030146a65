#pragma once
// A texture of the graphics device (host/GfxDevice.h): one level of 32-bit
// 0xAARRGGBB pixels kept as a CPU copy with a pitch of 4 x width bytes, the
// memory layout of Direct3D's A8R8G8B8. lock() hands the copy out; ending a
// writable lock passes the new pixels to the backend (an OpenGL upload).
// Made only by Device::createTexture and shared: the device holds the textures
// it has set. A texture may outlive its device; it is then plain memory.

#include "host/GfxTypes.h"

#include <cstddef>   // size_t
#include <cstdint>
#include <vector>

namespace host {
namespace gfx {

class Texture {
public:
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  Pool pool() const { return pool_; }
  SurfaceDesc levelDesc() const;

  // Locks the whole level; flags may hold LockReadOnly. InvalidCall when the
  // texture is locked already (locks do not nest).
  Result lock(LockedRect& out, uint32_t flags = 0);
  // InvalidCall when not locked.
  Result unlock();
  bool isLocked() const { return locked_; }

  // The CPU copy: width x height words, rows top to bottom, no padding.
  const uint32_t* pixels() const { return pixels_.data(); }
  // Names the texture in logs; unique within its device, counted from 1.
  uint64_t id() const { return id_; }
  // The serial number of the device that made it.
  uint64_t deviceSerial() const { return deviceSerial_; }

protected:
  // The pixels start as transparent black. Throws std::bad_alloc.
  Texture(uint64_t deviceSerial, uint64_t id, uint32_t width, uint32_t height, Pool pool);
  // After a writable lock ends: the backend takes the new pixels.
  virtual void contentChanged() {}

private:
  uint64_t deviceSerial_;
  uint64_t id_;
  uint32_t width_;
  uint32_t height_;
  Pool pool_;
  bool locked_ = false;
  bool readOnlyLock_ = false;
  std::vector<uint32_t> pixels_;
};

} // namespace gfx
} // namespace host
