// The graphics object on the recording device, a fake window and a fake clock:
// the 4:3 full-screen fit and its bars, forced full screen, the frame protocol
// with a lost device, mode changes and their failures, device creation
// failures, the overlay text, the light configurations, the particle library,
// the screen capture and the settings written back at teardown; on OpenGL,
// meshes at the depths of stacked dialogs.
#include "engine/platform/D3DGraphics.h"

#include "engine/core/Constants.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Settings.h"
#include "engine/core/String.h"
#include "engine/platform/LastError.h"
#include "engine/platform/Logic.h"
#include "engine/platform/MeshFile.h"
#include "engine/platform/ParticleDevice.h"
#include "engine/platform/Timer.h"
#include "engine/ui/MeshRecord.h"
#include "engine/ui/ParticleRecord.h"
#include "engine/ui/Sprite.h"
#include "host/FakeClock.h"
#include "host/FakeWindow.h"
#include "host/GlDevice.h"
#include "host/SdlWindow.h"
#include "support/Display.h"
#include "host/FxEffectFile.h"
#include "host/FxInstance.h"
#include "host/FxLibrary.h"
#include "host/RecordingDevice.h"
#include "support/AssetWriter.h"
#include "support/FxFakes.h"
#include "support/GlRig.h"
#include "support/GraphicsStores.h"
#include "support/JpegDecoder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using host::gfx::DepthFormat;
using host::gfx::RecordingDevice;
using host::gfx::Result;

// The graphics object with its hooks recorded and its state readable.
class TestGraphics : public Engine::cD3DGraphics {
public:
  // The base constructor takes ownership of the device and finishes before the members below
  // exist. While it runs, virtual calls resolve to the base class, so the recording overrides
  // can't touch vectors that are not yet built.
  TestGraphics(const Engine::cApplicationParams& params, std::unique_ptr<host::gfx::Device> device,
               host::Clock& clock)
      : cD3DGraphics(params, std::move(device), clock) {}

  // Log of the overrides in call order. Several tests compare the complete list, so a new entry
  // pushed by any override changes their expected values.
  std::vector<std::string> hooks;
  // One entry per drawOverlayText call. Tests index it by drawn frame, so a frame that is skipped
  // adds nothing here.
  std::vector<std::wstring> overlays;
  // Handle that loadParticleTexture returns whatever the path. Left at 0 it plays the texture that
  // could not be loaded; a test that needs a loadable one sets another value before the effect is
  // prepared.
  host::fx::TextureHandle nextTexture = 0;
  // Running sum over draw calls and never reset, so it is meaningful for one render of one effect.
  size_t quadsDrawn = 0;

  using cD3DGraphics::backColor;
  using cD3DGraphics::depthFormat;
  using cD3DGraphics::device;
  using cD3DGraphics::destroyParticleLibrary;
  using cD3DGraphics::fastNormalize;
  using cD3DGraphics::fitHeight;
  using cD3DGraphics::fitWidth;
  using cD3DGraphics::isDeviceRecreated;
  using cD3DGraphics::isFullscreen;
  using cD3DGraphics::isInFrame;
  using cD3DGraphics::lightConfigs;
  using cD3DGraphics::offsetX;
  using cD3DGraphics::offsetY;
  using cD3DGraphics::presentParams;
  using cD3DGraphics::renderRate;
  using cD3DGraphics::scaleX;
  using cD3DGraphics::scaleY;

protected:
  // Records without calling the base version, as most overrides here do. The two exceptions are
  // initDeviceStates and createSpriteBuffers, which also forward.
  void releaseDeviceObjects() override { hooks.push_back("release"); }
  // Forwards after recording, so the states still reach the recording device and show up in its
  // call list.
  void initDeviceStates() override {
    hooks.push_back("initStates");
    cD3DGraphics::initDeviceStates();
  }
  void createSystemFont() override { hooks.push_back("font"); }
  // The count becomes part of the entry, for example "buffers 1024", so a test checks the reserve
  // size together with the place of the call in the order.
  void createSpriteBuffers(uint32_t count) override {
    hooks.push_back("buffers " + std::to_string(count));
    cD3DGraphics::createSpriteBuffers(count);
  }
  void lockSpriteBuffers() override { hooks.push_back("lock"); }
  void clearBatches() override { hooks.push_back("clearBatches"); }
  void unlockSpriteBuffers() override { hooks.push_back("unlock"); }
  void closeBatch() override { hooks.push_back("closeBatch"); }
  void drawBatches() override { hooks.push_back("drawBatches"); }
  void resetFrameCounts() override { hooks.push_back("resetCounts"); }
  // Keeps the text and drops the rectangle. Since the base is not called, no glyphs are drawn and
  // the device's call list stays free of text output.
  void drawOverlayText(const std::wstring& text, const host::Rect& rect) override {
    hooks.push_back("overlay");
    overlays.push_back(text);
  }
  host::fx::TextureHandle loadParticleTexture(const std::string& path) override {
    hooks.push_back("loadTexture " + path);
    return nextTexture;
  }
  // Writes the handle into the entry, which lets a test tell that the texture given back is the
  // one loadParticleTexture handed out.
  void releaseParticleTexture(host::fx::TextureHandle texture) override {
    hooks.push_back("releaseTexture " + std::to_string(texture));
  }
  // Adds up the quads and draws nothing, so the handle and the blend mode are not checked through
  // this class.
  void drawParticleQuads(host::fx::TextureHandle texture, host::fx::Blend, const host::fx::Quad*,
                         size_t count) override {
    quadsDrawn += count;
  }
};

// A window on a 1280 x 1024 desktop, the recording device and a fake clock;
// the configuration stores from the given texts.
struct GraphicsRig {
  // The window has to be created before the graphics object is started, because construction fails
  // on a window that was never opened. The settings and constants go into the stores here, so they
  // must be complete when the rig is built.
  explicit GraphicsRig(test::GraphicsConfig config = {}) : stores(std::move(config)) {
    window.create(L"test", true);
    params.window = &window;
  }

  // Builds the graphics object, whose constructor already places the window and creates the
  // device. Anything it reads, such as the desktop, the borders, the hardware bits or params, must
  // therefore be set beforehand. If it throws, the device has been destroyed with it and the raw
  // pointer must not be used. A second call succeeds only when no graphics object is alive.
  TestGraphics& start() {
    auto owned = std::make_unique<RecordingDevice>();
    // The raw pointer is taken before ownership moves away, since the tests go on steering and
    // reading the device through it.
    device = owned.get();
    device->setHardwareDepthStencil(hardware);
    graphics = std::make_unique<TestGraphics>(params, std::move(owned), clock);
    return *graphics;
  }

  // Runs one frame: beginFrame then endFrame.
  void frame() {
    // Needs start() to have run. The picture of this frame is presented by the beginFrame of the
    // following one, so after this call the back buffer still holds it.
    graphics->beginFrame();
    graphics->endFrame();
  }

  // Returns the recorded calls whose text starts with the prefix, in order. A failed call has its
  // result appended after " -> " and still matches. A trailing space in the prefix, as in "create
  // ", keeps out calls whose name merely begins with that word.
  std::vector<std::string> deviceCalls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& call : device->calls())
      if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call);
    return out;
  }

  // Declared first, so it is built first and destroyed last. The graphics object writes its
  // settings into the stores during teardown and needs them alive until then.
  test::GraphicsStores stores;
  host::FakeWindow window;
  host::FakeClock clock;
  // Depth and stencil bits the recording device will accept. Changing them has an effect only
  // before start(), which copies them to the device.
  host::gfx::DepthStencilBits hardware{24, 8};
  Engine::cApplicationParams params;
  RecordingDevice* device = nullptr;   // owned by graphics
  // Declared last so that it is destroyed first, while the window, the clock and the stores it
  // works with still exist.
  std::unique_ptr<TestGraphics> graphics;
};

// Takes the configuration by value and returns the extended copy, so callers can go on appending
// settings and constants before they build the rig.
test::GraphicsConfig fullscreenConfig(test::GraphicsConfig config = {}) {
  config.settings.push_back({"graphics", "fullscreen", "1"});
  return config;
}

TEST(D3DGraphics, FullScreenFitsTheLargest4x3AreaOfTheDesktop) {
  struct Case {
    const char* name;
    host::Size desktop;
    int width, height;   // drawing space
    int fitWidth, fitHeight;
    float scaleX, scaleY, offsetX, offsetY;
  };
  // The fit is the largest 4:3 rectangle, centred. For 1920 x 1080 the height limits it: 1080 * 4
  // / 3 = 1440 wide, scale 1440 / 800 = 1.8, margin (1920 - 1440) / 2 = 240. For 1280 x 1024 the
  // width limits it: 1280 * 3 / 4 = 960 high, margin (1024 - 960) / 2 = 32. A width of 1365 leaves
  // 341 pixels to share, hence the margin of 170.5, which is not rounded.
  const Case cases[] = {
      {"wide desktop", {1920, 1080}, 800, 600, 1440, 1080, 1.8f, 1.8f, 240.0f, 0.0f},
      {"5:4 desktop", {1280, 1024}, 800, 600, 1280, 960, 1.6f, 1.6f, 0.0f, 32.0f},
      {"4:3 desktop", {1024, 768}, 800, 600, 1024, 768, 1.28f, 1.28f, 0.0f, 0.0f},
      {"odd margin", {1365, 768}, 800, 600, 1024, 768, 1.28f, 1.28f, 170.5f, 0.0f},
      {"larger drawing space", {1920, 1080}, 1024, 768, 1440, 1080, 1440.0f / 1024, 1080.0f / 768, 240.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::GraphicsConfig config = fullscreenConfig();
    config.settings.push_back({"graphics", "width", std::to_string(c.width)});
    config.settings.push_back({"graphics", "height", std::to_string(c.height)});
    GraphicsRig rig(config);
    // The work area is 40 pixels shorter than the desktop. A fit computed from the work area by
    // mistake would give other numbers than the table, so the two can't be confused unnoticed.
    rig.window.setDesktop(c.desktop, {0, 0, c.desktop.width, c.desktop.height - 40});
    TestGraphics& g = rig.start();
    EXPECT_TRUE(g.isFullscreen());
    EXPECT_EQ(g.fitWidth(), c.fitWidth);
    EXPECT_EQ(g.fitHeight(), c.fitHeight);
    // The scales turn drawing-space units into back buffer pixels, and the offsets are added
    // afterwards, already in pixels.
    EXPECT_FLOAT_EQ(g.scaleX(), c.scaleX);
    EXPECT_FLOAT_EQ(g.scaleY(), c.scaleY);
    EXPECT_FLOAT_EQ(g.offsetX(), c.offsetX);
    EXPECT_FLOAT_EQ(g.offsetY(), c.offsetY);
    // The back buffer is the desktop, the drawing space stays as set.
    EXPECT_EQ(g.presentParams().backBufferWidth, uint32_t(c.desktop.width));
    EXPECT_EQ(g.presentParams().backBufferHeight, uint32_t(c.desktop.height));
    EXPECT_FALSE(g.presentParams().windowed);
    EXPECT_EQ(g.getWidth(), c.width);
    EXPECT_EQ(g.getHeight(), c.height);
    EXPECT_TRUE(rig.window.isFullscreenDesktop());
  }
}

TEST(D3DGraphics, FullScreenBarsAreBlackAndTheFitAreaHasTheBackColour) {
  struct Case {
    const char* name;
    host::Size desktop;
    // The first and last pixel of the 4:3 area along the barred axis.
    bool barsBeside;
    // Both bounds are inclusive. An offset of 240 and a width of 1440 give 240 to 1679. With the
    // margin of 170.5 the edges round up: the area starts at 171 and ends before 1195, so the last
    // pixel is 1194 and the width is still 1024.
    int first, last;
  };
  const Case cases[] = {
      {"bars left and right", {1920, 1080}, true, 240, 1679},
      {"bars above and below", {1280, 1024}, false, 32, 991},
      {"half-pixel margin", {1365, 768}, true, 171, 1194},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::GraphicsConfig config = fullscreenConfig();
    // Any colour other than black would do; it has to differ from the bars for the edges to be
    // visible.
    config.constants.push_back({"graphics", "back_color", "0xFF336699"});
    GraphicsRig rig(config);
    rig.window.setDesktop(c.desktop, {0, 0, c.desktop.width, c.desktop.height});
    rig.start();
    rig.frame();
    // "Along" is the axis that runs from one bar through the picture to the other bar, and
    // "across" is the one the bars fill completely. This lets the same checks serve bars at the
    // sides and bars above and below.
    const int across = c.barsBeside ? c.desktop.height : c.desktop.width;
    const int along = c.barsBeside ? c.desktop.width : c.desktop.height;
    // Takes the position along the barred axis first and swaps the two for bars above and below,
    // where that axis is y.
    auto at = [&](int a, int b) { return c.barsBeside ? rig.device->pixel(a, b) : rig.device->pixel(b, a); };
    // Sampling both ends and the middle of the other axis shows that the bars and the area reach
    // from edge to edge. Along the barred axis the pixels on either side of each border are read,
    // so an error of one pixel is caught.
    for (int b : {0, across / 2, across - 1}) {
      EXPECT_EQ(at(0, b), 0xFF000000u);
      EXPECT_EQ(at(c.first - 1, b), 0xFF000000u);
      EXPECT_EQ(at(c.first, b), 0xFF336699u);
      EXPECT_EQ(at(c.last, b), 0xFF336699u);
      EXPECT_EQ(at(c.last + 1, b), 0xFF000000u);
      EXPECT_EQ(at(along - 1, b), 0xFF000000u);
    }
    // The bars leave the viewport as it was.
    EXPECT_EQ(rig.device->getViewport().width, uint32_t(c.desktop.width));
    EXPECT_EQ(rig.device->getViewport().height, uint32_t(c.desktop.height));
  }
}

TEST(D3DGraphics, WindowIsCentredInTheWorkAreaWithItsFrameOnTheDesktop) {
  struct Case {
    const char* name;
    host::Rect workArea;
    host::Borders borders;
    host::Rect client;
  };
  // The client area is what gets centred, without its frame: (1280 - 800) / 2 = 240 and (1000 -
  // 600) / 2 = 200. In the last row centring gives (806 - 800) / 2 = 3 and (630 - 600) / 2 = 15,
  // less than the left border of 4 and the top border of 24, so the client moves to 4, 24 to keep
  // the frame on the desktop.
  const Case cases[] = {
      {"centred", {0, 0, 1280, 1000}, {4, 24, 4, 4}, {240, 200, 800, 600}},
      {"no frame", {0, 0, 800, 600}, {}, {0, 0, 800, 600}},
      {"frame pushed onto the desktop", {0, 0, 806, 630}, {4, 24, 2, 4}, {4, 24, 800, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GraphicsRig rig;
    // The desktop size stays the same in all rows; just the work area varies, which shows that the
    // placement follows the work area.
    rig.window.setDesktop({1280, 1024}, c.workArea);
    rig.window.setBorders(c.borders);
    TestGraphics& g = rig.start();
    EXPECT_FALSE(g.isFullscreen());
    const host::Rect client = rig.window.clientRectOnDesktop();
    EXPECT_EQ(client.x, c.client.x);
    EXPECT_EQ(client.y, c.client.y);
    EXPECT_EQ(client.width, c.client.width);
    EXPECT_EQ(client.height, c.client.height);
    EXPECT_TRUE(g.presentParams().windowed);
    EXPECT_EQ(g.presentParams().backBufferWidth, 800u);
    EXPECT_EQ(g.presentParams().backBufferHeight, 600u);
    EXPECT_TRUE(rig.window.isVisible());
    // Element 0 is the left edge and element 3 the bottom edge, not a height: the expected value
    // is the client's y plus 600.
    float rect[4] = {};
    ASSERT_TRUE(g.getWindowRect(rect));
    EXPECT_EQ(rect[0], float(c.client.x));
    EXPECT_EQ(rect[3], float(c.client.y + 600));
  }
}

TEST(D3DGraphics, FullScreenIsForcedWhenTheWindowDoesNotFitTheWorkArea) {
  struct Case {
    const char* name;
    int width, height;
    host::Borders borders;
    bool fullscreen;
  };
  // The work area is 1280 x 994.
  const Case cases[] = {
      {"larger than the work area", 1600, 1200, {}, true},
      {"too tall with its frame", 1024, 980, {1, 15, 1, 1}, true},
      {"fits exactly with its frame", 1024, 978, {1, 15, 1, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::GraphicsConfig config;
    config.settings.push_back({"graphics", "width", std::to_string(c.width)});
    config.settings.push_back({"graphics", "height", std::to_string(c.height)});
    // The stored setting asks for a window, so full screen in the result can come only from the
    // size check.
    config.settings.push_back({"graphics", "fullscreen", "0"});
    GraphicsRig rig(config);
    // The frame counts towards the size. With borders of 15 above and 1 below, a height of 980
    // needs 996 and exceeds 994, while 978 needs exactly 994 and is accepted, so the comparison
    // must let equality pass.
    rig.window.setDesktop({1280, 1024}, {0, 0, 1280, 994});
    rig.window.setBorders(c.borders);
    TestGraphics& g = rig.start();
    EXPECT_EQ(g.isFullscreen(), c.fullscreen);
    EXPECT_EQ(g.windowFitsDesktop(), !c.fullscreen);
    // The forced choice is written to the settings at once and not left until teardown, so code
    // reading the setting sees the mode that is really in use.
    EXPECT_EQ(rig.stores.setting("graphics", "fullscreen"), c.fullscreen ? "1" : "0");
    EXPECT_EQ(rig.window.isFullscreenDesktop(), c.fullscreen);
    // The desktop's 1280 pixels cover the configured width, so 1600 units give a scale of 0.8 and
    // 1024 units give 1.25.
    if (c.fullscreen) { EXPECT_FLOAT_EQ(g.scaleX(), 1280.0f / float(c.width)); }
  }
}

TEST(D3DGraphics, ClearsToTheBackColourOrToOpaqueBlackWhileTrianglesAreCounted) {
  struct Case {
    const char* name;
    const char* showTriangles;
    const char* clear;
  };
  const Case cases[] = {
      {"back colour", "0", "clear 7 80336699 0 0"},
      {"triangle count shown", "1", "clear 7 FF000000 0 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::GraphicsConfig config;
    // An alpha other than FF shows that the configured value reaches the device unaltered, while
    // the black used with the triangle count is opaque.
    config.constants.push_back({"graphics", "back_color", "0x80336699"});
    config.constants.push_back({"graphics", "show_triangles", c.showTriangles});
    GraphicsRig rig(config);
    TestGraphics& g = rig.start();
    // Holds in both rows: the black is chosen when the frame is cleared and does not overwrite the
    // configured colour.
    EXPECT_EQ(g.backColor(), 0x80336699u);
    rig.frame();
    EXPECT_EQ(rig.deviceCalls("clear"), std::vector<std::string>{c.clear});
  }
}

TEST(D3DGraphics, FramePresentsThePreviousFrameAtTheNextBegin) {
  GraphicsRig rig;
  TestGraphics& g = rig.start();
  // The constructor runs its own versions of the hooks, not the overrides.
  EXPECT_EQ(g.hooks, std::vector<std::string>{});
  EXPECT_TRUE(g.isDeviceRecreated());
  // Drops what device creation recorded, so the lists compared below contain the frame protocol
  // alone.
  rig.device->clearCalls();

  // Nothing happens outside a frame.
  g.endFrame();
  EXPECT_TRUE(rig.device->calls().empty());

  g.beginFrame();
  EXPECT_TRUE(g.isInFrame());
  EXPECT_TRUE(rig.device->calls().empty()) << "the first frame presents nothing";
  // The clear, the scene and the drawing all belong to endFrame. Between beginFrame and endFrame
  // sprites are merely gathered in the locked buffers, which is why the device had nothing to
  // record until now.
  g.endFrame();
  EXPECT_FALSE(g.isInFrame());
  EXPECT_FALSE(g.isDeviceRecreated());
  // The batch closes before the buffers unlock: closing may rewrite them in batch order.
  EXPECT_EQ(g.hooks, (std::vector<std::string>{"lock", "clearBatches", "closeBatch", "unlock", "drawBatches",
                                               "overlay", "resetCounts"}));
  // The expected list has no "present" at its end. The finished picture stays in the back buffer
  // until the next beginFrame, which is what allows a capture between frames.
  EXPECT_EQ(rig.device->calls(), (std::vector<std::string>{"clear 7 FF000000 0 0", "beginScene", "endScene"}));

  rig.device->clearCalls();
  g.beginFrame();
  EXPECT_EQ(rig.device->calls(), std::vector<std::string>{"present"});
  g.endFrame();
  // A healthy device is never waited for; the sleeps belong to the lost and failed cases.
  EXPECT_TRUE(rig.clock.sleeps().empty());
}

TEST(D3DGraphics, LostDeviceSkipsFramesUntilItCanBeReset) {
  GraphicsRig rig;
  TestGraphics& g = rig.start();
  rig.frame();
  // From here the present fails and the reset is refused until allowReset is called.
  rig.device->loseDevice();
  rig.device->clearCalls();
  g.hooks.clear();

  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    g.beginFrame();
    EXPECT_FALSE(g.isInFrame());
    g.endFrame();   // does nothing
  }
  // A skipped frame must not lock buffers or draw, and the endFrame paired with it has to notice
  // that no frame was opened.
  EXPECT_TRUE(g.hooks.empty());
  // One sleep of 10 ms per skipped frame keeps the caller's loop from spinning at full speed while
  // the device is away.
  EXPECT_EQ(rig.clock.sleeps(), (std::vector<uint32_t>{10, 10, 10}));
  EXPECT_EQ(rig.deviceCalls("present").size(), 3u) << "each skipped frame presents again";
  EXPECT_TRUE(rig.deviceCalls("clear").empty());

  rig.device->allowReset();
  rig.device->clearCalls();
  g.beginFrame();
  EXPECT_TRUE(g.isInFrame());
  // The flag stays set for the whole of the recovering frame and is cleared by its endFrame, so
  // code that draws in between can rebuild what depended on the old device.
  EXPECT_TRUE(g.isDeviceRecreated());
  // The reset comes first; the device states follow it (they went back to the defaults).
  const std::vector<std::string>& calls = rig.device->calls();
  // Guards the iterator arithmetic below: with fewer than three calls begin() + 3 would run past
  // the end.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
            (std::vector<std::string>{"present -> D3DERR_DEVICELOST", "testCooperativeLevel -> D3DERR_DEVICENOTRESET",
                                      "reset 800x600 windowed D24S8"}));
  // Direct3D 9 refuses a reset while default-pool resources exist, so the release hook leads.
  // States, font and buffers are then made again before the buffers are locked for the frame.
  EXPECT_EQ(g.hooks, (std::vector<std::string>{"release", "initStates", "font", "buffers 1024", "lock",
                                               "clearBatches"}));
  g.endFrame();
  EXPECT_FALSE(g.isDeviceRecreated());
  // Still the three sleeps from the skipped frames: the frame that recovers the device goes
  // straight on without waiting.
  EXPECT_EQ(rig.clock.sleeps().size(), 3u);
  EXPECT_EQ(rig.window.calls().back(), "raise");
}

TEST(D3DGraphics, ModeChangeIsCarriedOutByTheNextBeginFrame) {
  GraphicsRig rig;
  TestGraphics& g = rig.start();
  rig.frame();
  EXPECT_FALSE(g.isModeChangeRequested());

  // As the full-screen toggle does it: the setting first, then the request.
  rig.stores.set("graphics", "fullscreen", "1");
  // The request carries no target mode. beginFrame reads the setting to learn which mode is
  // wanted, so the setting has to be stored before that frame.
  g.requestModeChange(true);
  EXPECT_TRUE(g.isModeChangeRequested());
  rig.device->clearCalls();
  g.beginFrame();
  EXPECT_FALSE(g.isModeChangeRequested());
  EXPECT_TRUE(g.isFullscreen());
  EXPECT_TRUE(g.isInFrame());
  // No desktop was set, so 1280 x 1024 is the fake window's own default. The list holding one
  // entry also shows that a single reset carries out the change.
  EXPECT_EQ(rig.deviceCalls("reset"), std::vector<std::string>{"reset 1280x1024 fullscreen D24S8"});
  EXPECT_TRUE(rig.window.isFullscreenDesktop());
  g.endFrame();

  // The way back uses the same object, which shows that the windowed size is still 800 x 600 after
  // the back buffer had the desktop's size.
  rig.stores.set("graphics", "fullscreen", "0");
  g.requestModeChange(true);
  rig.device->clearCalls();
  g.beginFrame();
  EXPECT_FALSE(g.isFullscreen());
  EXPECT_EQ(rig.deviceCalls("reset"), std::vector<std::string>{"reset 800x600 windowed D24S8"});
  EXPECT_FALSE(rig.window.isFullscreenDesktop());
  g.endFrame();
}

TEST(D3DGraphics, ChangeToAWindowThatWouldNotFitStaysPending) {
  test::GraphicsConfig config;
  config.settings.push_back({"graphics", "width", "1600"});
  config.settings.push_back({"graphics", "height", "1200"});
  GraphicsRig rig(config);
  TestGraphics& g = rig.start();
  // The size alone forced full screen at the start, since 1600 x 1200 does not fit; the rest of
  // the test depends on that state.
  ASSERT_TRUE(g.isFullscreen());

  rig.stores.set("graphics", "fullscreen", "0");
  g.requestModeChange(true);
  rig.device->clearCalls();
  // Two frames show that the request is neither dropped nor carried out after the first one. The
  // mode stays as it was and the device is not reset.
  for (int i = 0; i < 2; ++i) rig.frame();
  EXPECT_TRUE(g.isModeChangeRequested());
  EXPECT_TRUE(g.isFullscreen());
  EXPECT_TRUE(rig.deviceCalls("reset").empty());
}

TEST(D3DGraphics, FullScreenResetFailureGoesOnInAWindowAndStoresIt) {
  GraphicsRig rig;
  TestGraphics& g = rig.start();
  rig.frame();
  rig.stores.set("graphics", "fullscreen", "1");
  g.requestModeChange(true);
  // Exactly as many failures as there are attempts in full screen. The fourth reset, the one for
  // the window, is then free to succeed.
  rig.device->failNext(RecordingDevice::Operation::Reset, Result::NotAvailable, 3);
  rig.device->clearCalls();
  // Forgets earlier waits so that the sleeps compared below belong to the retries.
  rig.clock.clearRecord();
  g.beginFrame();
  const std::string failed = "reset 1280x1024 fullscreen D24S8 -> D3DERR_NOTAVAILABLE";
  EXPECT_EQ(rig.deviceCalls("reset"),
            (std::vector<std::string>{failed, failed, failed, "reset 800x600 windowed D24S8"}));
  // The waits lie between the attempts: three tries have two gaps of 100 ms. There is none after
  // the last failure, where the switch to a window follows directly.
  EXPECT_EQ(rig.clock.sleeps(), (std::vector<uint32_t>{100, 100}));
  EXPECT_TRUE(g.isInFrame());
  EXPECT_FALSE(g.isFullscreen());
  // The request counts as settled although the mode asked for was not reached. If it stayed set,
  // the following frames would try the failing switch again.
  EXPECT_FALSE(g.isModeChangeRequested());
  EXPECT_FALSE(rig.window.isFullscreenDesktop());
  EXPECT_EQ(rig.stores.setting("graphics", "fullscreen"), "0");
  g.endFrame();
}

TEST(D3DGraphics, RefusedFullScreenSwitchGoesOnInAWindow) {
  GraphicsRig rig(fullscreenConfig());
  // The refusal comes from the window and not from the device, and it must be in place before
  // start(), as the switch is made during construction.
  rig.window.refuseFullscreen(true);
  TestGraphics& g = rig.start();
  EXPECT_FALSE(g.isFullscreen());
  EXPECT_TRUE(g.presentParams().windowed);
  // The window is asked before the device is created, so no attempt with a full-screen back buffer
  // appears in the list.
  EXPECT_EQ(rig.deviceCalls("create "), std::vector<std::string>{"create 800x600 windowed D24S8"});
  EXPECT_EQ(rig.stores.setting("graphics", "fullscreen"), "0");
}

TEST(D3DGraphics, ResetThatFailsEvenInAWindowIsReported) {
  GraphicsRig rig;
  TestGraphics& g = rig.start();
  rig.frame();
  // The setting is unchanged, so this asks for a reset in the mode already in use. That leaves no
  // window to fall back to when it fails.
  g.requestModeChange(true);
  // Far more failures than attempts, so that no retry can succeed whatever their number.
  rig.device->failNext(RecordingDevice::Operation::Reset, Result::DriverInternalError, 100);
  rig.clock.clearRecord();
  try {
    g.beginFrame();
    FAIL() << "no exception";
  } catch (const Engine::cString<std::string>& e) {
    // The text has three lines: a fixed heading, the call and the name of the result. The same
    // string is kept as the last error message.
    EXPECT_EQ(e, "Direct3D function call failed\nReset(...)\nD3DERR_DRIVERINTERNALERROR");
    EXPECT_EQ(Engine::lastErrorMessage(), e);
  }
  // Two waits again mean three attempts. Already being in a window, the code gives up after them
  // instead of starting a second round.
  EXPECT_EQ(rig.clock.sleeps(), (std::vector<uint32_t>{100, 100}));
}

TEST(D3DGraphics, DeviceLostDuringAResetIsRecoveredByALaterFrame) {
  GraphicsRig rig;
  TestGraphics& g = rig.start();
  rig.frame();
  g.requestModeChange(true);
  rig.device->loseDevice();
  rig.device->clearCalls();
  g.beginFrame();   // the present finds the device lost
  EXPECT_FALSE(g.isInFrame());
  rig.device->allowReset();
  // One failure is enough. A lost device is not retried within the frame as other reset errors
  // are: the list at the end holds one failed reset and the successful one of the next frame.
  rig.device->failNext(RecordingDevice::Operation::Reset, Result::DeviceLost, 1);
  g.beginFrame();   // lost again during the reset
  EXPECT_FALSE(g.isInFrame());
  // The request must survive the interrupted reset, otherwise the mode change would be forgotten
  // once the device is back.
  EXPECT_TRUE(g.isModeChangeRequested());
  g.beginFrame();
  EXPECT_TRUE(g.isInFrame());
  EXPECT_FALSE(g.isModeChangeRequested());
  EXPECT_EQ(rig.deviceCalls("reset"),
            (std::vector<std::string>{"reset 800x600 windowed D24S8 -> D3DERR_DEVICELOST",
                                      "reset 800x600 windowed D24S8"}));
  g.endFrame();
}

TEST(D3DGraphics, FailedDeviceCreationThrowsTheDirect3DErrorText) {
  GraphicsRig rig;
  // The rig's start() is not used, because the failure has to be programmed into the device before
  // the constructor receives it.
  auto device = std::make_unique<RecordingDevice>();
  device->failNext(RecordingDevice::Operation::Create, Result::DriverInternalError);
  // The message outlives single objects, so a text left by another test could otherwise satisfy
  // the comparison below.
  Engine::lastErrorMessage().clear();
  try {
    TestGraphics graphics(rig.params, std::move(device), rig.clock);
    FAIL() << "no exception";
  } catch (const Engine::cString<std::string>& e) {
    EXPECT_EQ(e, "Direct3D function call failed\nCreateDevice(...)\nD3DERR_DRIVERINTERNALERROR");
    EXPECT_EQ(Engine::lastErrorMessage(), e);
  }
  // Nothing is left registered: a second attempt may succeed.
  EXPECT_EQ(Engine::cGraphics::getInstance(), nullptr);
  EXPECT_EQ(Engine::cGraphicsFactory::getInstance(), nullptr);
  // Starts with a fresh device, as the one above was destroyed together with the failed object.
  EXPECT_NO_THROW(rig.start());
}

TEST(D3DGraphics, DepthStencilFallsBackTo16BitsAnd1BitOrFails) {
  {
    GraphicsRig rig;
    // Too little for D24S8 but enough for D15S1, so creation has to go through its second choice.
    rig.hardware = {16, 1};
    TestGraphics& g = rig.start();
    EXPECT_EQ(rig.deviceCalls("create "), (std::vector<std::string>{"create 800x600 windowed D24S8 -> D3DERR_NOTAVAILABLE",
                                                                   "create 800x600 windowed D15S1"}));
    EXPECT_EQ(g.depthFormat(), DepthFormat::D15S1);
    rig.frame();
    rig.stores.set("graphics", "fullscreen", "1");
    g.requestModeChange(true);
    g.beginFrame();
    // The format found at creation is kept for later resets. D24S8 is not tried again, which would
    // fail on this hardware.
    EXPECT_EQ(rig.deviceCalls("reset"), std::vector<std::string>{"reset 1280x1024 fullscreen D15S1"});
    g.endFrame();
  }
  // Neither row offers stencil bits, so depth alone is not enough, however many bits it has. The
  // exception here carries its own text instead of a Direct3D result.
  for (host::gfx::DepthStencilBits bits : {host::gfx::DepthStencilBits{24, 0}, host::gfx::DepthStencilBits{16, 0}}) {
    SCOPED_TRACE(bits.depth);
    GraphicsRig rig;
    rig.hardware = bits;
    try {
      rig.start();
      FAIL() << "no exception";
    } catch (const std::string& e) {
      EXPECT_EQ(e, "Default video card dosn't support stensil buffer.");
    }
    EXPECT_EQ(Engine::cGraphics::getInstance(), nullptr);
  }
}

TEST(D3DGraphics, OverlayTextStandsAboveTheStatisticsAndIsClearedEachFrame) {
  struct Case {
    const char* name;
    bool fps, triangles, cursor, frameCore;
    // Text of the first frame. Its first four characters are the caller's own lines "A\nB\n"; what
    // follows are the statistics in a fixed order with an empty line at the end, and that line is
    // missing when there are none.
    std::wstring expected;
  };
  // The frame core runs without a timer here, so it measures no update rate;
  // its mouse is the cursor over the client area's top-left.
  const Case cases[] = {
      {"switches off", false, false, false, true, L"A\nB\n"},
      {"all switches", true, true, true, true, L"A\nB\nFPS: 0\nPPS: 0\nTPS: 0\nTriangles: 0\nX: 400\nY: 300\n\n"},
      {"no frame core", true, true, true, false, L"A\nB\nFPS: 0\nPPS: 0\nTPS: 0\nTriangles: 0\n\n"},
      {"cursor alone", false, false, true, true, L"A\nB\nX: 400\nY: 300\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::GraphicsConfig config;
    config.constants.push_back({"graphics", "show_fps", c.fps ? "1" : "0"});
    config.constants.push_back({"graphics", "show_triangles", c.triangles ? "1" : "0"});
    config.constants.push_back({"graphics", "show_cursor_pos", c.cursor ? "1" : "0"});
    GraphicsRig rig(config);
    TestGraphics& g = rig.start();
    // Declared after the rig, so it is destroyed before the window it was given. When it stays
    // empty the cursor lines are left out, although the switch is on.
    std::unique_ptr<Engine::cLogic> logic;
    if (c.frameCore) {
      logic = std::make_unique<Engine::cLogic>(&rig.window);
      const host::Rect client = rig.window.clientRectOnDesktop();
      // The cursor is set in desktop coordinates, so the client's origin is added. The overlay
      // then shows 400 and 300 wherever the window was placed. The frame core has to run a frame
      // afterwards to pick the position up.
      rig.window.setCursorPosition({client.x + 400, client.y + 300});
      logic->frame();
    }
    g.beginFrame();
    g.addOverlayText(L"A");
    g.addOverlayText(L"B");
    g.endFrame();
    // The second frame adds no lines of its own, so anything before the statistics would be left
    // over from the first.
    g.beginFrame();
    g.endFrame();
    ASSERT_EQ(g.overlays.size(), 2u);
    EXPECT_EQ(g.overlays[0], c.expected);
    // Removes the caller's four characters. With the switches off the string is exactly that long,
    // and substr(4) gives an empty string rather than throwing.
    EXPECT_EQ(g.overlays[1], c.expected.substr(4));
  }
}

TEST(D3DGraphics, StatisticsShowTheFrameCoresMeasuredUpdateRate) {
  test::GraphicsConfig config;
  config.constants.push_back({"graphics", "show_fps", "1"});
  GraphicsRig rig(config);
  TestGraphics& g = rig.start();
  // The timer exists before the frame core, which in this test has one to measure with.
  Engine::cTimer timer(rig.clock);
  Engine::cLogic logic(&rig.window);
  // Runs until a rate has been measured. The limit of 1000 turns a rate that never comes into a
  // failed assertion instead of an endless loop.
  for (int i = 0; i < 1000 && logic.getUpdateRate() == 0.0f; ++i) logic.frame();
  ASSERT_GT(logic.getUpdateRate(), 0.0f);
  // Leaves the overlay of the one frame drawn next, so that its text can be compared with the rate
  // read at the same moment.
  g.overlays.clear();
  rig.frame();
  ASSERT_EQ(g.overlays.size(), 1u);
  // The expected text is formatted through a wide stream from the float itself, so a fractional
  // rate is written out without rounding it by hand. The line breaks on both sides make the whole
  // line match.
  std::wostringstream pps;
  pps << L"\nPPS: " << logic.getUpdateRate() << L"\n";
  EXPECT_NE(g.overlays[0].find(pps.str()), std::wstring::npos) << Engine::toNarrow(g.overlays[0]);
}

TEST(D3DGraphics, RenderRateCountsFramesOverAFifthOfASecond) {
  test::GraphicsConfig config;
  config.constants.push_back({"graphics", "show_fps", "1"});
  GraphicsRig rig(config);
  Engine::cTimer timer(rig.clock);
  TestGraphics& g = rig.start();
  // 50 ms frames: the rate is taken once more than 0.2 s have passed.
  for (int i = 0; i < 5; ++i) {
    // The order matters: the clock moves, the timer takes the new time over, and then the frame
    // measures with it. After four steps 0.2 s have passed, which is not yet more than the limit,
    // so the rate is taken in the fifth frame: 4 / 0.25 = 16.
    rig.clock.advance(50);
    timer.tick();
    rig.frame();
  }
  EXPECT_FLOAT_EQ(g.renderRate(), 16.0f);   // 4 frames counted in 0.25 s
  // The eight characters are "FPS: 16" and its line break, so a longer number such as 160 would
  // not pass.
  EXPECT_EQ(g.overlays.back().substr(0, 8), L"FPS: 16\n");
}

TEST(D3DGraphics, LightConfigurationsComeFromTheConstants) {
  test::GraphicsConfig config;
  // The count decides how many numbered sections are read, here lights0 and lights1.
  config.constants.push_back({"lightConfig", "count", "2"});
  config.constants.push_back({"lights0", "count", "2"});
  config.constants.push_back({"lights0", "ambient", "0xFF204060"});
  config.constants.push_back({"lights0", "light_1_type", "3"});
  config.constants.push_back({"lights0", "light_1_diffuse", "0xFFFFFFFF"});
  // Deliberately not of unit length, so that the normalisation has something to do.
  config.constants.push_back({"lights0", "light_1_direction", "0 2 0"});
  config.constants.push_back({"lights0", "light_1_position", "1 2 3"});
  config.constants.push_back({"lights0", "light_1_range", "250.5"});
  config.constants.push_back({"lights0", "light_1_phi", "0.75"});
  config.constants.push_back({"lights1", "light_0_type", "1"});   // count 0: no light
  GraphicsRig rig(config);
  TestGraphics& g = rig.start();
  const auto& configs = g.lightConfigs();
  ASSERT_EQ(configs.size(), 2u);
  ASSERT_EQ(configs[0].lights.size(), 2u);
  // Colours are split into channels from 0 to 1: green is 0x40, which is 64 / 255 or about 0.251.
  EXPECT_NEAR(configs[0].ambient.g, 0x40 / 255.0f, 1e-6);
  // The section counts two lights but describes just light_1. Light 0 still takes its place in the
  // list with everything at zero, so the indices of later lights do not shift.
  const Engine::cD3DGraphics::Light& first = configs[0].lights[0];
  EXPECT_EQ(first.type, 0u);
  EXPECT_EQ(first.diffuse.a, 0.0f);
  EXPECT_EQ(first.range, 0.0f);
  const Engine::cD3DGraphics::Light& second = configs[0].lights[1];
  EXPECT_EQ(second.type, 3u);
  EXPECT_EQ(second.diffuse.r, 1.0f);
  EXPECT_EQ(second.position[2], 3.0f);
  EXPECT_FLOAT_EQ(second.range, 250.5f);
  EXPECT_FLOAT_EQ(second.phi, 0.75f);
  // y flips into the engine's frame, and the direction is normalised (approximately).
  EXPECT_EQ(second.direction[0], 0.0f);
  // "0 2 0" becomes (0, -2, 0) by the flip and (0, -1, 0) by the division through its length of 2.
  // The tolerance allows for the approximate normalisation.
  EXPECT_NEAR(second.direction[1], -1.0f, 0.01f);
  EXPECT_EQ(second.direction[2], 0.0f);
  EXPECT_TRUE(configs[1].lights.empty());
}

TEST(D3DGraphics, FastNormalizeComesCloseToUnitLength) {
  // The lengths reach from 0.001 to about 374, since an approximation may be good near 1 and poor
  // elsewhere.
  const float vectors[][3] = {{3, 0, 4}, {0, 0.001f, 0}, {100, -200, 300}, {1, 1, 1}};
  for (const auto& v : vectors) {
    float n[3] = {v[0], v[1], v[2]};
    TestGraphics::fastNormalize(n);
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    EXPECT_NEAR(length, 1.0f, 0.01f);
    // Length alone would accept a vector pointing elsewhere, so x is compared with the exactly
    // normalised one; for (3, 0, 4) that is 3 / 5 = 0.6.
    EXPECT_NEAR(n[0] * length, v[0] / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 0.01f);
  }
  // A zero vector has no direction and must come back as zero. A division by its length would give
  // NaN, which compares unequal to 0 and fails the check.
  float zero[3] = {0, 0, 0};
  TestGraphics::fastNormalize(zero);
  EXPECT_EQ(zero[0] + zero[1] + zero[2], 0.0f);
}

TEST(D3DGraphics, SettingsAreWrittenBackAtTeardown) {
  test::GraphicsConfig config;
  config.settings.push_back({"graphics", "width", "1024"});
  config.settings.push_back({"graphics", "height", "768"});
  GraphicsRig rig(config);
  TestGraphics& g = rig.start();
  g.setReserveSpriteCount(2048);
  EXPECT_EQ(g.getReserveSpriteCount(), 2048u);
  // An empty string means that the store has no such entry.
  EXPECT_EQ(rig.stores.setting("graphics", "reserve_sprite_count"), "");   // not before teardown
  // Deleting through the factory interface tears the whole object down.
  Engine::cGraphicsFactory* factory = rig.graphics.release();
  // release() gave up the rig's ownership, so this is the single delete. Afterwards g and the
  // rig's device pointer refer to destroyed objects, and the checks below go through the stores
  // and the static accessors.
  delete factory;
  EXPECT_EQ(Engine::cGraphics::getInstance(), nullptr);
  EXPECT_EQ(Engine::cGraphicsFactory::getInstance(), nullptr);
  EXPECT_EQ(rig.stores.setting("graphics", "width"), "1024");
  EXPECT_EQ(rig.stores.setting("graphics", "height"), "768");
  // Written although the configuration never contained it: the mode in use is stored, not just
  // values that were changed.
  EXPECT_EQ(rig.stores.setting("graphics", "fullscreen"), "0");
  EXPECT_EQ(rig.stores.setting("graphics", "reserve_sprite_count"), "2048");
}

TEST(D3DGraphics, BadSizesInTheSettingsKeepTheDefaults) {
  test::GraphicsConfig config;
  // Zero and a negative number are both refused, and the defaults of 800 and 600 take their
  // places.
  config.settings.push_back({"graphics", "width", "0"});
  config.settings.push_back({"graphics", "height", "-600"});
  GraphicsRig rig(config);
  TestGraphics& g = rig.start();
  EXPECT_EQ(g.getWidth(), 800);
  EXPECT_EQ(g.getHeight(), 600);
  EXPECT_EQ(g.presentParams().backBufferWidth, 800u);
}

TEST(D3DGraphics, IsTheOneGraphicsObjectAndFactory) {
  GraphicsRig rig;
  TestGraphics& g = rig.start();
  // The object has two bases that can lie at different addresses, so each accessor is compared
  // with a pointer converted to its own type.
  EXPECT_EQ(Engine::cGraphics::getInstance(), static_cast<Engine::cGraphics*>(&g));
  EXPECT_EQ(Engine::cGraphicsFactory::getInstance(), static_cast<Engine::cGraphicsFactory*>(&g));
  try {
    // The refused object must not unregister the first one while it is being unwound, which the
    // last check of this test confirms.
    TestGraphics second(rig.params, std::make_unique<RecordingDevice>(), rig.clock);
    FAIL() << "no exception";
  } catch (const std::string& e) {
    EXPECT_EQ(e, "Object already exist.");
  }
  EXPECT_EQ(Engine::cGraphics::getInstance(), static_cast<Engine::cGraphics*>(&g));
}

TEST(D3DGraphics, NoWindowIsAClearError) {
  GraphicsRig rig;
  rig.params.window = nullptr;
  EXPECT_THROW(rig.start(), std::string);
  // A window object that exists but was never created counts as no window. The second start() can
  // be tried because the first one left nothing registered.
  host::FakeWindow unopened;
  rig.params.window = &unopened;
  EXPECT_THROW(rig.start(), std::string);
}

TEST(D3DGraphics, WireframeSetsTheFillModeOnlyWhenItChanges) {
  GraphicsRig rig;
  TestGraphics& g = rig.start();
  rig.device->clearCalls();
  g.setWireframe(true);
  // The repeated call adds nothing to the device's list, so three calls give two entries. The
  // object remembers the mode and skips a state change that would alter nothing.
  g.setWireframe(true);
  g.setWireframe(false);
  EXPECT_EQ(rig.device->calls(),
            (std::vector<std::string>{"renderState FillMode 2", "renderState FillMode 3"}));
  EXPECT_FALSE(g.isReservedOption());
}

TEST(D3DGraphics, CaptureTakesTheDrawingSpaceWithoutTheBars) {
  struct Case {
    const char* name;
    bool fullscreen;
    host::Size desktop;
    // Position and size are in back buffer pixels. In full screen the picture therefore has the
    // size of the fitted area, such as 1440 x 1080, and not the 800 x 600 of the drawing space.
    const char* readBack;
    int width, height;
  };
  const Case cases[] = {
      {"window", false, {1280, 1024}, "readBack 0 0 800 600", 800, 600},
      {"full screen, bars left and right", true, {1920, 1080}, "readBack 240 0 1440 1080", 1440, 1080},
      {"full screen, bars above and below", true, {1280, 1024}, "readBack 0 32 1280 960", 1280, 960},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::GraphicsConfig config = c.fullscreen ? fullscreenConfig() : test::GraphicsConfig{};
    config.constants.push_back({"graphics", "back_color", "0xFF336699"});
    GraphicsRig rig(config);
    rig.window.setDesktop(c.desktop, {0, 0, c.desktop.width, c.desktop.height});
    rig.start();
    rig.frame();
    rig.device->clearCalls();
    // Between frames, as the screenshot key's handler runs: the back buffer
    // still holds the last frame, whose presentation waits for beginFrame.
    Engine::cGraphics::getInstance()->captureScreen(L"screenshot.jpg", 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(rig.deviceCalls("readBack"), std::vector<std::string>{c.readBack});
    // captureScreen was given a bare file name, and the file is expected in the file system's data
    // folder. Decoding it again checks the written picture and not just the read-back.
    const std::string path = Engine::toNarrow(Engine::getFileSystem()->getDataFolder()) + "screenshot.jpg";
    const test::DecodedJpeg jpeg = test::decodeJpeg(test::TempDir::read(path));
    ASSERT_TRUE(jpeg.ok) << jpeg.error;
    EXPECT_EQ(jpeg.width, c.width);
    EXPECT_EQ(jpeg.height, c.height);
    // The four corners are where a rectangle that is off by some pixels would take in a black bar.
    // JPEG is lossy, so the colours are compared with a tolerance.
    for (int y : {0, c.height - 1})
      for (int x : {0, c.width - 1})
        EXPECT_TRUE(test::closeColour(0x336699, jpeg.at(x, y), 12)) << x << "," << y << ": " << std::hex << jpeg.at(x, y);
  }
}

TEST(D3DGraphics, ParticleLibraryLivesAcrossResetsAndDrawsThroughTheGraphics) {
  GraphicsRig rig;
  TestGraphics& g = rig.start();
  host::fx::Library* library = g.getParticleLibrary();
  ASSERT_NE(library, nullptr);
  // The library's device is the adapter that leads back to the graphics object, which is how the
  // quads and texture calls reach the overrides above.
  ASSERT_NE(dynamic_cast<Engine::cParticleDevice*>(library->device()), nullptr);

  // The first of the two frames carries out the reset and the second runs on the renewed device.
  // The library must be the same object after both, because effects hold on to it.
  g.requestModeChange(true);
  rig.frame();
  rig.frame();
  EXPECT_EQ(g.getParticleLibrary(), library);

  // Set before the effect is prepared, since preparing it is what loads the texture.
  g.nextTexture = 7;
  test::MemoryFileIO file(
      "<effect version=\"1\"><emitter name=\"spark\" texture=\"fx:spark\" burst=\"4\" life=\"10\"/></effect>");
  host::fx::EffectFile* effect = library->loadFile(file);
  effect->prepare();
  host::fx::Instance* instance = effect->createInstance("spark");
  ASSERT_NE(instance, nullptr);
  instance->emit(10, 10, 0, 0, 0.1f, true);
  instance->advance(0.1f, 0.1f);
  instance->render();
  // The emitter's burst is 4, and each particle is drawn as one quad.
  EXPECT_EQ(g.quadsDrawn, 4u);
  // Released while the library still exists; the teardown below destroys it.
  instance->release();

  // Teardown: the library gives its textures back through the adapter, which
  // is still there, then both are gone.
  g.hooks.clear();
  g.destroyParticleLibrary();
  EXPECT_EQ(g.hooks, std::vector<std::string>{"releaseTexture 7"});
  EXPECT_EQ(g.getParticleLibrary(), nullptr);
}

// The graphics object with its real batch draw, keeping the overlay's text
// and the particle kit's quads.
class DrawingGraphics : public Engine::cD3DGraphics {
public:
  using cD3DGraphics::cD3DGraphics;
  // Text of each drawn frame, kept before the base class draws it.
  std::vector<std::wstring> overlays;
  // Quads of the last draw call in back buffer pixels.
  std::vector<host::fx::Quad> quads;

protected:
  void drawOverlayText(const std::wstring& text, const host::Rect& rect) override {
    overlays.push_back(text);
    cD3DGraphics::drawOverlayText(text, rect);
  }
  void drawParticleQuads(host::fx::TextureHandle texture, host::fx::Blend blend, const host::fx::Quad* q,
                         size_t count) override {
    // Replaces the previous content instead of adding to it, and copies the quads, so the test can
    // read them after the frame has ended.
    quads.assign(q, q + count);
    cD3DGraphics::drawParticleQuads(texture, blend, q, count);
  }
};

TEST(D3DGraphics, FullScreenFramePlacesParticleEffectsAgainAfterADeviceReset) {
  test::GraphicsConfig config = fullscreenConfig();
  config.constants.push_back({"graphics", "show_triangles", "1"});
  GraphicsRig rig(config);   // 1280 x 1024: scale 1.6, bars of 32 above and below
  // Built directly, because start() would make the other class. The rig's own graphics and device
  // pointers stay null here, so its helpers frame() and deviceCalls() can't be used in this test.
  DrawingGraphics g(rig.params, std::make_unique<RecordingDevice>(), rig.clock);
  test::MemoryFileIO file("<effect version=\"1\"><emitter name=\"dot\" burst=\"1\" life=\"100\"/></effect>");
  host::fx::EffectFile* effect = g.getParticleLibrary()->loadFile(file);
  effect->prepare();
  Engine::cParticleRecord record;
  record.x = 100;
  record.y = 50;
  record.effect = effect->createInstance("dot");
  record.effect->emit(100, 50, 0, 0, 0.01f, true);
  Engine::cSprite sprite;
  // Makes a square of 10 x 10 units. Corners 1 and 3 are the right-hand ones, 2 and 3 the lower
  // ones, and the rest stays at zero.
  sprite.corner[1].x = sprite.corner[3].x = 10;
  sprite.corner[2].y = sprite.corner[3].y = 10;
  // Clearing first keeps quads of an earlier frame from passing the check. The assertion leaves
  // just this lambda when it fails, not the whole test.
  auto frame = [&] {
    g.quads.clear();
    g.beginFrame();
    g.drawSprite(sprite, nullptr, 0);
    g.drawParticles(&record);
    g.endFrame();
    ASSERT_EQ(g.quads.size(), 1u);
  };

  frame();
  // The 16-pixel dot at the control's place mapped onto the fit area.
  EXPECT_NEAR((g.quads[0].x[0] + g.quads[0].x[2]) / 2, 160.0f, 1e-3f);
  // The place (100, 50) becomes 100 * 1.6 = 160 and 50 * 1.6 + 32 = 112; the bar's height is added
  // after scaling.
  EXPECT_NEAR((g.quads[0].y[0] + g.quads[0].y[2]) / 2, 112.0f, 1e-3f);
  // The dot is scaled like its place: 16 * 1.6 = 25.6 pixels.
  EXPECT_NEAR(g.quads[0].x[1] - g.quads[0].x[0], 25.6f, 1e-3f);
  // The sprite's two triangles are counted; the effect's quads are not.
  ASSERT_FALSE(g.overlays.empty());
  EXPECT_EQ(g.overlays.back(), L"Triangles: 2\n\n");

  // A scale the control set without marking the record waits for the reset
  // that makes the device objects again.
  record.scale = 2.0f;
  frame();
  // The width is still the old one: drawing the record again does not by itself take over the new
  // scale.
  EXPECT_NEAR(g.quads[0].x[1] - g.quads[0].x[0], 25.6f, 1e-3f);
  g.requestModeChange(true);
  frame();
  // Now both factors apply: 16 * 2 * 1.6 = 51.2. The centre does not move, so the dot grows around
  // its place.
  EXPECT_NEAR(g.quads[0].x[1] - g.quads[0].x[0], 51.2f, 1e-3f);
  EXPECT_NEAR((g.quads[0].x[0] + g.quads[0].x[2]) / 2, 160.0f, 1e-3f);
  EXPECT_EQ(g.overlays.back(), L"Triangles: 2\n\n");
  record.effect->release();
}

TEST(D3DGraphics, EffectWithAMissingTextureIsRefusedByTheKit) {
  GraphicsRig rig;
  // nextTexture is left at 0, so the load requested by the emitter yields no texture.
  TestGraphics& g = rig.start();
  test::MemoryFileIO file("<effect version=\"1\"><emitter name=\"spark\" texture=\"none\"/></effect>");
  host::fx::EffectFile* effect = g.getParticleLibrary()->loadFile(file);
  // The failure appears in prepare() and not in loadFile(), which parses the effect without its
  // textures.
  EXPECT_THROW(effect->prepare(), std::exception);
}

// The real OpenGL device in an SDL window (Xvfb in tools/test.sh).

// The back buffer's pixel (x, y) as 0xRRGGBB from a bottom-up BGR read-back of
// the w x h rectangle at the origin.
// Counts the pixels of the read-back w x h bitmap that differ from what expected(x, y) says.
template <class Expected>
int wrongPixels(const std::vector<uint8_t>& bitmap, int w, int h, Expected expected) {
  // The comparison yields 0 or 1 and is summed, so a wrong picture gives one failure with a count
  // instead of up to 480000 messages for an 800 x 600 window.
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) wrong += test::rgbAt(bitmap, w, h, x, y) != expected(x, y);
  return wrong;
}

TEST(D3DGraphics, GlWindowIsClearedToTheBackColour) {
  // Comes before the rig, whose real window can't be opened without a display.
  QM_REQUIRE_DISPLAY();
  test::GraphicsConfig config;
  config.constants.push_back({"graphics", "back_color", "0xFF336699"});
  test::GlRig rig(config);
  ASSERT_TRUE(rig.window.exists()) << rig.window.errorText();
  // Declared after the rig, so the graphics object and its OpenGL device are gone before the
  // window is.
  TestGraphics g(rig.params, std::make_unique<host::gfx::GlDevice>(), rig.clock);
  ASSERT_FALSE(g.isFullscreen());
  EXPECT_TRUE(rig.window.isVisible());
  g.beginFrame();
  g.endFrame();
  std::vector<uint8_t> bitmap;
  // Read between endFrame and the next beginFrame, while the finished picture is still in the back
  // buffer; after a present its content is not defined.
  ASSERT_EQ(g.device().readBack(0, 0, 800, 600, bitmap), Result::Ok);
  EXPECT_EQ(wrongPixels(bitmap, 800, 600, [](int, int) { return 0x336699u; }), 0);
  g.beginFrame();   // presents
  EXPECT_TRUE(g.isInFrame());
  g.endFrame();
}

TEST(D3DGraphics, GlFullScreenHasBlackBarsAroundThe4x3Area) {
  QM_REQUIRE_DISPLAY();
  test::GraphicsConfig config = fullscreenConfig();
  config.constants.push_back({"graphics", "back_color", "0xFF336699"});
  test::GlRig rig(config);
  ASSERT_TRUE(rig.window.exists()) << rig.window.errorText();
  TestGraphics g(rig.params, std::make_unique<host::gfx::GlDevice>(), rig.clock);
  ASSERT_TRUE(g.isFullscreen());
  const host::Size desktop = rig.window.desktopMode();
  // On Xvfb's 1280 x 1024 screen the 4:3 area is rows 32 to 991.
  const int left = int(std::ceil(g.offsetX()));
  const int top = int(std::ceil(g.offsetY()));
  const int right = int(std::ceil(g.offsetX() + g.fitWidth()));
  const int bottom = int(std::ceil(g.offsetY() + g.fitHeight()));
  // On a 4:3 desktop the comparison below would pass without having seen a bar, so the test
  // insists on at least one margin.
  EXPECT_TRUE(left > 0 || top > 0) << "the desktop is 4:3; no bars to see";
  std::vector<uint8_t> bitmap;
  // Checks the complete desktop-sized picture against the rectangle computed above. It is used
  // again after the trip through a window, where the same borders have to come back.
  auto expectBars = [&] {
    ASSERT_EQ(g.device().readBack(0, 0, desktop.width, desktop.height, bitmap), Result::Ok);
    EXPECT_EQ(wrongPixels(bitmap, desktop.width, desktop.height,
                          [&](int x, int y) {
                            const bool inside = x >= left && x < right && y >= top && y < bottom;
                            return inside ? 0x336699u : 0x000000u;
                          }),
              0);
  };
  g.beginFrame();
  g.endFrame();
  expectBars();

  // Back to a window: the next frame is the window's size and has no bars.
  rig.stores.set("graphics", "fullscreen", "0");
  g.requestModeChange(true);
  g.beginFrame();
  g.endFrame();
  EXPECT_FALSE(g.isFullscreen());
  EXPECT_FALSE(rig.window.isFullscreenDesktop());
  // 800 x 600 is now the whole back buffer, so a bar left over from full screen would be counted
  // as wrong pixels.
  ASSERT_EQ(g.device().readBack(0, 0, 800, 600, bitmap), Result::Ok);
  EXPECT_EQ(wrongPixels(bitmap, 800, 600, [](int, int) { return 0x336699u; }), 0);

  // And full screen again through a reset.
  rig.stores.set("graphics", "fullscreen", "1");
  g.requestModeChange(true);
  g.beginFrame();
  g.endFrame();
  EXPECT_TRUE(g.isFullscreen());
  expectBars();
}

// A switch asked for just before the quit, which destroys the window in the
// same frame: the frame drawn after it has no window to switch, and a reset on
// a window that is gone would end the quit in the fatal box.
TEST(D3DGraphics, GlSwitchPendingAtTheQuitIsDroppedWithTheWindow) {
  QM_REQUIRE_DISPLAY();
  // Covers both directions, since leaving and entering full screen are different requests to the
  // window.
  for (const bool fullscreen : {false, true}) {
    SCOPED_TRACE(fullscreen ? "from full screen" : "from the window");
    test::GlRig rig(fullscreen ? fullscreenConfig() : test::GraphicsConfig{});
    ASSERT_TRUE(rig.window.exists()) << rig.window.errorText();
    TestGraphics g(rig.params, std::make_unique<host::gfx::GlDevice>(), rig.clock);
    g.beginFrame();
    g.endFrame();
    rig.stores.set("graphics", "fullscreen", fullscreen ? "0" : "1");
    g.requestModeChange(true);
    // The order is the point of the test: the request is pending when the window goes, and the
    // next beginFrame finds both.
    rig.window.destroy();
    EXPECT_NO_THROW({
      g.beginFrame();
      g.endFrame();
    }) << Engine::lastErrorMessage();
    // The mode is still the one from before the request, which shows that the switch was not half
    // carried out.
    EXPECT_EQ(g.isFullscreen(), fullscreen);
  }
}

// The graphics object as it draws, with its device readable.
class ReadableGraphics : public Engine::cD3DGraphics {
public:
  using cD3DGraphics::cD3DGraphics;
  using cD3DGraphics::device;
};

// A lit quad of 0x12 vertices from (x0, y0) to (x1, y1) at z 0 facing the
// screen, shown only by its emissive colour (0xRRGGBB).
boost::shared_ptr<Engine::cMesh> glowingQuad(float x0, float y0, float x1, float y1) {
  test::MeshData data;
  data.format = 0x12;
  data.vertexCount = 4;
  // Order of the corners: top left, top right, bottom left, bottom right. The normals point along
  // negative z.
  data.vertices = test::vertexNormal(x0, y0, 0, 0, 0, -1) + test::vertexNormal(x1, y0, 0, 0, 0, -1) +
                  test::vertexNormal(x0, y1, 0, 0, 0, -1) + test::vertexNormal(x1, y1, 0, 0, 0, -1);
  // The two triangles share the diagonal between corners 1 and 2 and have the same winding, so
  // back-face culling treats them alike.
  data.indices = {0, 1, 2, 2, 1, 3};
  // The quad goes through the mesh file format and its loader instead of being filled in by hand,
  // so the test draws what a loaded mesh would give. The bytes have to live until the loader
  // returns.
  const std::string bytes = test::meshFile(data);
  return Engine::loadMeshBytes("quad.mesh", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

Engine::cMeshRecord glowingRecord(boost::shared_ptr<Engine::cMesh> mesh, float depth, uint32_t rgb) {
  Engine::cMeshRecord record;
  record.mesh = std::move(mesh);
  // The geometry stays at z 0 and the depth comes from the world matrix alone, so the same quad
  // can be placed at any dialog depth.
  record.world = Engine::cMatrix::translation(0, 0, depth);
  record.lighting = true;
  // Black diffuse, ambient and specular remove what lights could add, and the emissive term gives
  // the colour exactly. That term needs lighting to be switched on.
  const host::gfx::ColorValue black{0, 0, 0, 1};
  record.material.diffuse = record.material.ambient = record.material.specular = black;
  // Takes the bytes out of 0xRRGGBB from the top: for 0xFF0000 red is 255 / 255 = 1 and the other
  // two are 0.
  record.material.emissive = host::gfx::ColorValue{float(rgb >> 16 & 0xFF) / 255.0f, float(rgb >> 8 & 0xFF) / 255.0f,
                                                   float(rgb & 0xFF) / 255.0f, 1};
  return record;
}

TEST(D3DGraphics, GlMeshesShowAtTheDepthsOfStackedDialogs) {
  QM_REQUIRE_DISPLAY();
  test::GraphicsConfig config;
  // One configuration without lights and with black ambient, so that index 0 passed to drawMesh is
  // valid and adds no light of its own.
  config.constants.push_back({"lightConfig", "count", "1"});
  config.constants.push_back({"lights0", "count", "0"});
  config.constants.push_back({"lights0", "ambient", "0xFF000000"});
  test::GlRig rig(config);
  ASSERT_TRUE(rig.window.exists()) << rig.window.errorText();
  ReadableGraphics g(rig.params, std::make_unique<host::gfx::GlDevice>(), rig.clock);
  // The dialog depths 10000 + 1000 per state and the controls' depths inside them.
  for (float depth : {0.0f, -7990.0f, 11002.0f, 15002.0f, 40000.0f, -20000.0f}) {
    SCOPED_TRACE(depth);
    // The lower mesh drawn last must stay below where the upper one covers it.
    Engine::cMeshRecord upper = glowingRecord(glowingQuad(100, 100, 300, 300), depth + 1.0f, 0xFF0000);
    // The quads overlap for x from 200 to 300. A difference of one unit has to decide there, even
    // at a depth of 40000, and the greater depth value is the nearer one.
    Engine::cMeshRecord lower = glowingRecord(glowingQuad(200, 100, 400, 300), depth, 0x00FF00);
    // One graphics object serves the whole list of depths, so the depths written by one round must
    // be cleared before the next.
    g.beginFrame();
    g.drawMesh(&upper, 0);
    g.drawMesh(&lower, 0);
    g.endFrame();
    std::vector<uint8_t> bitmap;
    ASSERT_EQ(g.device().readBack(0, 0, 800, 600, bitmap), Result::Ok);
    // The four points lie in the red quad alone, in the overlap, in the green quad alone and
    // beside both. Red in the overlap shows that depth beats drawing order, and green at 350 shows
    // that the lower quad was drawn at all.
    EXPECT_EQ(test::rgbAt(bitmap, 800, 600, 150, 200), 0xFF0000u);
    EXPECT_EQ(test::rgbAt(bitmap, 800, 600, 250, 200), 0xFF0000u);
    EXPECT_EQ(test::rgbAt(bitmap, 800, 600, 350, 200), 0x00FF00u);
    EXPECT_EQ(test::rgbAt(bitmap, 800, 600, 500, 200), 0x000000u);
  }
}

} // namespace
