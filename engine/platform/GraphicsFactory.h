#pragma once
// Engine::cGraphicsFactory: creation of device resources (static vertex and index
// buffers, vertex shaders, textures from memory) for the resources that own
// them. One instance at a time (cGraphicsFactory::getInstance()); implemented
// by the same object as cGraphics (cD3DGraphics). The creation operations
// join this interface with the buffer and texture code.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Singleton.h"
#include "engine/platform/ImageInfo.h"
#include "host/GfxTypes.h"

namespace host::gfx {
class Texture;
}

namespace Engine {

class cGraphicsFactory : public cSingleton<cGraphicsFactory> {
public:
  // Deleting through this interface tears down the whole graphics object.
  virtual ~cGraphicsFactory() = 0;

  // A vertex shader from the size bytes of a .vsh file (GLSL 1.20 vertex-shader
  // text defining vs_main, see host::gfx::Device::createVertexShader), run on
  // the sprite vertex. handle is the shader's, or 0 with a failed result when
  // the text is refused (it does not compile, or is empty). Reports nothing.
  virtual host::gfx::Result createVertexShader(const uint8_t* text, size_t size, uint32_t& handle) = 0;
  // Deletes a shader made by createVertexShader; handle 0 deletes nothing.
  virtual host::gfx::Result deleteVertexShader(uint32_t handle) = 0;
  // A texture from the image file held in data[0 .. size), or a blank one of
  // width x height when data is null; see cTextureLoader::createTextureFromMemory
  // for the sizes, info and the errors thrown. sourceName (the image's path)
  // is named in the error text.
  virtual void createTextureFromMemory(const void* data, const unsigned& size,
                                       std::shared_ptr<host::gfx::Texture>& texture, host::gfx::Pool pool,
                                       cImageInfo* info, unsigned width, unsigned height,
                                       const std::string& sourceName = std::string()) = 0;
};

} // namespace Engine
