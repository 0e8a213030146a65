#pragma once
// Engine::cDeviceBuffer: a static vertex or index buffer on the graphics device,
// made by the buffer factory (BufferFactory.h) and owned by the resource that
// asked for it. Deleting it releases the device's buffer.

#include <cstddef>

namespace Engine {

class cDeviceBuffer {
public:
  virtual ~cDeviceBuffer() = default;
  // Copies size bytes into the buffer from offset 0 (lock, copy, unlock). size
  // never exceeds the size the buffer was made with. Throws the device's error
  // report when the lock fails.
  virtual void fill(const void* bytes, size_t size) = 0;

protected:
  cDeviceBuffer() = default;
  cDeviceBuffer(const cDeviceBuffer&) = delete;
  cDeviceBuffer& operator=(const cDeviceBuffer&) = delete;
};

} // namespace Engine
