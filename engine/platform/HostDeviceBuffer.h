#pragma once
// Engine::cHostDeviceBuffer: a static vertex or index buffer of the graphics
// device (host::gfx) as the buffer factory hands it to resources. It holds the
// device's buffer, which the batch draw sets as the stream or the indices.

#include <memory>

#include "engine/platform/DeviceBuffer.h"
#include "host/GfxIndexBuffer.h"
#include "host/GfxVertexBuffer.h"

namespace Engine {

class cHostDeviceBuffer final : public cDeviceBuffer {
public:
  // buffer must not be null.
  explicit cHostDeviceBuffer(std::shared_ptr<host::gfx::VertexBuffer> buffer);
  explicit cHostDeviceBuffer(std::shared_ptr<host::gfx::IndexBuffer> buffer);

  // Locks the whole buffer, copies size bytes to its start and unlocks it. A
  // size beyond the buffer, or a lock the device refuses, throws the device's
  // error report ("Lock(...)") and leaves the buffer unlocked.
  void fill(const void* bytes, size_t size) override;

  // The device's buffer: exactly one of the two is set.
  const std::shared_ptr<host::gfx::VertexBuffer>& vertexBuffer() const { return vertices_; }
  const std::shared_ptr<host::gfx::IndexBuffer>& indexBuffer() const { return indices_; }

private:
  host::gfx::Buffer& buffer() const;

  std::shared_ptr<host::gfx::VertexBuffer> vertices_;
  std::shared_ptr<host::gfx::IndexBuffer> indices_;
};

} // namespace Engine
