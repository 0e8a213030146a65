// A whole screen end to end on a real display (Xvfb with Mesa's software
// renderer): the layout tests/data/ui/screen.xml built by the form through the
// control factory over art made here, frames run by the frame core (input
// polled, update passes, drawing by the graphics object on OpenGL), the player
// scripted through the input service, and the back buffer read after each
// frame: pictures, text, the list's rows, the slider thumb, the button's state
// images and the particle effect show where the layout puts them.
#include "engine/ui/Form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/D3DGraphics.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/Pyro.h"
#include "engine/ui/ScrollBox.h"
#include "engine/ui/ScrollSlider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextButton.h"
#include "engine/ui/TextureFrameSource.h"
#include "host/GfxDevice.h"
#include "support/AssetWriter.h"
#include "support/Display.h"
#include "support/GlWindow.h"
#include "support/GraphicsRig.h"
#include "support/ImageFixtures.h"
#include "support/UiInputRig.h"
#include "support/SourceTree.h"

namespace {

using Engine::cButtonPrototype;
using Engine::cForm;

// Colours of the art, 0xRRGGBB.
constexpr uint32_t kBack = 0x203040;
constexpr uint32_t kEmblem = 0xD02020;
constexpr uint32_t kTitle = 0xFFE040;      // the title's Color over the white glyphs
constexpr uint32_t kPanel = 0x304860;
constexpr uint32_t kRow = 0x40A0C0;
constexpr uint32_t kLabel = 0xFFFFFF;
constexpr uint32_t kTrack = 0x606060;
constexpr uint32_t kThumb = 0xF08020;
constexpr uint32_t kButton = 0x20A040;
constexpr uint32_t kHover = 0xE0C020;
constexpr uint32_t kPressed = 0x2040E0;
constexpr uint32_t kGlow = 0xFF40FF;
constexpr uint32_t kArrow = 0xC0C0C0;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// An opaque picture of one colour.
std::string solid(uint32_t w, uint32_t h, uint32_t rgb) {
  return test::asText(test::makePng(w, h, std::vector<uint32_t>(size_t(w) * h, 0xFF000000u | rgb)));
}

// The screen's bitmap font: 'A' to 'Z' are each a white 16 x 32 block
// (advance 24) in the left quarter of a 64 x 32 texture whose rest is clear.
std::string fontTexture() {
  std::vector<uint32_t> texels(64 * 32, 0x00000000u);
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 16; ++x) texels[y * 64 + x] = 0xFFFFFFFFu;
  return test::asText(test::makePng(64, 32, texels));
}

std::string fontFile() {
  test::FontGlyph block;
  block.left = 0.0f;
  block.right = 16.0f / 64.0f;
  block.top = 1.0f;
  block.bottom = 0.0f;
  block.advance = 24.0f / 64.0f;
  return test::fontFile({{'A', 'Z', 0}}, std::vector<test::FontGlyph>(26, block));
}

// One untextured particle 40 points wide that lives ten minutes, still, in
// the glow colour.
const char* const kGlowEffect =
    "<?xml version='1.0' encoding='UTF-8'?><effect version='1'>"
    "<emitter name='glow' burst='1' life='600 600' size='40 40' color_start='0xFFFF40FF' "
    "color_end='0xFFFF40FF' seed='1'/></effect>";

std::string readLayout() { return test::readTestData("ui/screen.xml"); }

test::GraphicsConfig screenFiles() {
  test::GraphicsConfig config;
  config.constants.push_back({"graphics", "back_color", "0xFF000000"});
  config.files = {
      {"ui/screen.xml", readLayout()},
      {"ui/back.png", solid(8, 8, kBack)},
      {"ui/emblem.png", solid(16, 16, kEmblem)},
      {"ui/panel.png", solid(8, 8, kPanel)},
      {"ui/row.png", solid(8, 8, kRow)},
      {"ui/arrow.png", solid(8, 8, kArrow)},
      {"ui/track.png", solid(8, 8, kTrack)},
      {"ui/thumb.png", solid(8, 8, kThumb)},
      {"ui/button.png", solid(8, 8, kButton)},
      {"ui/button_hover.png", solid(8, 8, kHover)},
      {"ui/button_pressed.png", solid(8, 8, kPressed)},
      {"fonts/screen.fnt", fontFile()},
      {"fonts/screen.png", fontTexture()},
      {"fx/glow.ptfx", kGlowEffect},
  };
  return config;
}

// Whether two colours agree within a few steps per channel (the software
// renderer rounds blending its own way).
bool near(uint32_t got, uint32_t want) {
  for (int shift : {16, 8, 0})
    if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 3) return false;
  return true;
}

class ScreenLayout : public testing::Test {
protected:
  void SetUp() override {
    QM_REQUIRE_DISPLAY();
    graphics = std::make_unique<test::GraphicsRig>(screenFiles(), test::GraphicsRig::Backend::OpenGl);
    ASSERT_TRUE(graphics->ready());
    previousFrames = Engine::cFrameSource::install(&frames);
    input = std::make_unique<test::UiInputRig>();
    ASSERT_FALSE(readLayout().empty()) << "tests/data/ui/screen.xml is missing";
    screen = std::make_unique<cForm>();
    screen->loadXML(Engine::getResourceManager()->getDocument("ui/screen.xml", false));
  }

  void TearDown() override {
    screen.reset();
    if (closing != nullptr && Engine::cView::isLive(closing)) delete closing;
    Engine::cView::processDeferredDeletes();
    Engine::cPyro::clearEffectFileCache();
    input.reset();
    if (graphics) Engine::cFrameSource::install(previousFrames);
    graphics.reset();
  }

  template <class T>
  T& part(const wchar_t* tag) {
    T* control = dynamic_cast<T*>(screen->findSubView(tag));
    EXPECT_NE(control, nullptr) << "no such part";
    if (control == nullptr) throw std::string("the screen lacks a part");
    return *control;
  }

  // Places the pointer at (x, y) on the drawing space: the cursor is on the
  // desktop, where the window's client area has its own top-left.
  void pointAt(float x, float y) {
    float rect[4] = {0, 0, 0, 0};
    graphics->graphics().getWindowRect(rect);
    input->moveTo(rect[0] + x, rect[1] + y);
  }

  // count frames of the frame core, each drawn; then the last one's pixels.
  void runFrames(int count = 1) {
    for (int i = 0; i < count; ++i) {
      input->timer->setRenderFlag(true);
      input->frame();
    }
    ASSERT_EQ(graphics->device().readBack(0, 0, kWidth, kHeight, pixels), host::gfx::Result::Ok);
  }

  uint32_t at(int x, int y) const { return test::rgbAt(pixels, kWidth, kHeight, x, y); }

  struct Probe {
    const char* name;
    int x, y;
    uint32_t colour;
  };
  void expectPixels(const std::vector<Probe>& probes) const {
    for (const Probe& p : probes) {
      SCOPED_TRACE(p.name);
      EXPECT_TRUE(near(at(p.x, p.y), p.colour)) << std::hex << "got " << at(p.x, p.y) << " want " << p.colour;
    }
  }
  // Pixels of the rectangle [x0, x1) x [y0, y1) close to colour.
  int countNear(int x0, int y0, int x1, int y1, uint32_t colour) const {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) count += near(at(x, y), colour);
    return count;
  }

  std::unique_ptr<test::GraphicsRig> graphics;
  Engine::cTextureFrameSource frames;
  Engine::cFrameSource* previousFrames = nullptr;
  std::unique_ptr<test::UiInputRig> input;
  std::unique_ptr<cForm> screen;
  // A screen handed to its own fade-out-and-delete (deleted here when the test
  // stops before it is gone).
  cForm* closing = nullptr;
  std::vector<uint8_t> pixels;
};

TEST_F(ScreenLayout, EveryPartIsDrawnWhereTheLayoutPutsIt) {
  pointAt(20, 580);
  runFrames(2);
  EXPECT_EQ(screen->getSubViews().size(), 6u);
  expectPixels({
      {"background, top-left corner", 4, 4, kBack},
      {"background, between the parts", 200, 400, kBack},
      {"emblem picture, inside", 120, 100, kEmblem},
      {"emblem picture, near its top-left", 92, 72, kEmblem},
      {"left of the emblem", 84, 100, kBack},
      // "AB" from x 300: cells of 24 points, each glyph 16 wide in the
      // middle of its cell (x 304..319 and 328..343), 32 high about y 40.
      {"title, first glyph", 311, 40, kTitle},
      {"title, second glyph", 335, 40, kTitle},
      {"title, between the glyphs", 324, 40, kBack},
      {"title, left of the first glyph", 301, 40, kBack},
      {"title, below the glyphs", 311, 60, kBack},
      {"list panel, left of the rows", 290, 300, kPanel},
      {"list panel, between rows 1 and 2", 320, 250, kPanel},
      {"list panel, in the empty fourth row", 320, 375, kPanel},
      {"slider track", 450, 480, kTrack},
      {"slider thumb at Value 25", 350, 480, kThumb},
      {"slider thumb, above the track", 350, 468, kThumb},
      {"above the thumb", 350, 460, kBack},
      {"button, normal image", 596, 540, kButton},
      {"arrow of the list, hidden (nothing to scroll)", 540, 200, kBack},
  });
  // Rows 1 to 3 (centred on y 225, 275, 325, 200 x 40 about x 400): the row
  // image at their left end, their label's white glyphs about the middle.
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE("row " + std::to_string(row + 1));
    const int y = 225 + 50 * row;
    EXPECT_TRUE(near(at(310, y), kRow)) << std::hex << at(310, y);
    EXPECT_TRUE(near(at(490, y), kRow)) << std::hex << at(490, y);
    EXPECT_GT(countNear(360, y - 18, 440, y + 18, kLabel), 300);
  }
  // The effect is not started by its layout: nothing of it shows yet.
  EXPECT_TRUE(near(at(680, 120), kBack)) << std::hex << at(680, 120);
}

TEST_F(ScreenLayout, StartedEffectShowsItsParticleAtItsPlace) {
  auto& glow = part<Engine::cPyro>(L"glow");
  ASSERT_NE(glow.getEffect(), nullptr);
  glow.play();
  runFrames(3);
  EXPECT_TRUE(glow.isPlaying());
  expectPixels({
      {"middle of the particle", 680, 120, kGlow},
      {"inside its left edge", 664, 120, kGlow},
      {"inside its bottom edge", 680, 136, kGlow},
      {"beyond its right edge", 706, 120, kBack},
      {"above it", 680, 94, kBack},
  });
}

TEST_F(ScreenLayout, ButtonShowsHoverAndPressedImagesAndItsClickAddsARow) {
  auto& play = part<Engine::cTextButton>(L"play");
  auto& scores = part<Engine::cListBox>(L"scores");
  int clicks = 0;
  play.connectClick([&] {
    ++clicks;
    scores.addItem(L"GO");
  });

  pointAt(20, 580);
  runFrames();
  EXPECT_TRUE(near(at(596, 540), kButton)) << std::hex << at(596, 540);

  pointAt(700, 540);
  runFrames(2);
  EXPECT_EQ(play.getState(), cButtonPrototype::STATE_HOVER);
  EXPECT_TRUE(near(at(596, 540), kHover)) << std::hex << at(596, 540);

  input->press();
  runFrames(2);
  EXPECT_EQ(play.getState(), cButtonPrototype::STATE_PRESSED);
  EXPECT_TRUE(near(at(596, 540), kPressed)) << std::hex << at(596, 540);
  EXPECT_EQ(clicks, 0);

  input->release();
  runFrames(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(scores.getItemCount(), 4u);
  expectPixels({
      {"button hovered again after the click", 596, 540, kHover},
      {"the new fourth row, left end", 310, 375, kRow},
      {"the new fourth row, right end", 490, 375, kRow},
      {"panel below the fourth row", 320, 402, kPanel},
  });
  EXPECT_GT(countNear(360, 375 - 18, 440, 375 + 18, kLabel), 300);

  // Away from the button: the normal image again.
  pointAt(20, 580);
  runFrames(2);
  EXPECT_TRUE(near(at(596, 540), kButton)) << std::hex << at(596, 540);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScreenLayout, ButtonThatClosesTheScreenFadesItOutAndDeletesIt) {
  auto& play = part<Engine::cTextButton>(L"play");
  closing = screen.release();
  int clicks = 0;
  play.connectClick([&] {
    ++clicks;
    closing->fadeOutAndDelete();
  });

  pointAt(700, 540);
  runFrames(2);
  input->press();
  runFrames(2);
  input->release();
  runFrames();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(closing->getFadeMode(), Engine::cView::FADE_OUT_DELETE);
  // Part way: the whole tree is dimmed over the black back colour.
  const uint32_t emblem = at(120, 100);
  EXPECT_GT(emblem >> 16, 0x10u) << std::hex << emblem;
  EXPECT_LT(emblem >> 16, 0xC0u) << std::hex << emblem;
  const uint32_t row = at(310, 225);
  EXPECT_LT(row & 0xFF, 0xB0u) << std::hex << row;

  for (int i = 0; i < 40 && Engine::cView::isLive(closing); ++i) runFrames();
  EXPECT_FALSE(Engine::cView::isLive(closing));
  closing = nullptr;
  EXPECT_EQ(cButtonPrototype::getCapturedButton(), nullptr);
  // Nothing of the screen is drawn any more, and the pointer where its
  // button was, pressed and released, reaches nothing.
  input->press();
  runFrames(2);
  input->release();
  runFrames(2);
  EXPECT_EQ(clicks, 1);
  expectPixels({
      {"where the background was", 4, 4, 0x000000},
      {"where the emblem was", 120, 100, 0x000000},
      {"where a row was", 310, 225, 0x000000},
      {"where the button was", 596, 540, 0x000000},
      {"where the thumb was", 350, 480, 0x000000},
  });
}

TEST_F(ScreenLayout, LongListShowsItsScrollArrowsAndScrollsByClicks) {
  auto& scores = part<Engine::cListBox>(L"scores");
  std::vector<unsigned> selected;
  scores.selectionSignal.connect([&](unsigned index, Engine::cListBox*) { selected.push_back(index); });
  for (const wchar_t* name : {L"D", L"E", L"F"}) scores.addItem(name);

  // Six items, four rows: the down arrow shows, the up arrow not yet.
  pointAt(20, 580);
  runFrames();
  expectPixels({
      {"up arrow, hidden at the top", 540, 200, kBack},
      {"down arrow", 540, 400, kArrow},
      {"fourth row", 310, 375, kRow},
  });

  auto click = [&](float x, float y) {
    pointAt(x, y);
    runFrames(2);
    input->press();
    runFrames(2);
    input->release();
    runFrames(2);
  };
  click(540, 400);
  click(540, 400);
  EXPECT_EQ(scores.getFirstVisible(), 2u);
  expectPixels({
      {"up arrow, shown once scrolled", 540, 200, kArrow},
      {"down arrow, hidden at the last page", 540, 400, kBack},
      {"first row", 310, 225, kRow},
      {"fourth row", 310, 375, kRow},
  });

  // The row on the first line now holds item 2.
  click(310, 225);
  EXPECT_EQ(selected, std::vector<unsigned>{2});
}

TEST_F(ScreenLayout, DraggingTheSliderMovesItsThumbAndValue) {
  auto& volume = part<Engine::cScrollBox>(L"volume");
  std::vector<float> values;
  volume.valueSignal.connect([&](float v) { values.push_back(v); });

  pointAt(350, 480);
  runFrames();
  input->press();
  runFrames(2);
  EXPECT_TRUE(volume.isDragging());
  pointAt(450, 480);
  runFrames(2);
  input->release();
  runFrames(2);
  EXPECT_FALSE(volume.isDragging());
  EXPECT_NEAR(volume.getValue(), 75.0f, 0.01f);
  ASSERT_FALSE(values.empty());
  EXPECT_NEAR(values.back(), 75.0f, 0.01f);
  expectPixels({
      {"thumb at Value 75", 450, 480, kThumb},
      {"thumb, above the track", 450, 468, kThumb},
      {"track where the thumb was", 350, 480, kTrack},
      {"above the old place", 350, 468, kBack},
  });
}

} // namespace
