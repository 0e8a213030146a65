#pragma once
// Engine::cMesh: an indexed triangle list from the engine's binary mesh files
// (".mesh", resource type 6), the base of the four classes that each stand for one
// vertex format (MeshNormalTex.h, MeshTex.h, MeshNormal.h, SkinnedMesh.h).
// Construction checks the whole file before any device buffer is made: every
// section must lie inside the file, every magic slot must hold "vroq", there must
// be at least one vertex and one triangle, and every index must name a vertex.
// Built through loadMeshFile (MeshFile.h), which picks the class.
//
// File (little-endian, no padding; V vertices of S bytes, I indices):
//   0 "vroq" | 4 u32 vertex format | 8 u32 V | 12 u32 I | 16 "vroq" |
//   20 V x S vertex bytes | "vroq" | (I / 3) x 3 u16 indices | "vroq" | [skinned part]

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/core/Resource.h"
#include "engine/platform/DeviceBuffer.h"

namespace Engine {

class cMesh : public cResource {
public:
  // A record of the skinned mesh's bone list (nothing fills it).
  using BoneRecord = std::array<uint8_t, 32>;

  ~cMesh() override;

  int getType() const override { return eResourceMesh; }
  // Releases both buffers and frees the kept bytes; the mesh cannot make its
  // buffers again afterwards.
  void releaseDeviceData() override;

  // The flexible-vertex-format code of the class (0x112, 0x102, 0x12 or 0x111c).
  const uint32_t& getVertexFormat() const { return vertexFormat_; }
  // Null until the buffers are made, and when no buffer factory exists.
  cDeviceBuffer* getVertexBuffer() const { return vertexBuffer_.get(); }
  cDeviceBuffer* getIndexBuffer() const { return indexBuffer_.get(); }
  // The file's index count / 3 (integer division); at least 1.
  uint32_t getTriangleCount() const { return triangleCount_; }
  // At least 1.
  uint32_t getVertexCount() const { return vertexCount_; }
  // Bytes of one vertex: 32, 20, 24 or 48 by class.
  virtual uint32_t getStride() const = 0;
  // The skinned mesh's bind poses; null for the others.
  virtual const std::vector<cMatrix>* getBindPoses() const { return nullptr; }
  // Record i of the skinned mesh's bone list; null for the others and for i past
  // the list's end.
  virtual const BoneRecord* getBoneRecord(unsigned i) const { return nullptr; }
  // Makes the vertex and index buffers through the buffer factory and copies the
  // kept bytes in (the bytes stay). Without a factory, or after releaseDeviceData
  // took the bytes, nothing happens. Throws the factory's failures.
  virtual void createBuffers();

  // getVertexCount() x getStride() bytes in the layout of the vertex format.
  const std::vector<uint8_t>& getVertexBytes() const { return vertexBytes_; }
  // 6 x getTriangleCount() bytes: three 16-bit little-endian indices per triangle.
  const std::vector<uint8_t>& getIndexBytes() const { return indexBytes_; }

protected:
  // Reads and checks the common sections of the file's bytes d of length n for a
  // class of vertexFormat and stride (path only names the file). Throws the narrow
  // text "Unexpected end of source" (const char*) for a section that runs past the
  // end, and "Invalid resource format" (const char*) for a magic slot holding other
  // bytes, a mesh without vertices or triangles, or an index not below the vertex
  // count. Makes no buffers: the leaf classes call createBuffers once they have read
  // all they need.
  cMesh(const std::string& path, const uint8_t* d, size_t n, uint32_t vertexFormat, uint32_t stride);

  // Offset of the first byte after the index section's closing magic.
  size_t sectionsEnd() const { return sectionsEnd_; }

private:
  std::unique_ptr<cDeviceBuffer> vertexBuffer_;
  std::unique_ptr<cDeviceBuffer> indexBuffer_;
  uint32_t triangleCount_ = 0;
  uint32_t vertexCount_ = 0;
  std::vector<uint8_t> indexBytes_;
  std::vector<uint8_t> vertexBytes_;
  uint32_t vertexFormat_ = 0;
  size_t sectionsEnd_ = 0;
};

} // namespace Engine
