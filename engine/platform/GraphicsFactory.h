#pragma once
// Engine::cGraphicsFactory: creation of device resources (static vertex and index
// buffers, vertex shaders, textures from memory) for the resources that own
// them. One instance at a time (cGraphicsFactory::getInstance()); implemented
// by the same object as cGraphics (cD3DGraphics). The creation operations
// join this interface with the buffer and texture code.

#include "engine/core/Singleton.h"

namespace Engine {

class cGraphicsFactory : public cSingleton<cGraphicsFactory> {
public:
  // Deleting through this interface tears down the whole graphics object.
  virtual ~cGraphicsFactory() = 0;
};

} // namespace Engine
