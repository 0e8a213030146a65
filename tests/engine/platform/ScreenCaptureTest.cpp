// Screen capture into the data folder: what is read back for a rectangle in a
// window and in full screen, the user file it becomes, and failures (a rectangle
// off the back buffer, a data folder that takes no file, a full disk) that end
// in one "error" log line with no file changed. On a display, the same through
// the OpenGL device's real back buffer.
#include "engine/platform/ScreenCapture.h"

#include <gtest/gtest.h>
#include <grp.h>       // setgroups
#include <sys/stat.h>  // chmod, mkdir
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // fork, setuid, chown

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileSystem.h"
#include "engine/core/String.h"
#include "host/FakeWindow.h"
#include "host/GlDevice.h"
#include "host/RecordingDevice.h"
#include "host/SdlWindow.h"
#include "host/Sys.h"
#include "support/Display.h"
#include "support/ErrorLog.h"
#include "support/JpegDecoder.h"
#include "support/ScopedDataHome.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"

namespace {

using Engine::cCaptureMapping;
using host::gfx::Result;

const char kLogNeedle[] = "Screenshot \"";

using test::namesIn;

host::gfx::PresentParams presentParams(uint32_t w, uint32_t h, bool windowed) {
  host::gfx::PresentParams p;
  p.backBufferWidth = w;
  p.backBufferHeight = h;
  p.windowed = windowed;
  return p;
}

// Clears a rectangle of the back buffer (y down) to argb.
void fill(host::gfx::Device& device, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t argb) {
  ASSERT_EQ(Result::Ok, device.setViewport(host::gfx::Viewport{x, y, w, h, 0.0f, 1.0f}));
  ASSERT_EQ(Result::Ok, device.clear(host::gfx::ClearTarget, argb, 0.0f, 0));
}

// Red, green (top), blue, white (bottom) over w x h.
void fillQuadrants(host::gfx::Device& device, uint32_t w, uint32_t h) {
  fill(device, 0, 0, w / 2, h / 2, 0xFFFF0000u);
  fill(device, w / 2, 0, w - w / 2, h / 2, 0xFF00FF00u);
  fill(device, 0, h / 2, w / 2, h - h / 2, 0xFF0000FFu);
  fill(device, w / 2, h / 2, w - w / 2, h - h / 2, 0xFFFFFFFFu);
}

void expectQuadrants(const test::DecodedJpeg& jpeg) {
  const int w = jpeg.width, h = jpeg.height;
  EXPECT_TRUE(test::closeColour(0xFF0000, jpeg.at(w / 4, h / 4), 12)) << std::hex << jpeg.at(w / 4, h / 4);
  EXPECT_TRUE(test::closeColour(0x00FF00, jpeg.at(3 * w / 4, h / 4), 12)) << std::hex << jpeg.at(3 * w / 4, h / 4);
  EXPECT_TRUE(test::closeColour(0x0000FF, jpeg.at(w / 4, 3 * h / 4), 12)) << std::hex << jpeg.at(w / 4, 3 * h / 4);
  EXPECT_TRUE(test::closeColour(0xFFFFFF, jpeg.at(3 * w / 4, 3 * h / 4), 12))
      << std::hex << jpeg.at(3 * w / 4, 3 * h / 4);
}

// A file system over a fresh data root and data home, a recording device, and the
// "error" log where the test can read it.
class ScreenCaptureTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::errorLogText();
    test::writeConstants(dir_.file("Data"));
    files_.reset(new Engine::cFileSystem(Engine::toWide(dir_.file("Data")), "pack"));
    data_ = home_.dataFolder();
  }

  void createDevice(uint32_t w, uint32_t h, bool windowed = true) {
    ASSERT_EQ(Result::Ok, device_.create(window_, presentParams(w, h, windowed)));
    device_.clearCalls();
  }

  std::vector<std::string> readBacks() const {
    std::vector<std::string> lines;
    for (const std::string& call : device_.calls())
      if (call.rfind("readBack", 0) == 0) lines.push_back(call);
    return lines;
  }

  std::string screenshot() const { return test::TempDir::read(data_ + "screenshot.jpg"); }

  test::ScopedDataHome home_;
  test::TempDir dir_;
  std::unique_ptr<Engine::cFileSystem> files_;
  std::string data_;
  host::FakeWindow window_;
  host::gfx::RecordingDevice device_;
};

TEST_F(ScreenCaptureTest, TheWholeDrawingSpaceBecomesTheUserFileAndReplacesTheLastOne) {
  createDevice(800, 600);
  fillQuadrants(device_, 800, 600);
  const size_t logged = test::errorLogLines(kLogNeedle);
  Engine::captureScreen(device_, cCaptureMapping{}, L"screenshot.jpg", 0.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(std::vector<std::string>{"readBack 0 0 800 600"}, readBacks());
  test::DecodedJpeg jpeg = test::decodeJpeg(screenshot());
  ASSERT_TRUE(jpeg.ok) << jpeg.error;
  EXPECT_EQ(800, jpeg.width);
  EXPECT_EQ(600, jpeg.height);
  EXPECT_FALSE(jpeg.progressive);
  expectQuadrants(jpeg);
  EXPECT_TRUE(files_->isUserCopy("screenshot.jpg"));

  fill(device_, 0, 0, 800, 600, 0xFF2040A0u);
  Engine::captureScreen(device_, cCaptureMapping{}, L"screenshot.jpg", 0.0f, 0.0f, 0.0f, 0.0f);
  jpeg = test::decodeJpeg(screenshot());
  ASSERT_TRUE(jpeg.ok) << jpeg.error;
  EXPECT_TRUE(test::closeColour(0x2040A0, jpeg.at(400, 300), 8)) << std::hex << jpeg.at(400, 300);
  EXPECT_EQ(std::vector<std::string>{"screenshot.jpg"}, namesIn(data_));
  EXPECT_EQ(logged, test::errorLogLines(kLogNeedle));
}

TEST_F(ScreenCaptureTest, RectanglesAreMappedOntoTheBackBufferAndTruncated) {
  const struct Case {
    const char* name;
    uint32_t bufferWidth, bufferHeight;
    cCaptureMapping mapping;
    uint32_t inner[4];  // the drawing space on the back buffer: x, y, w, h
    float rect[4];
    const char* readBack;
  } cases[] = {
      {"window, fractional rectangle", 800, 600, {}, {0, 0, 800, 600}, {10.7f, 20.2f, 110.9f, 60.0f},
       "readBack 10 20 100 39"},
      {"full screen on 1920x1080, whole space", 1920, 1080, {800, 600, true, 1.8f, 1.8f, 240.0f, 0.0f},
       {240, 0, 1440, 1080}, {0.0f, 0.0f, 0.0f, 0.0f}, "readBack 240 0 1440 1080"},
      {"full screen on 1280x1024, a part", 1280, 1024, {800, 600, true, 1.6f, 1.6f, 0.0f, 32.0f},
       {0, 32, 1280, 960}, {100.0f, 100.0f, 200.0f, 150.0f}, "readBack 160 192 160 80"},
      {"window of another size", 1024, 768, {1024, 768}, {0, 0, 1024, 768}, {0.0f, 0.0f, 0.0f, 0.0f},
       "readBack 0 0 1024 768"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::FakeWindow window;
    host::gfx::RecordingDevice device;
    ASSERT_EQ(Result::Ok, device.create(window, presentParams(c.bufferWidth, c.bufferHeight, !c.mapping.fullscreen)));
    fill(device, 0, 0, c.bufferWidth, c.bufferHeight, 0xFF000000u);  // the bars
    fill(device, c.inner[0], c.inner[1], c.inner[2], c.inner[3], 0xFF3060C0u);
    device.clearCalls();
    Engine::captureScreen(device, c.mapping, L"screenshot.jpg", c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
    ASSERT_EQ(std::vector<std::string>{c.readBack}, device.calls());
    const test::DecodedJpeg jpeg = test::decodeJpeg(screenshot());
    ASSERT_TRUE(jpeg.ok) << jpeg.error;
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(4, std::sscanf(c.readBack, "readBack %d %d %d %d", &x, &y, &w, &h));
    EXPECT_EQ(w, jpeg.width);
    EXPECT_EQ(h, jpeg.height);
    // Every corner shows the drawing space, none a bar.
    for (int cy : {1, h - 2})
      for (int cx : {1, w - 2})
        EXPECT_TRUE(test::closeColour(0x3060C0, jpeg.at(cx, cy), 12))
            << std::hex << "corner " << std::dec << cx << "," << cy << ": " << std::hex << jpeg.at(cx, cy);
  }
}

TEST_F(ScreenCaptureTest, NoFileNameOrAnEmptyRectangleDoesNothing) {
  createDevice(800, 600);
  const size_t logged = test::errorLogLines(kLogNeedle);
  const struct Case {
    const char* name;
    const wchar_t* file;
    float rect[4];
  } cases[] = {
      {"no file name", L"", {0.0f, 0.0f, 0.0f, 0.0f}},
      {"no width", L"screenshot.jpg", {10.0f, 10.0f, 10.0f, 50.0f}},
      {"under a pixel high", L"screenshot.jpg", {10.0f, 10.0f, 50.0f, 10.9f}},
      {"right left of left", L"screenshot.jpg", {50.0f, 10.0f, 10.0f, 50.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::captureScreen(device_, cCaptureMapping{}, c.file, c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
    EXPECT_EQ(std::vector<std::string>{}, device_.calls());
    EXPECT_EQ(std::vector<std::string>{}, namesIn(data_));
  }
  EXPECT_EQ(logged, test::errorLogLines(kLogNeedle));
}

TEST_F(ScreenCaptureTest, ARectangleOffTheBackBufferIsLoggedAndKeepsTheLastScreenshot) {
  createDevice(800, 600);
  Engine::captureScreen(device_, cCaptureMapping{}, L"screenshot.jpg", 0.0f, 0.0f, 0.0f, 0.0f);
  const std::string old = screenshot();
  ASSERT_FALSE(old.empty());
  const struct Case {
    const char* name;
    float rect[4];
  } cases[] = {
      {"past the right edge", {700.0f, 500.0f, 900.0f, 600.0f}},
      {"above the top", {0.0f, -10.0f, 100.0f, 100.0f}},
      {"not a number", {NAN, 0.0f, 100.0f, 100.0f}},
      {"beyond any int", {0.0f, 0.0f, 1e12f, 100.0f}},
  };
  const std::string line =
      "Screenshot \"" + data_ + "screenshot.jpg\" was not written: the screen could not be read (D3DERR_INVALIDCALL)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t logged = test::errorLogLines(line);
    Engine::captureScreen(device_, cCaptureMapping{}, L"screenshot.jpg", c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
    EXPECT_EQ(logged + 1, test::errorLogLines(line));
    EXPECT_EQ(old, screenshot());
  }
}

TEST_F(ScreenCaptureTest, AFileThatCannotBeMadeIsLoggedNotThrown) {
  createDevice(800, 600);
  ASSERT_EQ(0, mkdir((data_ + "screenshot.jpg").c_str(), 0700));  // a folder where the file would go
  const std::string line = "Screenshot \"" + data_ + "Screenshot.JPG\" was not written: Can't open file \"" + data_ +
                           "screenshot.jpg\".";
  const size_t logged = test::errorLogLines(line);
  Engine::captureScreen(device_, cCaptureMapping{}, L"Screenshot.JPG", 0.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(logged + 1, test::errorLogLines(line));
  EXPECT_EQ(std::vector<std::string>{"screenshot.jpg"}, namesIn(data_));
  EXPECT_FALSE(files_->isUserCopy("screenshot.jpg"));
}

TEST_F(ScreenCaptureTest, AFullDiskIsLoggedAndKeepsTheLastScreenshot) {
  createDevice(800, 600);
  fillQuadrants(device_, 800, 600);
  Engine::captureScreen(device_, cCaptureMapping{}, L"screenshot.jpg", 0.0f, 0.0f, 0.0f, 0.0f);
  const std::string old = screenshot();
  ASSERT_FALSE(old.empty());
  // Blocks of many colours: a file far larger than the cap below.
  for (uint32_t y = 0; y < 600; y += 20)
    for (uint32_t x = 0; x < 800; x += 20) fill(device_, x, y, 20, 20, 0xFF000000u | (x * 7919u + y * 104729u));

  const std::string line =
      "Screenshot \"" + data_ + "screenshot.jpg\" was not written: Output file write error --- out of disk space?";
  // The cap below must stay under the screenshot's size whatever earlier tests logged.
  test::clearErrorLog();
  const size_t logged = test::errorLogLines(line);
  const size_t logSize = test::errorLogText().size();
  {
    // The cap leaves the error log room for its line.
    test::ScopedFileSizeLimit limit(logSize + 4096);
    Engine::captureScreen(device_, cCaptureMapping{}, L"screenshot.jpg", 0.0f, 0.0f, 0.0f, 0.0f);
  }
  EXPECT_EQ(logged + 1, test::errorLogLines(line));
  EXPECT_EQ(old, screenshot());
  EXPECT_EQ(std::vector<std::string>{"screenshot.jpg"}, namesIn(data_));
}

// Runs in a child process, as an unprivileged account when started as the
// superuser (who may write anywhere): a file system over root, its data folder
// made read-only, then a capture. Exit 0 = no file and no temporary file in the
// folder; 77 = cannot set up.
int captureIntoReadOnlyFolder(const std::string& root, const std::string& dataHome) {
  if (geteuid() == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return 77;
  }
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  try {
    Engine::cFileSystem files(Engine::toWide(root), "pack");
    const std::string folder = Engine::toNarrow(files.getDataFolder());
    host::FakeWindow window;
    host::gfx::RecordingDevice device;
    if (device.create(window, presentParams(800, 600, true)) != Result::Ok) return 2;
    if (chmod(folder.c_str(), 0500) != 0) return 3;
    if (host::isWritableDir(folder)) return 77;
    Engine::captureScreen(device, cCaptureMapping{}, L"screenshot.jpg", 0.0f, 0.0f, 0.0f, 0.0f);
    if (!namesIn(folder).empty()) return 4;
    if (files.exists("screenshot.jpg")) return 5;
  } catch (...) {
    return 6;
  }
  return 0;
}

TEST(ScreenCaptureReadOnly, AReadOnlyDataFolderIsLoggedAndGetsNoFile) {
  test::errorLogText();  // opened here, so the child's line lands where this test reads
  test::TempDir temp;
  const std::string root = temp.file("Data");
  test::writeConstants(root);
  const std::string dataHome = temp.file("xdg");
  ASSERT_TRUE(host::makeDirs(dataHome, 0700));
  if (geteuid() == 0) {  // let the unprivileged account read the root and fill its data home
    ASSERT_EQ(0, chmod(temp.path().c_str(), 0755));
    ASSERT_EQ(0, chown(dataHome.c_str(), 65534, 65534));
  }
  const std::string line = "screenshot.jpg\" was not written: Can't open file";
  const size_t logged = test::errorLogLines(line);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(captureIntoReadOnlyFolder(root, dataHome));
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot make a folder read-only here";
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_EQ(logged + 1, test::errorLogLines(line));
}

// The real back buffer: OpenGL in an SDL window on the display (Xvfb in tools/test.sh).
TEST_F(ScreenCaptureTest, ReadsTheOpenGlBackBuffer) {
  QM_REQUIRE_DISPLAY();
  host::SdlWindow window;
  ASSERT_TRUE(window.create(L"ScreenCapture test", false)) << window.errorText();
  window.setClientRect({0, 0, 320, 240});
  window.pump();
  host::gfx::GlDevice device;
  ASSERT_EQ(Result::Ok, device.create(window, presentParams(320, 240, true))) << window.errorText();
  fillQuadrants(device, 320, 240);
  const cCaptureMapping mapping{320, 240};

  Engine::captureScreen(device, mapping, L"screenshot.jpg", 0.0f, 0.0f, 0.0f, 0.0f);
  test::DecodedJpeg jpeg = test::decodeJpeg(screenshot());
  ASSERT_TRUE(jpeg.ok) << jpeg.error;
  EXPECT_EQ(320, jpeg.width);
  EXPECT_EQ(240, jpeg.height);
  expectQuadrants(jpeg);

  // A part across the centre: its top-left quarter is red and its bottom-right
  // one white, so neither the rows nor the channels are flipped.
  Engine::captureScreen(device, mapping, L"screenshot.jpg", 120.0f, 80.0f, 200.0f, 160.0f);
  jpeg = test::decodeJpeg(screenshot());
  ASSERT_TRUE(jpeg.ok) << jpeg.error;
  EXPECT_EQ(80, jpeg.width);
  EXPECT_EQ(80, jpeg.height);
  expectQuadrants(jpeg);
}

} // namespace
