// Flying "+N" texts, run by the frame core: the rise and fade and the end of
// the flight, the icon picked by index, the scattered start, and the mended
// flight times (absent: one second; zero: gone at the first update).
#include "game/scene/FlyingIconText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/FileSystem.h"
#include "engine/core/Random.h"
#include "engine/ui/Text.h"
#include "support/UiInputRig.h"
#include "support/game/GameConfigRig.h"

namespace {

// Checks the flying text by its position, alpha and lifetime after a counted number of frames.
// Each test has make() write a fresh layout and build the text from it, then steps the rig's
// frames and asks cView::isLive whether the flight is over. Texts that never fly to their end are
// handed to deleteLater by the test itself.
class FlyingIconTextTest : public testing::Test {
protected:
  // A quarter second is exact in binary, so four steps sum to exactly 1 and positions can be
  // compared with EXPECT_EQ.
  void SetUp() override { ui.timer->step = 0.25f; }
  // The generator's state outlives the test, so the seed set for scattering is put back.
  void TearDown() override { Engine::seedRandom(1); }

  // The layout must be written before the constructor reads it. Its offset of 5 0 moves the start
  // from (100, 100) to (105, 100), and the three icon sizes differ so that a test can tell which
  // index was picked.
  cFlyingIconText* make(const std::wstring& attributes, int icon = 1, bool scatter = false) {
    Engine::writeTextFile("Effects/FlyingIconText.xml",
                          L"<Fly Visible=\"1\" Enable=\"1\" offset=\"5 0\" " + attributes +
                              L"><Text Visible=\"1\"/><Icons><I size=\"10 10\"/><I size=\"20 20\"/>"
                              L"<I size=\"30 30\"/></Icons></Fly>");
    return new cFlyingIconText(nullptr, Engine::cVector2(100.0f, 100.0f), L"+30", icon, scatter,
                               "Effects/FlyingIconText.xml");
  }

  test::GameConfigRig data;
  test::UiInputRig ui;
};

} // namespace

TEST_F(FlyingIconTextTest, RisesWhileFadingAndGoesAfterItsFlight) {
  cFlyingIconText* text = make(L"fly_up_dir=\"0 -40\" fly_up_time=\"1\"");
  EXPECT_EQ(text->getPosition(), Engine::cVector2(105.0f, 100.0f));
  EXPECT_EQ(text->getText()->getText(), L"+30");
  EXPECT_EQ(text->getIcon()->getSize(), Engine::cVector2(20.0f, 20.0f));
  EXPECT_TRUE(text->getVisibleFlag());
  ui.frame(3);
  ASSERT_TRUE(Engine::cView::isLive(text));
  EXPECT_EQ(text->getPosition(), Engine::cVector2(105.0f, 70.0f)) << "40 less the last frame's step";
  EXPECT_FLOAT_EQ(text->getAlpha(), 0.25f);
  EXPECT_FLOAT_EQ(text->getText()->getAlpha(), 0.25f);
  EXPECT_FLOAT_EQ(text->getIcon()->getAlpha(), 0.25f);
  ui.frame();
  EXPECT_FALSE(Engine::cView::isLive(text));
}

TEST_F(FlyingIconTextTest, ScatteredStartsStayWithinTheRadius) {
  Engine::seedRandom(3);
  bool moved = false;
  for (int i = 0; i < 20; ++i) {
    cFlyingIconText* text = make(L"random_radius=\"10\"", 0, true);
    const Engine::cVector2 at = text->getPosition() - Engine::cVector2(105.0f, 100.0f);
    // The bound is per axis, so a corner such as (10, 10) would pass too.
    EXPECT_LE(std::fabs(at.x), 10.0f);
    EXPECT_LE(std::fabs(at.y), 10.0f);
    // One draw may land on the start, so a single moved text out of twenty is enough.
    moved = moved || at.x != 0.0f || at.y != 0.0f;
    Engine::cView::deleteLater(text);
  }
  EXPECT_TRUE(moved);
  cFlyingIconText* exact = make(L"random_radius=\"10\"", 0, false);
  EXPECT_EQ(exact->getPosition(), Engine::cVector2(105.0f, 100.0f));
  Engine::cView::deleteLater(exact);
}

TEST_F(FlyingIconTextTest, FlightTimeAbsentIsOneSecondAndZeroEndsAtOnce) {
  const struct {
    const wchar_t* attributes;
    // The frame after these ends the flight: 0.5 s survives one frame at 0.25 s and goes at the
    // second.
    int framesLive;  // frames of 0.25 s it survives
  } cases[] = {{L"", 3}, {L"fly_up_time=\"0\"", 0}, {L"fly_up_time=\"-1\"", 0}, {L"fly_up_time=\"0.5\"", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.attributes)));
    // Index 7 is past the three icons and must leave an empty icon, not fail.
    cFlyingIconText* text = make(c.attributes, 7);
    EXPECT_TRUE(text->getIcon()->getFrames().empty()) << "no such icon";
    ui.frame(c.framesLive);
    ASSERT_TRUE(Engine::cView::isLive(text));
    EXPECT_EQ(text->getPosition().x, 105.0f);
    ui.frame();
    EXPECT_FALSE(Engine::cView::isLive(text));
  }
}
