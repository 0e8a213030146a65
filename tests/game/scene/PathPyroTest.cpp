// Particle effects on a path, run by the frame core: the timing of a segment,
// the wait at the end, the sixteen-point cap, a single point, and the mended
// defaults of a layout without speed or delay.
#include "game/scene/PathPyro.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/FileSystem.h"
#include "support/UiInputRig.h"
#include "support/game/GameConfigRig.h"

namespace {

class PathPyroTest : public testing::Test {
protected:
  // Every frame lasts a quarter of a second, a value that floats hold exactly, so positions can be
  // compared without tolerance.
  void SetUp() override {
    ui.timer->step = 0.25f;
    Engine::writeTextFile("Effects/fire.ptfx", L"<effect version=\"1\"/>");
  }

  // Each call rewrites the same layout file, which the constructor then reads. Path points count
  // relative to the first one, which is laid on start: with start at 10, 10, the points 0, 0 and
  // 100, 0 run from 10, 10 to 110, 10.
  cPathPyro* make(const std::wstring& attributes, const std::wstring& points,
                  const Engine::cVector2& start = Engine::cVector2(10.0f, 10.0f)) {
    Engine::writeTextFile("Effects/Path.xml", L"<Pyro Visible=\"1\" Enable=\"1\" pyro_file=\"Effects/fire.ptfx\" " + attributes + L"><PtList>" +
                                                  points + L"</PtList></Pyro>");
    return new cPathPyro(nullptr, start, "Effects/Path.xml");
  }
  static std::wstring point(float x, float y) {
    return L"<P position=\"" + std::to_wstring(x) + L" " + std::to_wstring(y) + L"\"/>";
  }

  test::GameConfigRig data;
  test::UiInputRig ui;
};

} // namespace

TEST_F(PathPyroTest, TravelsAtItsSpeedThenWaitsItsDelayAndGoes) {
  cPathPyro* pyro = make(L"Speed=\"50\" Delay=\"0.5\"", point(0, 0) + point(100, 0));
  EXPECT_EQ(pyro->getPosition(), Engine::cVector2(10.0f, 10.0f));
  EXPECT_EQ(pyro->getVelocity(), Engine::cVector2(50.0f, 0.0f));
  // Seven frames are 1.75 seconds, so at speed 50 the effect has moved 87.5 and stands at 97.5,
  // still on the first segment.
  ui.frame(7);
  EXPECT_EQ(pyro->getPosition(), Engine::cVector2(97.5f, 10.0f));
  EXPECT_EQ(pyro->getCurrentPoint(), 0);
  ui.frame();  // 2 seconds
  EXPECT_EQ(pyro->getPosition(), Engine::cVector2(110.0f, 10.0f));
  EXPECT_EQ(pyro->getCurrentPoint(), 1);
  // The wait begins on arrival: this frame takes 0.25 off the delay of 0.5, and the next one uses
  // up the rest and the effect goes.
  ui.frame();
  ASSERT_TRUE(Engine::cView::isLive(pyro));
  EXPECT_FLOAT_EQ(pyro->getDelay(), 0.25f);
  ui.frame();
  EXPECT_FALSE(Engine::cView::isLive(pyro));
}

// At speed 4 a frame covers 1, from 10 to 11; at speed 40 it covers 10, the whole first segment.
// Without a speed the effect is at the path's end as soon as it is made, before any frame.
TEST_F(PathPyroTest, PathShapesAndMissingValues) {
  std::wstring twenty;
  for (int i = 0; i < 20; ++i) twenty += point(static_cast<float>(i), 0);
  const struct {
    const char* name;
    std::wstring attributes, points;
    int count;
    Engine::cVector2 start;  // where it stands when made
    bool liveAfterOne;
    Engine::cVector2 afterOne;  // after one frame
  } cases[] = {
      {"twenty points use sixteen", L"Speed=\"4\"", twenty, 16, {10, 10}, true, {11, 10}},
      {"one point stays at the start", L"Speed=\"4\"", point(30, 30), 1, {10, 10}, false, {}},
      {"no speed passes the path at once", L"", point(0, 0) + point(20, 0) + point(20, 40), 3, {30, 50}, false, {}},
      {"a zero-length segment is passed at once", L"Speed=\"40\" Delay=\"5\"",
       point(0, 0) + point(10, 0) + point(10, 0) + point(20, 0), 4, {10, 10}, true, {20, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cPathPyro* pyro = make(c.attributes, c.points);
    EXPECT_EQ(pyro->getPointCount(), c.count);
    EXPECT_EQ(pyro->getPosition(), c.start);
    ui.frame();
    ASSERT_EQ(Engine::cView::isLive(pyro), c.liveAfterOne);
    // The effect has been freed in this case, so its position must not be read.
    if (!c.liveAfterOne) continue;
    EXPECT_EQ(pyro->getPosition(), c.afterOne);
    Engine::cView::deleteLater(pyro);
  }
  cPathPyro* bare = make(L"", point(0, 0));
  EXPECT_EQ(bare->getDelay(), 0.0f);
  Engine::cView::deleteLater(bare);
}
