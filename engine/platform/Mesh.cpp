// Mesh base: the common sections of a mesh file, index checks and the buffers.
#include "engine/platform/Mesh.h"

#include "engine/core/ByteReader.h"
#include "engine/platform/BufferFactory.h"

namespace Engine {

namespace {

const uint32_t kMagic = 0x716f7276;  // "vroq" read little-endian

void expectMagic(cByteReader& reader) {
  if (!reader.readTag(kMagic)) throw "Invalid resource format";
}

} // namespace

cMesh::cMesh(const std::string& path, const uint8_t* d, size_t n, uint32_t vertexFormat, uint32_t stride)
    : vertexFormat_(vertexFormat) {
  cByteReader reader(d, n);
  expectMagic(reader);
  reader.readU32();  // the format code, which picked this class
  vertexCount_ = reader.readU32();
  const uint32_t indexCount = reader.readU32();
  triangleCount_ = indexCount / 3;
  expectMagic(reader);

  // Sizes in 64 bits: V x S and 6 x T may pass 2^32, and a wrapped product would
  // slip past the bound check.
  const uint64_t vertexSize = uint64_t(vertexCount_) * stride;
  if (!reader.has(vertexSize)) throw "Unexpected end of source";
  const uint8_t* vertices = reader.take(size_t(vertexSize));
  expectMagic(reader);
  const uint64_t indexSize = uint64_t(triangleCount_) * 6;
  if (!reader.has(indexSize)) throw "Unexpected end of source";
  const uint8_t* indices = reader.take(size_t(indexSize));
  expectMagic(reader);
  sectionsEnd_ = reader.position();

  // The device can make no empty buffer, and an empty mesh draws nothing.
  if (vertexCount_ == 0 || triangleCount_ == 0) throw "Invalid resource format";
  // An index past the vertices would make the device read beyond its buffer.
  for (uint64_t i = 0; i < indexSize; i += 2) {
    const uint32_t index = uint32_t(indices[i]) | (uint32_t(indices[i + 1]) << 8);
    if (index >= vertexCount_) throw "Invalid resource format";
  }

  vertexBytes_.assign(vertices, vertices + vertexSize);
  indexBytes_.assign(indices, indices + indexSize);
}

cMesh::~cMesh() = default;  // the buffers release themselves

void cMesh::releaseDeviceData() {
  vertexBuffer_.reset();
  indexBuffer_.reset();
  std::vector<uint8_t>().swap(indexBytes_);
  std::vector<uint8_t>().swap(vertexBytes_);
}

void cMesh::createBuffers() {
  cBufferFactory* factory = getBufferFactory();
  if (!factory || vertexBytes_.empty()) return;
  // Made apart first, so a failure leaves the mesh's earlier buffers alone.
  std::unique_ptr<cDeviceBuffer> indexBuffer = factory->createIndexBuffer(3 * triangleCount_);
  std::unique_ptr<cDeviceBuffer> vertexBuffer =
      factory->createVertexBuffer(vertexCount_, getStride(), vertexFormat_);
  vertexBuffer->fill(vertexBytes_.data(), vertexBytes_.size());
  indexBuffer->fill(indexBytes_.data(), indexBytes_.size());
  indexBuffer_ = std::move(indexBuffer);
  vertexBuffer_ = std::move(vertexBuffer);
}

} // namespace Engine
