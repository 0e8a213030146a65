// cMeshNormalTex: the mesh class of vertex format 0x112.
#include "engine/platform/MeshNormalTex.h"

namespace Engine {

cMeshNormalTex::cMeshNormalTex(const std::string& path, const uint8_t* d, size_t n)
    : cMesh(path, d, n, kVertexFormat, kStride) {
  createBuffers();
}

} // namespace Engine
