// Builds meshes from arbitrary bytes with a device that checks every buffer
// fill against the size it was made with. A mesh that loads must hold exactly
// its counts' bytes, every index below its vertex count, and for the skinned
// class its bind poses; every refusal must be one of the loader's texts.
#include "engine/platform/MeshFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/BufferFactory.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

class CheckedBuffer : public Engine::cDeviceBuffer {
public:
  explicit CheckedBuffer(uint64_t size) : size_(size) {}
  void fill(const void* bytes, size_t size) override {
    check(size == size_);
    check(bytes != nullptr);
  }

private:
  uint64_t size_;
};

class CheckedFactory : public Engine::cBufferFactory {
public:
  std::unique_ptr<Engine::cDeviceBuffer> createIndexBuffer(uint32_t count) override {
    return std::make_unique<CheckedBuffer>(uint64_t(count) * 2);
  }
  std::unique_ptr<Engine::cDeviceBuffer> createVertexBuffer(uint32_t count, uint32_t stride, uint32_t) override {
    return std::make_unique<CheckedBuffer>(uint64_t(count) * stride);
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CheckedFactory factory;
  boost::shared_ptr<Engine::cMesh> mesh;
  try {
    mesh = Engine::loadMeshBytes("fuzz.mesh", data, size);
  } catch (const char* text) {
    const std::string t = text;
    check(t == "Unexpected end of source" || t == "Invalid resource format");
    return 0;
  } catch (const std::string& text) {
    check(text == "Invalid mesh format. File:fuzz.mesh" || text == "Undefined vertex format. Resource:fuzz.mesh");
    return 0;
  }
  const uint32_t vertices = mesh->getVertexCount();
  check(vertices > 0 && mesh->getTriangleCount() > 0);
  check(mesh->getVertexBytes().size() == uint64_t(vertices) * mesh->getStride());
  const auto& indices = mesh->getIndexBytes();
  check(indices.size() == uint64_t(mesh->getTriangleCount()) * 6);
  for (size_t i = 0; i < indices.size(); i += 2) check(uint32_t(indices[i] | (indices[i + 1] << 8)) < vertices);
  check(mesh->getVertexBuffer() != nullptr && mesh->getIndexBuffer() != nullptr);
  const bool skinned = mesh->getVertexFormat() == 0x111c;
  check((mesh->getBindPoses() != nullptr) == skinned);
  mesh->releaseDeviceData();
  check(mesh->getVertexBuffer() == nullptr && mesh->getVertexBytes().empty());
  return 0;
}
