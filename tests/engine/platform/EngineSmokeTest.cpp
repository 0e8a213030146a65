// The whole engine end to end: the engine_smoke program installed with a data
// root made here (constants, settings, a layout of pictures, a PNG texture and
// an atlas description), started as its own process on the real window and
// OpenGL device under a private home folder. It must show the pictures in
// depth order (read back from the screen capture), quit after the frame limit
// with exit code 0 and write its settings; a second copy must exit with 0
// while the first goes on running.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/platform/Application.h"
#include "support/ChildProcess.h"
#include "support/Display.h"
#include "support/FoundationServices.h"
#include "support/ImageFixtures.h"
#include "support/JpegDecoder.h"
#include "support/TempDir.h"

namespace {

const char kAppDirectory[] = "Quillmoor Smoke";
// Colours of the pictures and of the cleared screen, 0xRRGGBB.
constexpr uint32_t kRed = 0xE01010;
constexpr uint32_t kGreen = 0x10C020;
constexpr uint32_t kBlue = 0x2030E0;
constexpr uint32_t kBack = 0x404040;
// A hang guard: slower machines and the sanitizer build start the program slowly.
constexpr int kStartMs = test::kHangGuardMs;

// The program under a name of its own (so runs side by side never meet as
// copies of one program) in <folder>/bin/, its data root <folder>/bin/Data/
// beside it, and a home folder for everything it writes.
class Installation {
public:
  Installation() {
    executable_ = folder_.file("bin/Smoke-" + std::to_string(getpid()) + ".bin");
    std::filesystem::create_directories(folder_.file("bin"));
    std::error_code linked;
    std::filesystem::create_hard_link(QM_ENGINE_SMOKE, executable_, linked);
    if (linked) std::filesystem::copy_file(QM_ENGINE_SMOKE, executable_);
    writeDataRoot(folder_.file("bin/Data/"));
  }

  const std::string& executable() const { return executable_; }
  // The per-user data folder the program writes into.
  std::string dataFolder() const { return folder_.file("home/data/") + kAppDirectory + "/"; }

  // The program's environment: the private home, the dummy audio driver and,
  // when given, the frame limit.
  std::map<std::string, std::optional<std::string>> environment(std::optional<std::string> frames) const {
    return {
        {"HOME", folder_.file("home")},
        {"XDG_DATA_HOME", folder_.file("home/data")},
        {"XDG_STATE_HOME", folder_.file("home/state")},
        {"XDG_CONFIG_HOME", folder_.file("home/config")},
        {"XDG_CACHE_HOME", folder_.file("home/cache")},
        {"QUILLMOOR_DATA_ROOT", std::nullopt},
        {"SDL_AUDIODRIVER", std::string("dummy")},
        {Engine::cApplication::FRAME_LIMIT_VARIABLE, frames},
    };
  }

private:
  static void writeDataRoot(const std::string& root) {
    test::TempDir::writeFile(root + "sys/constants.xml",
                             std::string("<constants>"
                                         "<game app_directory=\"") +
                                 kAppDirectory + "\" window_title=\"" + kAppDirectory +
                                 "\"/>"
                                 "<graphics back_color=\"0xFF404040\" only_windowed=\"1\"/>"
                                 "<Time MinFps=\"15\" MaxFps=\"100\"/>"
                                 "</constants>");
    test::TempDir::writeFile(root + "sys/settings.xml",
                             "<settings><graphics width=\"800\" height=\"600\" fullscreen=\"0\"/></settings>");
    // One picture of its own and an atlas of two frames side by side.
    test::TempDir::writeFile(root + "textures/red.png",
                             test::asText(test::makePng(64, 64, std::vector<uint32_t>(64 * 64, 0xFF000000u | kRed))));
    std::vector<uint32_t> sheet(128 * 64);
    for (uint32_t y = 0; y < 64; ++y)
      for (uint32_t x = 0; x < 128; ++x) sheet[y * 128 + x] = 0xFF000000u | (x < 64 ? kGreen : kBlue);
    test::TempDir::writeFile(root + "textures/sheet.png", test::asText(test::makePng(128, 64, sheet)));
    test::TempDir::writeFile(root + "textures/sheet.atlas",
                             "<atlas texture=\"textures/sheet.png\">"
                             "<frame id=\"green\" rect=\"0 0 63 63\" source_size=\"64 64\" source_offset=\"0 0\"/>"
                             "<frame id=\"blue\" rect=\"64 0 127 63\" source_size=\"64 64\" source_offset=\"0 0\"/>"
                             "</atlas>");
    // Pictures 64 x 64 around their positions; Cover lies deeper than Red and
    // over its lower right quarter, so it is drawn after it.
    test::TempDir::writeFile(root + "layouts/smoke.xml",
                             "<layout>"
                             "<Cover Visible=\"1\" position=\"232 182\" deep=\"2\" Picture=\"textures/sheet.atlas:blue\"/>"
                             "<Red Visible=\"1\" position=\"200 150\" deep=\"1\" Picture=\"textures/red.png\"/>"
                             "<Green Visible=\"1\" position=\"400 300\" deep=\"1\" Picture=\"textures/sheet.atlas:green\"/>"
                             "<Blue Visible=\"1\" position=\"600 450\" deep=\"1\" Picture=\"textures/sheet.atlas:Blue\"/>"
                             "</layout>");
  }

  test::TempDir folder_;
  std::string executable_;
};

TEST(EngineSmoke, ShowsThePicturesQuitsAfterTheFrameLimitAndWritesItsSettings) {
  QM_REQUIRE_DISPLAY();
  Installation installation;
  test::ChildProcess game(installation.executable(), {}, installation.environment(std::string("20")));
  EXPECT_EQ(game.readLine(kStartMs), "ready");
  EXPECT_EQ(game.readLine(kStartMs), "captured");
  ASSERT_EQ(game.wait(kStartMs), 0);

  const test::DecodedJpeg shot =
      test::decodeJpeg(test::TempDir::read(installation.dataFolder() + "screenshot.jpg"));
  ASSERT_TRUE(shot.ok) << shot.error;
  ASSERT_EQ(shot.width, 800);
  ASSERT_EQ(shot.height, 600);
  struct Sample {
    const char* name;
    int x, y;
    uint32_t colour;
  } samples[] = {
      {"red picture", 180, 130, kRed},
      {"red picture's last columns", 228, 125, kRed},
      {"beside the red picture", 160, 130, kBack},
      {"cover over the red picture", 216, 166, kBlue},
      {"cover alone", 250, 200, kBlue},
      {"green atlas frame", 400, 300, kGreen},
      {"blue atlas frame", 600, 450, kBlue},
      {"between the pictures", 500, 380, kBack},
      {"corner", 10, 590, kBack},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.name);
    // JPEG blurs colour edges; the samples stay a few pixels inside.
    EXPECT_TRUE(test::closeColour(shot.at(s.x, s.y), s.colour, 40))
        << std::hex << shot.at(s.x, s.y) << " instead of " << s.colour;
  }

  // The settings went to the user's data folder, with what the graphics object
  // keeps there.
  const std::wstring settings = test::readUtf16File(installation.dataFolder() + "sys/settings.xml");
  EXPECT_NE(settings.find(L"width=\"800\""), std::wstring::npos) << settings.size();
  EXPECT_NE(settings.find(L"reserve_sprite_count="), std::wstring::npos) << settings.size();
}

TEST(EngineSmoke, SecondCopyExitsWithZeroWhileTheFirstKeepsRunning) {
  QM_REQUIRE_DISPLAY();
  Installation installation;
  test::ChildProcess first(installation.executable(), {}, installation.environment(std::nullopt));
  ASSERT_EQ(first.readLine(kStartMs), "ready");

  test::ChildProcess second(installation.executable(), {}, installation.environment(std::nullopt));
  EXPECT_EQ(second.wait(kStartMs), 0);
  EXPECT_EQ(second.readLine(100), "");   // it never got as far as its loop
  EXPECT_TRUE(first.running());

  // The system asks the first copy to end: it closes its window and quits cleanly.
  ASSERT_TRUE(first.signal(SIGTERM));
  EXPECT_EQ(first.wait(kStartMs), 0);
  EXPECT_EQ(first.readLine(100), "");   // no window left to capture
  EXPECT_NE(test::readUtf16File(installation.dataFolder() + "sys/settings.xml").find(L"reserve_sprite_count="),
            std::wstring::npos);
}

} // namespace
