// cSkinnedMesh: the common sections plus the bind poses of the skeleton.
#include "engine/platform/SkinnedMesh.h"

#include "engine/core/ByteReader.h"

namespace Engine {

namespace {
const uint32_t kMagic = 0x716f7276;  // "vroq" read little-endian
}

cSkinnedMesh::cSkinnedMesh(const std::string& path, const uint8_t* d, size_t n)
    : cMesh(path, d, n, kVertexFormat, kStride) {
  // All of the file is checked before the device is asked for anything.
  cByteReader reader(d + sectionsEnd(), n - sectionsEnd());
  const uint32_t boneCount = reader.readU32();
  if (!reader.has(uint64_t(boneCount) * 64)) throw "Unexpected end of source";
  bindPoses_.reserve(boneCount);
  for (uint32_t b = 0; b < boneCount; ++b) {
    float values[16];
    for (float& value : values) value = reader.readF32();
    bindPoses_.emplace_back(values);
  }
  if (!reader.readTag(kMagic)) throw "Invalid resource format";
  createBuffers();
}

const cMesh::BoneRecord* cSkinnedMesh::getBoneRecord(unsigned i) const {
  return i < boneRecords_.size() ? &boneRecords_[i] : nullptr;
}

} // namespace Engine
