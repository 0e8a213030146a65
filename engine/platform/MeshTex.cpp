// cMeshTex: the mesh class of vertex format 0x102.
#include "engine/platform/MeshTex.h"

namespace Engine {

cMeshTex::cMeshTex(const std::string& path, const uint8_t* d, size_t n)
    : cMesh(path, d, n, kVertexFormat, kStride) {
  createBuffers();
}

} // namespace Engine
