// Vertex-shader resource: file reading and the device shader's life.
#include "engine/platform/VertexShader.h"

#include "engine/core/FileSystem.h"
#include "engine/platform/GraphicsFactory.h"

namespace Engine {

cVertexShader::cVertexShader(const std::string& path) {
  const cFileSystem* files = getFileSystem();
  if (!files) throw std::string("File \"") + path + "\" not found.";
  files->readAll(path, shaderBytes_);
  createShader();
}

cVertexShader::~cVertexShader() {
  // The device shader belongs to this resource; its bytes go with the vector.
  deleteShader();
}

void cVertexShader::releaseDeviceData() {
  deleteShader();
  shaderHandle_ = 0;
}

void cVertexShader::restoreDeviceData() {
  deleteShader();
  createShader();
}

void cVertexShader::createShader() {
  shaderHandle_ = 0;
  if (shaderBytes_.empty()) return;  // nothing to compile: no shader
  // A text the device refuses (it does not compile) is no error: the handle
  // stays 0 and sprites draw without the shader. Without a graphics object
  // there is no device to make it on.
  if (cGraphicsFactory* factory = cGraphicsFactory::getInstance()) {
    uint32_t handle = 0;
    if (factory->createVertexShader(shaderBytes_.data(), shaderBytes_.size(), handle) == host::gfx::Result::Ok)
      shaderHandle_ = handle;
  }
}

void cVertexShader::deleteShader() {
  // Handle 0 is no shader; a graphics object gone first took its shaders along.
  if (shaderHandle_ == 0) return;
  if (cGraphicsFactory* factory = cGraphicsFactory::getInstance()) factory->deleteVertexShader(shaderHandle_);
  shaderHandle_ = 0;
}

} // namespace Engine
