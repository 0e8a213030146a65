#pragma once
// The memory of a vertex or index buffer of the graphics device: plain CPU
// bytes (OpenGL draws from client-side arrays), locked for writing or reading
// by byte range. Allocation failure throws std::bad_alloc; there is no pool
// that can run out. See GfxVertexBuffer.h and GfxIndexBuffer.h.

#include "host/GfxTypes.h"

#include <cstdint>
#include <vector>

namespace host {
namespace gfx {

class Buffer {
public:
  virtual ~Buffer();
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  uint32_t size() const { return uint32_t(bytes_.size()); }
  uint32_t usage() const { return usage_; }
  Pool pool() const { return pool_; }
  uint64_t id() const { return id_; }
  uint64_t deviceSerial() const { return deviceSerial_; }

  // Locks size bytes from offset; size 0 locks from offset to the end. The
  // flags (LockFlag) change nothing: the memory is always the buffer's own and
  // keeps its bytes. InvalidCall when the range leaves the buffer or the buffer
  // is locked already. The device refuses to draw from a locked buffer.
  Result lock(uint32_t offset, uint32_t size, uint32_t flags, void*& out);
  Result unlock();
  bool isLocked() const { return locked_; }

  const uint8_t* data() const { return bytes_.data(); }

protected:
  // size bytes of zero. Throws std::bad_alloc.
  Buffer(uint64_t deviceSerial, uint64_t id, uint32_t size, uint32_t usage, Pool pool);

private:
  uint64_t deviceSerial_;
  uint64_t id_;
  uint32_t usage_;
  Pool pool_;
  bool locked_ = false;
  std::vector<uint8_t> bytes_;
};

} // namespace gfx
} // namespace host
