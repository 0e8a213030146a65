#pragma once
// Engine::cMeshNormal: a mesh of vertex format 0x12, 24 bytes a vertex:
// position and normal (6 floats). Built by loadMeshFile (MeshFile.h).

#include "engine/platform/Mesh.h"

namespace Engine {

class cMeshNormal : public cMesh {
public:
  static constexpr uint32_t kVertexFormat = 0x12;
  static constexpr uint32_t kStride = 24;

  // Reads and checks the file's bytes d of length n, then makes the buffers.
  // Throws as cMesh's constructor does, and passes on the buffer factory's failures.
  cMeshNormal(const std::string& path, const uint8_t* d, size_t n);

  uint32_t getStride() const override { return kStride; }
};

} // namespace Engine
