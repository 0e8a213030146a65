#pragma once
// Engine::cVertexShader: a .vsh file (GLSL 1.20 vertex-shader text defining
// vs_main, see host::gfx::Device::createVertexShader) and the device shader the
// graphics object (cGraphicsFactory) makes from it. The bytes are kept so the shader can be made again after
// the device data was released. A shader the device refuses is no error: the
// handle stays 0 and drawing goes without it.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Resource.h"

namespace Engine {

class cVertexShader : public cResource {
public:
  // Reads the whole file at path (lower-cased, a path of the virtual file system)
  // and makes the device shader. A missing file throws the file system's
  // exception; an empty file gives a resource without a shader (handle 0).
  explicit cVertexShader(const std::string& path);
  ~cVertexShader() override;

  int getType() const override { return eResourceVertexShader; }
  // Deletes the device shader (also when there is none) and sets the handle to 0.
  void releaseDeviceData() override;
  // Makes the device shader again from the kept bytes (a current one is
  // deleted first).
  virtual void restoreDeviceData();

  // The device's shader handle; 0 when there is none.
  uint32_t getShaderHandle() const { return shaderHandle_; }
  const std::vector<uint8_t>& getShaderBytes() const { return shaderBytes_; }

private:
  void createShader();
  void deleteShader();

  uint32_t shaderHandle_ = 0;
  std::vector<uint8_t> shaderBytes_;
};

} // namespace Engine
