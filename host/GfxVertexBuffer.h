#pragma once
// A vertex buffer of the graphics device: buffer memory (GfxBuffer.h) that
// remembers the vertex format it was made for. Made by
// Device::createVertexBuffer; the device refuses buffers of another device.

#include "host/GfxBuffer.h"

namespace host {
namespace gfx {

class VertexBuffer final : public Buffer {
public:
  VertexBuffer(uint64_t deviceSerial, uint64_t id, uint32_t size, uint32_t usage, uint32_t fvf, Pool pool)
      : Buffer(deviceSerial, id, size, usage, pool), fvf_(fvf) {}
  uint32_t fvf() const { return fvf_; }

private:
  uint32_t fvf_;
};

} // namespace gfx
} // namespace host
