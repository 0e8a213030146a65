// Meshes: files made by the asset writer load into the class their vertex format
// names, with their bytes and bind poses as written; the device buffers are made
// through the buffer factory only from a file checked whole; every malformed
// file is refused with its text.
#include "engine/platform/Mesh.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "engine/core/FileSystem.h"
#include "engine/platform/BufferFactory.h"
#include "engine/platform/MeshFile.h"
#include "engine/platform/MeshNormal.h"
#include "engine/platform/MeshNormalTex.h"
#include "engine/platform/MeshTex.h"
#include "engine/platform/SkinnedMesh.h"
#include "host/Utf.h"
#include "support/AssetWriter.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"
#include "support/ThrownText.h"

namespace {

using Engine::cMesh;
using test::MeshData;

// The default path never reaches a disk here; it matters because the refusal texts quote it, as in
// "Invalid mesh format. File:meshes/m.mesh".
boost::shared_ptr<cMesh> meshFromBytes(const std::string& bytes, const std::string& path = "meshes/m.mesh") {
  return Engine::loadMeshBytes(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

using test::thrownText;

// What the fake device saw.
struct DeviceLog {
  // A record stays in the log after its buffer is destroyed, with alive turned false, so a test
  // can look at a released buffer's count, format and bytes.
  struct Buffer {
    bool index = false;
    uint32_t count = 0;
    uint32_t stride = 0;
    uint32_t format = 0;
    std::string bytes;
    bool alive = true;
  };
  std::vector<Buffer> buffers;
  // Makes createVertexBuffer throw before it logs anything, so only the index buffer's record is
  // left.
  bool failVertexBuffer = false;
};

// Holds a position in the log rather than a pointer to its record, because the next push_back may
// move the vector's storage. The log has to outlive each buffer, since the destructor writes to
// it.
class FakeBuffer : public Engine::cDeviceBuffer {
public:
  FakeBuffer(DeviceLog& log, size_t id) : log_(log), id_(id) {}
  ~FakeBuffer() override { log_.buffers[id_].alive = false; }
  void fill(const void* bytes, size_t size) override {
    log_.buffers[id_].bytes.assign(static_cast<const char*>(bytes), size);
  }

private:
  DeviceLog& log_;
  size_t id_;
};

// No test hands this factory to the loader: having one constructed is enough for meshes to make
// device buffers, and without one they keep bytes only.
class FakeFactory : public Engine::cBufferFactory {
public:
  explicit FakeFactory(DeviceLog& log) : log_(log) {}
  std::unique_ptr<Engine::cDeviceBuffer> createIndexBuffer(uint32_t count) override {
    // The stride is 2 because the indices are 16-bit. An index buffer has no vertex format, so 0
    // is logged for it.
    log_.buffers.push_back({true, count, 2, 0, "", true});
    return std::make_unique<FakeBuffer>(log_, log_.buffers.size() - 1);
  }
  std::unique_ptr<Engine::cDeviceBuffer> createVertexBuffer(uint32_t count, uint32_t stride,
                                                            uint32_t format) override {
    // The text is thrown as a std::string, not as a std::exception, and must come out of the
    // loader unchanged.
    if (log_.failVertexBuffer) throw std::string("Direct3D function call failed\nCreateVertexBuffer");
    log_.buffers.push_back({false, count, stride, format, "", true});
    return std::make_unique<FakeBuffer>(log_, log_.buffers.size() - 1);
  }

private:
  DeviceLog& log_;
};

// Four corners of a unit square, each with u and v equal to its x and y. At 20 bytes a vertex this
// is 80 bytes.
std::string quadTexVertices() {
  return test::vertexTex(0, 0, 0, 0, 0) + test::vertexTex(1, 0, 0, 1, 0) + test::vertexTex(1, 1, 0, 1, 1) +
         test::vertexTex(0, 1, 0, 0, 1);
}

// The file made from this is 120 bytes: a 20-byte header, 80 of vertices, a 4-byte magic, 12 of
// indices and a last 4-byte magic. The cut and malformed-file tests rely on those offsets.
MeshData quadTex() {
  MeshData mesh;
  mesh.format = 0x102;
  mesh.vertexCount = 4;
  mesh.vertices = quadTexVertices();
  mesh.indices = {0, 1, 2, 0, 2, 3};
  return mesh;
}

// Each vertex is eleven floats and four bone bytes, 48 in all. With only two bind poses, bone
// index 3 points past them as well as 200.
MeshData skinnedTriangle() {
  const uint8_t bones[4] = {0, 1, 200, 3};  // 200: no such bone anywhere; not checked here
  MeshData mesh;
  mesh.format = 0x111c;
  mesh.vertexCount = 3;
  for (int i = 0; i < 3; ++i)
    mesh.vertices += test::vertexSkinned(float(i), 0, 0, 0.5f, 0.25f, 0.25f, bones, 0, 0, 1, 0, 0);
  mesh.indices = {0, 1, 2};
  mesh.bindPoses = {test::translation(1, 2, 3), test::scaling(2, 2, 2)};
  return mesh;
}

// Builds the expected index bytes, two for each index, to compare with what the mesh keeps and
// what the device buffer was filled with.
std::string indexBytes(const std::vector<uint16_t>& indices) {
  std::string out;
  for (uint16_t i : indices) test::putU16(out, i);
  return out;
}

std::string bytesOf(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Three copies of one vertex are enough here, because only the class, the stride and the untouched
// bytes are checked.
TEST(Mesh, EachVertexFormatLoadsIntoItsClass) {
  struct Case {
    const char* name;
    uint32_t format;
    uint32_t stride;
    std::string vertex;
    std::function<bool(cMesh*)> isClass;
  } cases[] = {
      {"normal and texture", 0x112, 32, test::vertexNormalTex(1, 2, 3, 0, 0, 1, 0.5f, 0.25f),
       [](cMesh* m) { return dynamic_cast<Engine::cMeshNormalTex*>(m) != nullptr; }},
      {"texture", 0x102, 20, test::vertexTex(1, 2, 3, 0.5f, 0.25f),
       [](cMesh* m) { return dynamic_cast<Engine::cMeshTex*>(m) != nullptr; }},
      {"normal", 0x12, 24, test::vertexNormal(1, 2, 3, 0, 1, 0),
       [](cMesh* m) { return dynamic_cast<Engine::cMeshNormal*>(m) != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshData data;
    data.format = c.format;
    data.vertexCount = 3;
    data.vertices = c.vertex + c.vertex + c.vertex;
    // Descending order, so that a loader which sorted or renumbered the indices would be noticed.
    data.indices = {2, 1, 0};
    // The extra text shows that reading stops at the last magic and that a longer file is not
    // refused.
    auto mesh = meshFromBytes(test::meshFile(data) + "anything after the last magic");
    EXPECT_TRUE(c.isClass(mesh.get()));
    EXPECT_EQ(mesh->getType(), Engine::eResourceMesh);
    EXPECT_EQ(mesh->getVertexFormat(), c.format);
    EXPECT_EQ(mesh->getStride(), c.stride);
    EXPECT_EQ(mesh->getVertexCount(), 3u);
    EXPECT_EQ(mesh->getTriangleCount(), 1u);
    EXPECT_EQ(bytesOf(mesh->getVertexBytes()), data.vertices);
    EXPECT_EQ(bytesOf(mesh->getIndexBytes()), indexBytes(data.indices));
    // A mesh without skinning gives a null pointer here, whereas a skinned one without poses gives
    // an empty vector; callers can tell the two apart.
    EXPECT_EQ(mesh->getBindPoses(), nullptr);
    EXPECT_EQ(mesh->getBoneRecord(0), nullptr);
    EXPECT_EQ(mesh->getVertexBuffer(), nullptr);  // no device: bytes only
  }
}

TEST(Mesh, SkinnedMeshKeepsItsBindPosesAndUncheckedBoneIndices) {
  const MeshData data = skinnedTriangle();
  auto mesh = meshFromBytes(test::meshFile(data));
  auto* skinned = dynamic_cast<Engine::cSkinnedMesh*>(mesh.get());
  ASSERT_NE(skinned, nullptr);
  EXPECT_EQ(mesh->getStride(), 48u);
  EXPECT_EQ(mesh->getVertexFormat(), 0x111cu);
  EXPECT_EQ(bytesOf(mesh->getVertexBytes()), data.vertices);
  ASSERT_NE(mesh->getBindPoses(), nullptr);
  EXPECT_EQ(*mesh->getBindPoses(), data.bindPoses);
  EXPECT_EQ(mesh->getBoneRecord(0), nullptr);  // nothing fills the bone records

  MeshData bare = skinnedTriangle();
  bare.bindPoses.clear();  // only the count and the final magic after the indices
  const std::string bytes = test::meshFile(bare);
  // Header, vertices, magic, indices, magic, bone count and last magic: 186 bytes. The size is
  // checked first to prove that the file really holds no pose.
  EXPECT_EQ(bytes.size(), 20 + 3 * 48 + 4 + 6 + 4 + 4 + 4u);
  auto noPoses = meshFromBytes(bytes);
  ASSERT_NE(noPoses->getBindPoses(), nullptr);
  EXPECT_TRUE(noPoses->getBindPoses()->empty());
}

// The count in the header is rounded down to whole triangles before any index is read: 7 / 3 is 2,
// so 6 indices or 12 bytes. Reading a seventh would take two bytes of the magic that follows and
// the check on it would fail.
TEST(Mesh, IndexCountIsReadInWholeTriangles) {
  MeshData data = quadTex();
  data.indices = {0, 1, 2, 0, 2, 3};
  data.indexCount = 7;  // 2 triangles: 12 bytes, then the magic
  auto mesh = meshFromBytes(test::meshFile(data));
  EXPECT_EQ(mesh->getTriangleCount(), 2u);
  EXPECT_EQ(mesh->getIndexBytes().size(), 12u);
}

TEST(Mesh, EveryCutOfAFileFailsWithTheTextOfWhereItEnds) {
  const std::string whole = test::meshFile(quadTex());
  ASSERT_EQ(whole.size(), 120u);
  // The uncut file must load first; otherwise the failures below would not prove anything about
  // the cuts.
  ASSERT_EQ(thrownText([&] { meshFromBytes(whole); }), "(no exception)");
  for (size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    // The first 8 bytes are the magic and the vertex format. A file too short for both is refused
    // as no mesh at all, naming the path; from 8 bytes on, the reader simply runs out, with a text
    // that has no path.
    const std::string expected = n < 8 ? "Invalid mesh format. File:meshes/m.mesh" : "Unexpected end of source";
    EXPECT_EQ(thrownText([&] { meshFromBytes(whole.substr(0, n)); }), expected);
  }
}

using test::withU32At;

// Each case starts from a file that is valid except for the damage its name tells, so the text can
// be tied to one check.
TEST(Mesh, MalformedFilesAreRefusedWithTheirTexts) {
  const std::string quad = test::meshFile(quadTex());        // magics at 0, 16, 100, 116
  const std::string skinned = test::meshFile(skinnedTriangle());
  // Comes to 178: the 20-byte header, 144 of vertices, a magic, 6 of indices and another magic.
  // The bone count stands right after that.
  const size_t boneCountAt = 20 + 3 * 48 + 4 + 6 + 4;
  const std::string end = "Unexpected end of source";
  const std::string format = "Invalid resource format";
  MeshData outOfRange = quadTex();
  // With 4 vertices the highest valid index is 3, so the last index is the smallest wrong one.
  outOfRange.indices = {0, 1, 2, 0, 2, 4};
  MeshData noTriangles = quadTex();
  // Two indices give 2 / 3 = 0 triangles, which is refused rather than loaded as an empty mesh.
  noTriangles.indices = {0, 1};
  MeshData noVertices;
  noVertices.format = 0x12;
  noVertices.indices = {0, 0, 0};
  // In the quad, bytes 4, 8 and 12 hold the format, the vertex count and the index count. Counts
  // too large for the file end as a plain end of source. The cut of 10 bytes takes the last magic
  // and 6 bytes of the last pose.
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"wrong first magic", "qorv" + quad.substr(4), "Invalid mesh format. File:meshes/m.mesh"},
      {"the sprite vertex format", withU32At(quad, 4, 0x142), "Undefined vertex format. Resource:meshes/m.mesh"},
      {"magic after the counts", withU32At(quad, 16, 0), format},
      {"magic after the vertices", withU32At(quad, 100, 0), format},
      {"magic after the indices", withU32At(quad, 116, 0), format},
      {"vertex count beyond the file", withU32At(quad, 8, 0xFFFFFFFFu), end},
      // 0x08000000 x 32 is 2^32: a 32-bit product would wrap to 0 bytes.
      {"vertex bytes that wrap 32 bits", withU32At(withU32At(quad, 4, 0x112), 8, 0x08000000u), end},
      {"index count beyond the file", withU32At(quad, 12, 0xFFFFFFFFu), end},
      {"index not below the vertex count", test::meshFile(outOfRange), format},
      {"no whole triangle", test::meshFile(noTriangles), format},
      {"no vertices", test::meshFile(noVertices), format},
      {"bone count beyond the file", withU32At(skinned, boneCountAt, 0x7FFFFFFFu), end},
      {"bind poses cut", skinned.substr(0, skinned.size() - 10), end},
      {"bind poses closed by other bytes", skinned.substr(0, skinned.size() - 4) + "vroX", format},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(thrownText([&] { meshFromBytes(c.bytes); }), c.text);
  }
}

// The log is declared before the factory that refers to it, so it is built first and destroyed
// last.
class MeshDevice : public ::testing::Test {
protected:
  DeviceLog log_;
  FakeFactory factory_{log_};
};

TEST_F(MeshDevice, BuffersAreMadeAndFilledWithTheKeptBytes) {
  const MeshData data = quadTex();
  auto mesh = meshFromBytes(test::meshFile(data));
  ASSERT_EQ(log_.buffers.size(), 2u);
  // The index buffer is made before the vertex buffer, and the tests below depend on that order.
  // These references stay valid because no further buffer is logged while they are in use.
  const DeviceLog::Buffer& indices = log_.buffers[0];
  const DeviceLog::Buffer& vertices = log_.buffers[1];
  EXPECT_TRUE(indices.index);
  EXPECT_EQ(indices.count, 6u);
  EXPECT_EQ(indices.bytes, indexBytes(data.indices));
  EXPECT_EQ(vertices.count, 4u);
  EXPECT_EQ(vertices.stride, 20u);
  EXPECT_EQ(vertices.format, 0x102u);
  EXPECT_EQ(vertices.bytes, data.vertices);
  EXPECT_NE(mesh->getVertexBuffer(), nullptr);
  EXPECT_NE(mesh->getIndexBuffer(), nullptr);
  EXPECT_EQ(mesh->getVertexBytes().size(), 80u);  // the bytes stay after the copy

  // Releasing drops the kept bytes along with both device buffers, so the mesh cannot rebuild
  // itself afterwards.
  mesh->releaseDeviceData();
  EXPECT_FALSE(log_.buffers[0].alive);
  EXPECT_FALSE(log_.buffers[1].alive);
  EXPECT_EQ(mesh->getVertexBuffer(), nullptr);
  EXPECT_TRUE(mesh->getVertexBytes().empty());
  EXPECT_TRUE(mesh->getIndexBytes().empty());
  mesh->createBuffers();  // nothing left to put on the device
  EXPECT_EQ(log_.buffers.size(), 2u);
}

TEST_F(MeshDevice, DestroyingTheMeshReleasesItsBuffers) {
  // Dropping the returned pointer must destroy the mesh at once; a second owner held by the loader
  // would keep both buffers alive.
  meshFromBytes(test::meshFile(quadTex())).reset();
  ASSERT_EQ(log_.buffers.size(), 2u);
  EXPECT_FALSE(log_.buffers[0].alive);
  EXPECT_FALSE(log_.buffers[1].alive);
}

TEST_F(MeshDevice, ASkinnedFileWithABadBonePartNeverReachesTheDevice) {
  const std::string skinned = test::meshFile(skinnedTriangle());
  // Only the last byte of the closing magic is gone, the latest point at which a file can fail.
  // The empty log shows that no buffer is made until the bone part has been checked too.
  EXPECT_EQ(thrownText([&] { meshFromBytes(skinned.substr(0, skinned.size() - 1)); }), "Unexpected end of source");
  EXPECT_TRUE(log_.buffers.empty());
  // The mesh dies at the end of this statement, but its two records remain to be counted.
  meshFromBytes(skinned);
  EXPECT_EQ(log_.buffers.size(), 2u);
  EXPECT_EQ(log_.buffers[1].stride, 48u);
}

// The index buffer already exists when the vertex buffer fails, so the mesh has to free it while
// the exception passes through.
TEST_F(MeshDevice, DeviceFailurePassesOutAndFreesWhatWasMade) {
  log_.failVertexBuffer = true;
  EXPECT_EQ(thrownText([&] { meshFromBytes(test::meshFile(quadTex())); }),
            "Direct3D function call failed\nCreateVertexBuffer");
  ASSERT_EQ(log_.buffers.size(), 1u);
  EXPECT_FALSE(log_.buffers[0].alive);
}

TEST(Mesh, LoadsThroughTheFileSystem) {
  test::ScopedDataHome home;
  test::TempDir dir;
  test::writeConstants(dir.file("Data"));
  dir.write("Data/meshes/quad.mesh", test::meshFile(quadTex()));
  // The right magic and nothing more. If the loader looked past these 4 bytes into the quad left
  // in the buffer, it would find a whole valid mesh and raise nothing.
  dir.write("Data/meshes/short.mesh", "vroq");
  // Not passed to loadMeshFile, yet it is what links the loader to the temporary folder, so it has
  // to stay in scope for the loads below.
  Engine::cFileSystem files(host::utf8ToWide(dir.file("Data")), "pack");
  auto quad = Engine::loadMeshFile("meshes/quad.mesh");
  EXPECT_EQ(quad->getTriangleCount(), 2u);
  // The shared read buffer still holds the quad's bytes; the short file must not see them.
  EXPECT_EQ(thrownText([] { Engine::loadMeshFile("meshes/short.mesh"); }),
            "Invalid mesh format. File:meshes/short.mesh");
  EXPECT_EQ(thrownText([] { Engine::loadMeshFile("meshes/none.mesh"); }), "File \"meshes/none.mesh\" not found.");
}

} // namespace
