#pragma once
// Engine::cMeshTex: a mesh of vertex format 0x102, 20 bytes a vertex:
// position and texture coordinates (5 floats). Built by loadMeshFile (MeshFile.h).

#include "engine/platform/Mesh.h"

namespace Engine {

class cMeshTex : public cMesh {
public:
  static constexpr uint32_t kVertexFormat = 0x102;
  static constexpr uint32_t kStride = 20;

  // Reads and checks the file's bytes d of length n, then makes the buffers.
  // Throws as cMesh's constructor does, and passes on the buffer factory's failures.
  cMeshTex(const std::string& path, const uint8_t* d, size_t n);

  uint32_t getStride() const override { return kStride; }
};

} // namespace Engine
