// A resource's static buffer on the graphics device: filling it through a lock.
#include "engine/platform/HostDeviceBuffer.h"

#include <cstring>

#include "engine/platform/Direct3DError.h"

namespace Engine {

// Owns one device buffer, vertex or index depending on the constructor used, and copies a
// resource's bytes into it under a lock.
cHostDeviceBuffer::cHostDeviceBuffer(std::shared_ptr<host::gfx::VertexBuffer> buffer)
    : vertices_(std::move(buffer)) {}

cHostDeviceBuffer::cHostDeviceBuffer(std::shared_ptr<host::gfx::IndexBuffer> buffer)
    : indices_(std::move(buffer)) {}

host::gfx::Buffer& cHostDeviceBuffer::buffer() const {
  if (vertices_) return *vertices_;
  return *indices_;
}

void cHostDeviceBuffer::fill(const void* bytes, size_t size) {
  host::gfx::Buffer& target = buffer();
  // Checked before the lock, so an oversized request throws with nothing locked or written; a size
  // equal to the buffer's passes.
  if (size > target.size()) reportDirect3DError(host::gfx::Result::InvalidCall, "Lock(...)");
  // An empty fill ends here without touching the device.
  if (size == 0) return;
  void* out = nullptr;
  const host::gfx::Result r = target.lock(0, 0, host::gfx::LockNoSysLock, out);
  if (r != host::gfx::Result::Ok) reportDirect3DError(r, "Lock(...)");
  std::memcpy(out, bytes, size);
  target.unlock();
}

} // namespace Engine
