// The real application on the generated data tree (<build>/Data, made by
// tools/gen_data.py): the screen_show program shows Demo/Screen.xml and its
// hash-keyed binary twin on the real window and OpenGL device, quits at the
// frame limit and leaves a screen capture whose size is the one the tree's
// settings give and whose pixels show the layout's parts where it puts them.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/platform/Application.h"
#include "support/ChildProcess.h"
#include "support/Display.h"
#include "support/FoundationServices.h"
#include "support/JpegDecoder.h"
#include "support/TempDir.h"

namespace {

const std::string kTree = QM_DATA_TREE;
// A hang guard: slower machines and the sanitizer build start the program slowly.
constexpr int kStartMs = test::kHangGuardMs;

// Colours the generator paints (tools/datagen/content.py), 0xRRGGBB.
constexpr uint32_t kBackTop = 0x243B55;
constexpr uint32_t kPhotoSky = 0x78B4E6;
constexpr uint32_t kBarFill = 0x4CB050;

// The number in attribute name="..." of the tree's settings text; 0 when absent.
int setting(const std::wstring& settings, const std::wstring& name) {
  const size_t at = settings.find(L" " + name + L"=\"");
  return at == std::wstring::npos ? 0 : std::stoi(settings.substr(at + name.size() + 3));
}

class DemoScreen : public testing::TestWithParam<const char*> {
protected:
  std::map<std::string, std::optional<std::string>> environment() const {
    return {
        {"HOME", home_.file("home")},
        {"XDG_DATA_HOME", home_.file("home/data")},
        {"XDG_STATE_HOME", home_.file("home/state")},
        {"XDG_CONFIG_HOME", home_.file("home/config")},
        {"XDG_CACHE_HOME", home_.file("home/cache")},
        {"QUILLMOOR_DATA_ROOT", kTree},
        {"SDL_AUDIODRIVER", std::string("dummy")},
        {Engine::cApplication::FRAME_LIMIT_VARIABLE, std::string("30")},
    };
  }
  // The per-user data folder of the tree's application directory.
  std::string dataFolder() const { return home_.file("home/data/Quillmoor/"); }

  test::TempDir home_;
};

TEST_P(DemoScreen, ShowsTheLayoutAtTheTreesScreenSize) {
  QM_REQUIRE_DISPLAY();
  test::ChildProcess program(QM_SCREEN_SHOW, {GetParam()}, environment());
  EXPECT_EQ(program.readLine(kStartMs), "ready");
  EXPECT_EQ(program.readLine(kStartMs), "captured");
  ASSERT_EQ(program.wait(kStartMs), 0);

  const std::wstring settings = test::readUtf16File(kTree + "sys/settings.xml");
  const test::DecodedJpeg shot = test::decodeJpeg(test::TempDir::read(dataFolder() + "screenshot.jpg"));
  ASSERT_TRUE(shot.ok) << shot.error;
  EXPECT_EQ(shot.width, setting(settings, L"width"));
  EXPECT_EQ(shot.height, setting(settings, L"height"));
  ASSERT_EQ(shot.width, 1024);
  ASSERT_EQ(shot.height, 768);

  struct Sample {
    const char* name;
    int x, y;
    uint32_t colour;
  } samples[] = {
      {"background's top right", 1010, 12, kBackTop},
      {"photo's sky", 80, 168, kPhotoSky},
      {"progress bar's filled part", 600, 636, kBarFill},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.name);
    // JPEG and the drawn gradients shift colours a little.
    EXPECT_TRUE(test::closeColour(shot.at(s.x, s.y), s.colour, 40))
        << std::hex << shot.at(s.x, s.y) << " instead of " << s.colour;
  }
  // The bar shows 60 of 100 and gives up its left side first (Side 0).
  EXPECT_FALSE(test::closeColour(shot.at(420, 636), kBarFill, 40)) << std::hex << shot.at(420, 636);
  // The title's letters: light pixels over the dark background around (512, 56).
  int light = 0;
  for (int y = 40; y < 72; ++y)
    for (int x = 400; x < 624; ++x) light += test::closeColour(shot.at(x, y), 0xFFE8A0, 60);
  EXPECT_GT(light, 200);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DemoScreen, testing::Values("Demo/Screen.xml", "Demo/ScreenBin.xml"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "Xml" : "Binary");
                         });

} // namespace
