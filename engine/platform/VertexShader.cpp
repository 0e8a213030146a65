// Vertex-shader resource: file reading and the device shader's life.
#include "engine/platform/VertexShader.h"

#include "engine/core/FileSystem.h"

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

void cVertexShader::restoreDeviceData() { createShader(); }

void cVertexShader::createShader() {
  shaderHandle_ = 0;
  if (shaderBytes_.empty()) return;  // nothing to compile: no shader
  // The graphics device is where the text becomes a shader (the device's
  // createVertexShader: compile failure answers 0). The engine has no device
  // yet, so every shader is one the device refused: the handle stays 0.
}

void cVertexShader::deleteShader() {
  // The device's deleteVertexShader(shaderHandle_) goes here once the engine
  // has a device; handle 0 is accepted there and deletes nothing.
}

} // namespace Engine
