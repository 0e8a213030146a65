// cMeshNormal: the mesh class of vertex format 0x12.
#include "engine/platform/MeshNormal.h"

namespace Engine {

cMeshNormal::cMeshNormal(const std::string& path, const uint8_t* d, size_t n)
    : cMesh(path, d, n, kVertexFormat, kStride) {
  createBuffers();
}

} // namespace Engine
