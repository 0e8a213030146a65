#pragma once
// An index buffer of the graphics device: buffer memory (GfxBuffer.h) read
// as 16-bit little-endian indices. Made by Device::createIndexBuffer; the
// device refuses buffers of another device.

#include "host/GfxBuffer.h"

namespace host {
namespace gfx {

class IndexBuffer final : public Buffer {
public:
  IndexBuffer(uint64_t deviceSerial, uint64_t id, uint32_t size, uint32_t usage, Pool pool)
      : Buffer(deviceSerial, id, size, usage, pool) {}
  // Whole 16-bit indices the buffer holds.
  uint32_t indexCount() const { return size() / 2; }
};

} // namespace gfx
} // namespace host
