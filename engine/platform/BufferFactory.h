#pragma once
// Engine::cBufferFactory: how resources put static vertex and index buffers on
// the graphics device (the meshes' buffers). The graphics object provides the
// one instance; while there is none, meshes keep their bytes and have no buffers.

#include <cstdint>
#include <memory>

#include "engine/core/Singleton.h"
#include "engine/platform/DeviceBuffer.h"

namespace Engine {

class cBufferFactory : public cSingleton<cBufferFactory> {
public:
  virtual ~cBufferFactory() = default;

  // A write-only index buffer in the managed pool for count 16-bit indices.
  // Never null: a failure throws the device's error report.
  virtual std::unique_ptr<cDeviceBuffer> createIndexBuffer(uint32_t count) = 0;
  // A write-only vertex buffer in the managed pool for count vertices of stride
  // bytes in vertexFormat (the flexible-vertex-format code). Never null: a failure
  // throws the device's error report.
  virtual std::unique_ptr<cDeviceBuffer> createVertexBuffer(uint32_t count, uint32_t stride,
                                                            uint32_t vertexFormat) = 0;
};

// The buffer factory, or null while the graphics device provides none.
inline cBufferFactory* getBufferFactory() { return cBufferFactory::getInstance(); }

} // namespace Engine
