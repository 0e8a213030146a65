// The writers of mesh, animation and font files.
#include "support/AssetWriter.h"

#include <cstring>

namespace test {

// Opens mesh and animation files and also closes their sections; font files begin with a tag of
// their own.
const char* const kMagic = "vroq";

// Low byte first: 0x1234 is written as 0x34, 0x12.
void putU16(std::string& out, uint16_t value) {
  out.push_back(char(value & 0xFF));
  out.push_back(char(value >> 8));
}

// Copies the bit pattern instead of converting the number, so 1.0f is passed on as 0x3F800000, not
// as 1.
void putF32(std::string& out, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  putU32(out, bits);
}

// Row by row, so the offsets that translation() puts in row 3 follow rows 0 to 2.
void putMatrix(std::string& out, const Engine::cMatrix& matrix) {
  for (const auto& row : matrix.m)
    for (float value : row) putF32(out, value);
}

// Works on its own copy, so the caller's bytes stay intact. Offset 4 of a mesh file, just after
// the opening marker, is its format field. An offset beyond the end throws std::out_of_range.
std::string withU32At(std::string bytes, size_t offset, uint32_t value) {
  std::string field;
  putU32(field, value);
  return bytes.replace(offset, 4, field);
}

std::string vertexTex(float x, float y, float z, float u, float v) {
  std::string out;
  for (float f : {x, y, z, u, v}) putF32(out, f);
  return out;
}

std::string vertexNormal(float x, float y, float z, float nx, float ny, float nz) {
  std::string out;
  for (float f : {x, y, z, nx, ny, nz}) putF32(out, f);
  return out;
}

std::string vertexNormalTex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
  std::string out;
  for (float f : {x, y, z, nx, ny, nz, u, v}) putF32(out, f);
  return out;
}

// The four bone bytes go in raw between the weights and the normal, making 48 bytes a vertex: 24 +
// 4 + 20.
std::string vertexSkinned(float x, float y, float z, float w0, float w1, float w2, const uint8_t bones[4],
                          float nx, float ny, float nz, float u, float v) {
  std::string out;
  for (float f : {x, y, z, w0, w1, w2}) putF32(out, f);
  out.append(reinterpret_cast<const char*>(bones), 4);
  for (float f : {nx, ny, nz, u, v}) putF32(out, f);
  return out;
}

std::string meshFile(const MeshData& mesh) {
  std::string out = kMagic;
  putU32(out, mesh.format);
  putU32(out, mesh.vertexCount);
  // A negative indexCount means the real number of indices. Any other value is written as given,
  // so with six indices a count of 9 declares nine while six still follow.
  putU32(out, uint32_t(mesh.indexCount < 0 ? int64_t(mesh.indices.size()) : mesh.indexCount));
  out += kMagic;
  out += mesh.vertices;
  out += kMagic;
  for (uint16_t index : mesh.indices) putU16(out, index);
  out += kMagic;
  // Either condition adds the section, and its count is written even when there are no poses.
  if (mesh.skinned || mesh.format == 0x111c) {
    putU32(out, uint32_t(mesh.bindPoses.size()));
    for (const Engine::cMatrix& pose : mesh.bindPoses) putMatrix(out, pose);
    out += kMagic;
  }
  return out;
}

// Each track carries its own key count and ends with a marker; keys keep the order given,
// unsorted. Without tracks the file ends after the length.
std::string animationFile(float length, const std::vector<AnimationTrack>& tracks) {
  std::string out = kMagic;
  putU32(out, uint32_t(tracks.size()));
  putF32(out, length);
  for (const AnimationTrack& track : tracks) {
    putU32(out, uint32_t(track.keys.size()));
    // The cast turns a parent of -1 into 0xFFFFFFFF.
    putU32(out, uint32_t(track.parent));
    for (const AnimationKey& key : track.keys) {
      putMatrix(out, key.matrix);
      putF32(out, key.time);
    }
    out += kMagic;
  }
  return out;
}

// No markers separate the parts, so a reader depends on the two counts: 6 bytes for each range,
// then 20 for each glyph.
std::string fontFile(const std::vector<FontRange>& ranges, const std::vector<FontGlyph>& glyphs) {
  std::string out = "tnof";
  putU32(out, uint32_t(ranges.size()));
  for (const FontRange& range : ranges) {
    putU16(out, range.first);
    putU16(out, range.last);
    putU16(out, range.base);
  }
  putU32(out, uint32_t(glyphs.size()));
  for (const FontGlyph& glyph : glyphs)
    for (float f : {glyph.left, glyph.top, glyph.right, glyph.bottom, glyph.advance}) putF32(out, f);
  return out;
}

Engine::cMatrix affine(const float x[3], const float y[3], const float z[3], const float t[3]) {
  Engine::cMatrix m;
  m.setAxes(x, y, z, t);
  return m;
}

// Sets three elements of row 3 only; the rest stay as the default constructor leaves them.
Engine::cMatrix translation(float x, float y, float z) {
  Engine::cMatrix m;
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

Engine::cMatrix scaling(float x, float y, float z) {
  Engine::cMatrix m;
  m.m[0][0] = x;
  m.m[1][1] = y;
  m.m[2][2] = z;
  return m;
}

} // namespace test
