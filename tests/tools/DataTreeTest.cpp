// The generated data tree (<build>/Data, made by tools/gen_data.py) read back
// through the engine's own readers: the pixel fonts give the generator's glyph
// cells (Cyrillic ones included), atlases and both picture formats load with
// their sizes, the meshes and the animation load, the effect loads in the
// particle kit and emits the same particles for its seed, the music plays from
// its pack, and the demo layout and its binary twin give the same tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/FileSystem.h"
#include "engine/core/XmlNode.h"
#include "engine/platform/Animation.h"
#include "engine/platform/Atlas.h"
#include "engine/platform/Font.h"
#include "engine/platform/Mesh.h"
#include "engine/platform/NullAtlas.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Sound.h"
#include "host/FxEffectFile.h"
#include "host/FxEmitter.h"
#include "host/FxInstance.h"
#include "host/FxLibrary.h"
#include "support/DocumentTree.h"
#include "support/FoundationServices.h"
#include "support/FxFakes.h"
#include "support/GraphicsRig.h"
#include "support/ScopedDataHome.h"
#include "support/ScopedEnv.h"
#include "support/SoundFixtures.h"
#include "support/TempDir.h"

namespace {

const std::string kTree = QM_DATA_TREE;

// Every file of the tree, for a rig that builds its own data root from them.
test::GraphicsConfig treeFiles() {
  test::GraphicsConfig config;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kTree)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = std::filesystem::relative(entry.path(), kTree).generic_string();
    if (relative[0] == '.') continue;
    config.files.push_back({relative, test::TempDir::read(entry.path().string())});
  }
  return config;
}

// The letters the game's fonts cover: printable ASCII, Latin-1, Latin
// Extended-A, the Greek and the Cyrillic alphabets.
std::u16string coveredLetters() {
  std::u16string chars;
  for (char16_t ch = 0x20; ch < 0x7F; ++ch) chars += ch;
  for (char16_t ch = 0xA1; ch <= 0x17F; ++ch) chars += ch;
  for (char16_t ch = 0x391; ch <= 0x3A9; ++ch) {
    if (ch != 0x3A2) chars += ch;  // no capital final sigma exists
  }
  for (char16_t ch = 0x3B1; ch <= 0x3C9; ++ch) chars += ch;
  for (char16_t ch = 0x410; ch <= 0x44F; ++ch) chars += ch;
  return chars;
}

class DataTree : public testing::Test {
protected:
  test::ScopedDataHome home_;
};

TEST_F(DataTree, FontsCoverEveryLetterOfTheirAlphabetsWithACellInsideTheirTexture) {
  test::FoundationServices services(kTree);
  const std::u16string chars = coveredLetters();
  for (const char* path : {"Fonts/main.fnt", "Fonts/title.fnt"}) {
    SCOPED_TRACE(path);
    auto font = services.resources().getFont(path);
    ASSERT_TRUE(font);
    for (char16_t ch : chars) {
      Engine::cFont::Glyph got;
      ASSERT_TRUE(font->getGlyph(ch, got)) << std::hex << int(ch);
      EXPECT_TRUE(0.0f <= got.left && got.left <= got.right && got.right <= 1.0f) << std::hex << int(ch);
      EXPECT_TRUE(0.0f <= got.bottom && got.bottom < got.top && got.top <= 1.0f) << std::hex << int(ch);
      EXPECT_GT(got.advance, 0.0f) << std::hex << int(ch);
    }
    // A letter of a script the fonts leave out has no glyph.
    EXPECT_FALSE(font->hasGlyph(0x4E2D));
  }
}

TEST_F(DataTree, AtlasesAndPicturesLoadWithTheirSizes) {
  test::GraphicsRig graphics(treeFiles());
  auto ui = graphics.resources().getAtlas("Textures/ui.atlas");
  ASSERT_TRUE(ui);
  EXPECT_EQ(ui->getTextureWidth(), 512);
  EXPECT_EQ(ui->getFrames().size(), 15u);
  struct Frame {
    const char* atlas;
    const char* id;
    float width, height;
  } frames[] = {{"Textures/ui.atlas", "button_normal", 160, 48}, {"Textures/ui.atlas", "Button_Disabled", 160, 48},
                {"Textures/ui.atlas", "panel", 96, 96},          {"Textures/ui.atlas", "slider_thumb", 24, 32},
                {"Textures/ui.atlas", "speaker", 48, 48},
                {"Fonts/main.atlas", "glyphs", 512, 512},        {"Fonts/main.atlas", "button#3.png", 128, 48},
                {"Textures/fx.atlas", "star", 32, 32},           {"Textures/fx.atlas", "dot", 32, 32}};
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.id);
    auto atlas = graphics.resources().getAtlas(f.atlas);
    Engine::cAtlasFrame frame;
    ASSERT_TRUE(atlas->getFrame(f.id, frame));
    EXPECT_FLOAT_EQ(frame.sourceWidth, f.width);
    EXPECT_FLOAT_EQ(frame.sourceHeight, f.height);
  }
  struct Picture {
    const char* path;
    int width, height;
  } pictures[] = {{"Textures/back.png", 512, 384},
                  {"Textures/photo.jpg", 256, 192},
                  {"Textures/mask/round.png", 64, 64},
                  {"Fonts/main.png", 512, 512},
                  {"Fonts/title.png", 512, 1024}};
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.path);
    auto texture = graphics.resources().getTexture(p.path);
    ASSERT_TRUE(texture && texture->getAtlas());
    EXPECT_EQ(texture->getAtlas()->getTextureWidth(), p.width);
    EXPECT_EQ(texture->getAtlas()->getTextureHeight(), p.height);
  }
}

// The main font's picture also holds the dialog button: a layout naming the
// picture itself instead of its atlas would load the same pixels as a second
// texture, and every text of it would cost a draw call of its own.
TEST_F(DataTree, EveryLayoutNamesTheMainFontsSheetByItsAtlas) {
  size_t layouts = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kTree)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
    std::string text = test::TempDir::read(entry.path().string());
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());   // UTF-16LE files too
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(text.find("fonts/main.png"), std::string::npos) << entry.path();
    if (text.find("fonts/main.atlas:glyphs") != std::string::npos) ++layouts;
  }
  EXPECT_GT(layouts, 10u);
}

TEST_F(DataTree, MeshesAndTheAnimationLoad) {
  test::GraphicsRig graphics(treeFiles());
  auto gem = graphics.resources().getMesh("Meshes/gem.mesh");
  ASSERT_TRUE(gem);
  EXPECT_EQ(gem->getVertexFormat(), 0x12u);
  EXPECT_EQ(gem->getVertexCount(), 24u);
  EXPECT_EQ(gem->getTriangleCount(), 8u);

  auto flag = graphics.resources().getMesh("Meshes/flag.mesh");
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->getVertexFormat(), 0x111Cu);
  EXPECT_EQ(flag->getVertexCount(), 15u);
  EXPECT_EQ(flag->getTriangleCount(), 16u);
  ASSERT_NE(flag->getBindPoses(), nullptr);
  EXPECT_EQ(flag->getBindPoses()->size(), 2u);

  auto anim = graphics.resources().getAnimation("Meshes/flag.anim");
  ASSERT_TRUE(anim);
  EXPECT_FLOAT_EQ(anim->getLength(), 1.0f);
  ASSERT_EQ(anim->getTracks().size(), 2u);
  EXPECT_EQ(anim->getTracks()[0].parent, -1);
  EXPECT_EQ(anim->getTracks()[1].parent, 0);
  for (const auto& track : anim->getTracks()) EXPECT_EQ(track.keys.size(), 3u);
}

TEST_F(DataTree, EffectLoadsInTheKitAndEmitsTheSameParticlesForItsSeed) {
  test::RecordingDevice device;
  host::fx::Library* library = host::fx::createLibrary(host::fx::kLibraryVersion, 0);
  ASSERT_NE(library, nullptr);
  library->setDevice(&device);
  test::MemoryFileIO io(test::TempDir::read(kTree + "Effects/fx/spark.ptfx"));
  host::fx::EffectFile* file = library->loadFile(io);
  ASSERT_NE(file, nullptr);
  file->prepare();
  EXPECT_EQ(device.loaded, (std::vector<std::string>{"Textures/fx.atlas:star", "Textures/fx.atlas:dot"}));

  std::vector<std::vector<host::fx::Quad>> runs;
  for (int run = 0; run < 2; ++run) {
    host::fx::Instance* instance = file->createInstance(file->emitter(0)->name());
    for (int step = 0; step < 10; ++step) instance->emit(100, 100, 0, step * 0.05f, 0.05f, true);
    EXPECT_GE(instance->particleCount(), 10u);   // the burst at least
    device.draws.clear();
    instance->render();
    ASSERT_EQ(device.draws.size(), 1u);
    runs.push_back(device.draws[0].quads);
    instance->release();
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(host::fx::Quad)), 0);
  library->shutdown();
  host::fx::destroyLibrary(library);
}

TEST_F(DataTree, MusicPlaysFromItsPack) {
  test::ScopedEnv driver("SDL_AUDIODRIVER", std::string("dummy"));
  test::FoundationServices services(kTree);
  EXPECT_TRUE(services.files().exists("Sounds/music/demo.ogg"));
  Engine::cSound sound;
  ASSERT_FALSE(sound.isDisabled());
  test::attachMixMeter();
  Engine::SoundChannelPtr music = sound.playMusic(services.resources().getSound("Sounds/music/demo.ogg"), true, true);
  ASSERT_TRUE(music);
  EXPECT_GT(test::listen().both(), 0);
  Engine::SoundChannelPtr click = sound.playSound(services.resources().getSound("Sounds/ui/click.wav"), false, true);
  EXPECT_TRUE(click);
}

TEST_F(DataTree, DemoLayoutAndItsBinaryTwinGiveTheSameTree) {
  test::FoundationServices services(kTree);
  const Engine::XmlNodePtr xml = services.resources().getDocument("Demo/Screen.xml", true);
  const Engine::XmlNodePtr binary = services.resources().getDocument("Demo/ScreenBin.xml", true);
  ASSERT_TRUE(xml && binary);
  EXPECT_EQ(xml->getChildCount(), 20u);
  EXPECT_EQ(test::dumpNode(*xml, {L"Class", L"Tag", L"Picture", L"String"}),
            test::dumpNode(*binary, {L"Class", L"Tag", L"Picture", L"String"}));
}

} // namespace
