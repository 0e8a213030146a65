#pragma once
// Engine::cMeshNormalTex: a mesh of vertex format 0x112, 32 bytes a vertex:
// position, normal and texture coordinates (8 floats). Built by loadMeshFile (MeshFile.h).

#include "engine/platform/Mesh.h"

namespace Engine {

class cMeshNormalTex : public cMesh {
public:
  static constexpr uint32_t kVertexFormat = 0x112;
  static constexpr uint32_t kStride = 32;

  // Reads and checks the file's bytes d of length n, then makes the buffers.
  // Throws as cMesh's constructor does, and passes on the buffer factory's failures.
  cMeshNormalTex(const std::string& path, const uint8_t* d, size_t n);

  uint32_t getStride() const override { return kStride; }
};

} // namespace Engine
