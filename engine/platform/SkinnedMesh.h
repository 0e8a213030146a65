#pragma once
// Engine::cSkinnedMesh: a mesh of vertex format 0x111c, 48 bytes a vertex:
// position, three blend weights, four bone index bytes, normal and texture
// coordinates; driven by a keyframe animation (Animation.h). After the common
// sections the file holds u32 B, B bind-pose matrices (16 f32 each, row by row)
// and "vroq". B may be 0. Bone indices pick the device's world matrices (one per
// animation track), not the bind poses, so they are not checked here.

#include <vector>

#include "engine/platform/Mesh.h"

namespace Engine {

class cSkinnedMesh : public cMesh {
public:
  static constexpr uint32_t kVertexFormat = 0x111c;
  static constexpr uint32_t kStride = 48;

  // Reads and checks the whole file, bind poses included, then makes the buffers.
  // Throws as cMesh's constructor does, and passes on the buffer factory's failures.
  cSkinnedMesh(const std::string& path, const uint8_t* d, size_t n);

  uint32_t getStride() const override { return kStride; }
  const std::vector<cMatrix>* getBindPoses() const override { return &bindPoses_; }
  const BoneRecord* getBoneRecord(unsigned i) const override;

private:
  std::vector<cMatrix> bindPoses_;
  std::vector<BoneRecord> boneRecords_;
};

} // namespace Engine
