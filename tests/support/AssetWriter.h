#pragma once
// Writers of the engine's own binary files (meshes, keyframe animations, bitmap
// fonts) in their exact layouts, so every fixture is made here. The writers put
// down what they are given, counts included, so tests can also make files that
// the loaders must refuse.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Matrix.h"
#include "support/DocumentTree.h"  // putU32

namespace test {

// Little-endian pieces, appended to out (putU32 comes with the document writers).
void putU16(std::string& out, uint16_t value);
void putF32(std::string& out, float value);
void putMatrix(std::string& out, const Engine::cMatrix& matrix);
// bytes with the four at offset replaced by value, little-endian: a corrupt field.
std::string withU32At(std::string bytes, size_t offset, uint32_t value);
extern const char* const kMagic;  // "vroq"

// The bytes of one vertex of each mesh format.
std::string vertexTex(float x, float y, float z, float u, float v);
std::string vertexNormal(float x, float y, float z, float nx, float ny, float nz);
std::string vertexNormalTex(float x, float y, float z, float nx, float ny, float nz, float u, float v);
std::string vertexSkinned(float x, float y, float z, float w0, float w1, float w2, const uint8_t bones[4],
                          float nx, float ny, float nz, float u, float v);

struct MeshData {
  uint32_t format = 0x102;
  uint32_t vertexCount = 0;
  std::string vertices;           // vertexCount x stride bytes, as given
  std::vector<uint16_t> indices;  // written as given
  int64_t indexCount = -1;        // the count field; -1: indices.size()
  bool skinned = false;           // write the bone part (format 0x111c does so too)
  std::vector<Engine::cMatrix> bindPoses;
};
std::string meshFile(const MeshData& mesh);

struct AnimationKey {
  Engine::cMatrix matrix;
  float time = 0.0f;
};
struct AnimationTrack {
  int32_t parent = -1;
  std::vector<AnimationKey> keys;
};
std::string animationFile(float length, const std::vector<AnimationTrack>& tracks);

struct FontRange {
  uint16_t first = 0;
  uint16_t last = 0;
  uint16_t base = 0;
};
struct FontGlyph {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  float advance = 0.0f;
};
std::string fontFile(const std::vector<FontRange>& ranges, const std::vector<FontGlyph>& glyphs);

// A matrix with the given rows' first three entries (axes) and translation.
Engine::cMatrix affine(const float x[3], const float y[3], const float z[3], const float t[3]);
Engine::cMatrix translation(float x, float y, float z);
Engine::cMatrix scaling(float x, float y, float z);

} // namespace test
