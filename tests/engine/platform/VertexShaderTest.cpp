// The vertex-shader resource: its file is read whole and kept, a missing file
// fails with the file system's text, and releasing device data leaves no shader.
#include "engine/platform/VertexShader.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/FileSystem.h"
#include "host/Utf.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"

namespace {

// The shader source is never run here, because the tests have no device. It only serves as known
// bytes to compare with.
const char* const kShaderText =
    "vec4 vs_main(out vec4 color, out vec2 uv) {\n"
    "  color = a_color; uv = a_uv;\n"
    "  return vec4(a_pos, 1.0) * mat4(c[0], c[1], c[2], c[3]);\n"
    "}\n";

// Each test gets its own temporary data folder and a file system opened on it, so the shader paths
// in the tests are relative to Data.
class VertexShader : public ::testing::Test {
protected:
  void SetUp() override {
    test::writeConstants(dir_.file("Data"));
    dir_.write("Data/shaders/wave.vsh", kShaderText);
    dir_.write("Data/shaders/empty.vsh", "");
    // Opened only once the constants and both shader files are on disk.
    files_.reset(new Engine::cFileSystem(host::utf8ToWide(dir_.file("Data")), "pack"));
  }
  // TearDown runs before the members are destroyed, so the file system goes while its folder still
  // exists.
  void TearDown() override { files_.reset(); }

  test::ScopedDataHome home_;
  test::TempDir dir_;
  std::unique_ptr<Engine::cFileSystem> files_;
};

TEST_F(VertexShader, KeepsTheWholeFileForRebuilding) {
  Engine::cVertexShader shader("shaders/wave.vsh");
  EXPECT_EQ(shader.getType(), Engine::eResourceVertexShader);
  const std::vector<uint8_t>& bytes = shader.getShaderBytes();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kShaderText);
  // Without a graphics object there is no device to make the shader on.
  EXPECT_EQ(shader.getShaderHandle(), 0u);
}

TEST_F(VertexShader, ReleasingTwiceAndRestoringKeepTheBytes) {
  Engine::cVertexShader shader("shaders/wave.vsh");
  shader.releaseDeviceData();
  // The second release starts with no shader left and must change nothing.
  shader.releaseDeviceData();
  EXPECT_EQ(shader.getShaderHandle(), 0u);
  shader.restoreDeviceData();
  EXPECT_EQ(shader.getShaderBytes().size(), std::string(kShaderText).size());
}

TEST_F(VertexShader, EmptyFileGivesAResourceWithoutShader) {
  Engine::cVertexShader shader("shaders/empty.vsh");
  EXPECT_TRUE(shader.getShaderBytes().empty());
  EXPECT_EQ(shader.getShaderHandle(), 0u);
  // Restoring with no bytes to build from must not fail and must leave the handle at 0.
  shader.restoreDeviceData();
  EXPECT_EQ(shader.getShaderHandle(), 0u);
}

TEST_F(VertexShader, MissingFileThrowsTheFileSystemText) {
  try {
    Engine::cVertexShader shader("shaders/missing.vsh");
    // Reached only if the constructor returns. An exception of another type passes the handler
    // below and fails the test too.
    ADD_FAILURE() << "no exception";
  } catch (const std::string& text) {
    EXPECT_EQ(text, "File \"shaders/missing.vsh\" not found.");
  }
}

} // namespace
