// Pictures and float progress bars: a picture's clock runs by itself while it
// plays and is active; a bar cuts its quad and its texture by the same fraction
// from each side, clamps its value, carries its lid on the moving edge, and
// keeps a mirrored cut inside its frame.
#include "engine/ui/ProgressFloat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/platform/Logic.h"
#include "host/FakeClock.h"
#include "support/FakeFrameSource.h"
#include "support/SpriteQuads.h"
#include "support/StepTimer.h"

namespace {

using Engine::cProgressFloat;
using Engine::cSprite;
using test::StepTimer;

struct Quad {
  float left, top, right, bottom;  // corners of the unturned quad
  float uStart, vStart, uEnd, vEnd;
};

void expectQuad(const cSprite& s, const Quad& q) {
  test::expectBox(s, {q.left, q.top, q.right, q.bottom});
  test::expectUv(s, {q.uStart, q.vStart, q.uEnd, q.vEnd});
}

TEST(Picture, ClockRunsWhilePlayingAndActive) {
  host::FakeClock clock{1000};
  StepTimer timer(clock, 0.25f);
  struct Case {
    const char* name;
    bool play;
    float expected;
  };
  const Case cases[] = {{"playing", true, 0.5f}, {"not playing", false, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::cPicture picture;
    Engine::cControl control;
    for (Engine::cControl* each : {static_cast<Engine::cControl*>(&picture), &control}) {
      each->setAnimLength(10.0f);
      each->setPlayAnimation(c.play);
      each->enable();
      each->show();
    }
    EXPECT_EQ(picture.getKind(), Engine::cView::KIND_PICTURE);
    EXPECT_EQ(Engine::getUpdateSet().count(&picture), 1u);
    picture.update();
    picture.update();
    control.update();
    EXPECT_FLOAT_EQ(picture.getAnimTime(), c.expected);
    EXPECT_FLOAT_EQ(control.getAnimTime(), 0.0f) << "a plain control does not run its clock";
  }
}

TEST(Picture, PlayingPictureStepsThroughSheetFrames) {
  host::FakeClock clock{1000};
  StepTimer timer(clock, 0.25f);
  timer.step = 0.375f;
  test::FakeFrameSource frames;
  frames.addImage("sheet.png", 64, 16);
  Engine::cPicture picture;
  picture.loadXML(test::layout(
      "<p Visible='1' Enable='1' Picture='sheet.png' size='10 10' anim_columns='4' anim_rows='1' "
      "frames_count='4' anim_length='1' PlayAnimation='1'/>"));
  std::vector<unsigned> shown;
  for (int i = 0; i < 6; ++i) {
    picture.update();  // the frame loop would do this while the picture is active
    picture.getSprite();
    shown.push_back(picture.getCurrentFrame());
  }
  EXPECT_EQ(shown, (std::vector<unsigned>{1, 3, 0, 2, 3, 1}));
}

TEST(ProgressFloat, CutsQuadAndTextureFromEachSide) {
  // A bar 200 x 100 at (400, 300) filled to a quarter: the moving edge has
  // travelled three quarters of the way to the anchored one.
  struct Case {
    const char* name;
    unsigned side;
    Quad quad;
    float lidX, lidY;
  };
  const Case cases[] = {
      {"left edge moves", cProgressFloat::SIDE_LEFT, {450, 250, 500, 350, 0.75f, 0, 1, 1}, 450, 300},
      {"right edge moves", cProgressFloat::SIDE_RIGHT, {300, 250, 350, 350, 0, 0, 0.25f, 1}, 350, 300},
      {"top edge moves", cProgressFloat::SIDE_TOP, {300, 325, 500, 350, 0, 0.75f, 1, 1}, 400, 325},
      {"bottom edge moves", cProgressFloat::SIDE_BOTTOM, {300, 250, 500, 275, 0, 0, 1, 0.25f}, 400, 275},
      // The lid stays where the load's empty left-side bar put it.
      {"unknown side shows the whole bar", 4, {300, 250, 500, 350, 0, 0, 1, 1}, 500, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cProgressFloat bar;
    bar.loadXML(test::layout("<bar position='400 300' size='200 100'><Lid position='10 20'/></bar>"));
    ASSERT_NE(bar.getLid(), nullptr);
    EXPECT_EQ(bar.getLid()->getParent(), &bar);
    bar.setSide(c.side);
    bar.setValue(25.0f);
    expectQuad(*bar.getSprite(), c.quad);
    EXPECT_FLOAT_EQ(bar.getLid()->getPosition().x, c.lidX);
    EXPECT_FLOAT_EQ(bar.getLid()->getPosition().y, c.lidY);
  }
}

TEST(ProgressFloat, ClampsValueIntoRange) {
  struct Case {
    const char* name;
    float maxValue;
    float value;
    float stored;
    float right;  // x of the moving right edge of a bar from 300 to 500
  };
  const Case cases[] = {
      {"half", 100, 50, 50, 400},
      {"above the maximum is full", 100, 150, 100, 500},
      {"below zero is empty", 100, -5, 0, 300},
      {"maximum 0 is empty", 0, 10, 0, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cProgressFloat bar;
    bar.setPosition(400, 300);
    bar.setSize(Engine::cVector2(200, 100));
    bar.setSide(cProgressFloat::SIDE_RIGHT);
    bar.setMaxValue(c.maxValue);
    bar.setValue(c.value);
    EXPECT_FLOAT_EQ(bar.getValue(), c.stored);
    const cSprite& s = *bar.getSprite();
    EXPECT_FLOAT_EQ(s.corner[0].x, 300);
    EXPECT_FLOAT_EQ(s.corner[1].x, c.right);
    EXPECT_FLOAT_EQ(s.corner[3].x, c.right);
    EXPECT_FALSE(std::isnan(s.uEnd));
  }
}

TEST(ProgressFloat, SideDefaultsDifferBetweenCodeAndLayout) {
  cProgressFloat made;
  EXPECT_EQ(made.getSide(), cProgressFloat::SIDE_TOP);
  EXPECT_FLOAT_EQ(made.getMaxValue(), 100.0f);
  EXPECT_FLOAT_EQ(made.getValue(), 0.0f);

  cProgressFloat loaded;
  loaded.loadXML(test::layout("<bar size='100 10' ProgressMaxValue='50' ProgressCurrentValue='10'/>"));
  EXPECT_EQ(loaded.getSide(), cProgressFloat::SIDE_LEFT);
  EXPECT_EQ(loaded.getLid(), nullptr);
  EXPECT_FLOAT_EQ(loaded.getMaxValue(), 50.0f);
  EXPECT_FLOAT_EQ(loaded.getValue(), 10.0f);
  EXPECT_FALSE(loaded.isDirty()) << "loading redraws at once";
  // A fifth shown, anchored at the right edge.
  EXPECT_FLOAT_EQ(loaded.getSprite()->corner[0].x, 30.0f);
  EXPECT_FLOAT_EQ(loaded.getSprite()->corner[1].x, 50.0f);

  cProgressFloat sided;
  sided.loadXML(test::layout("<bar size='100 10' Side='3'/>"));
  EXPECT_EQ(sided.getSide(), cProgressFloat::SIDE_BOTTOM);
}

TEST(ProgressFloat, SideChangeShowsAtTheNextRedraw) {
  cProgressFloat bar;
  bar.setSize(Engine::cVector2(100, 100));
  bar.setSide(cProgressFloat::SIDE_RIGHT);
  bar.setValue(50);
  bar.setSide(cProgressFloat::SIDE_LEFT);
  EXPECT_FLOAT_EQ(bar.getSprite()->corner[1].x, 0.0f) << "still cut from the right";
  bar.setAngle(0.5f);  // any change that marks the bar dirty
  bar.setAngle(0.0f);
  EXPECT_FLOAT_EQ(bar.getSprite()->corner[0].x, 0.0f);
  EXPECT_FLOAT_EQ(bar.getSprite()->corner[1].x, 50.0f);
}

TEST(ProgressFloat, TurnedBarCarriesLidOnItsMovingEdge) {
  cProgressFloat bar;
  bar.loadXML(test::layout("<bar position='400 300' size='200 100' angle='90' Side='1'><Lid/></bar>"));
  bar.setValue(50);
  // Turned by 90 degrees the cut quad's right edge, from (0, -50) to (0, 50),
  // runs from (350, 300) to (450, 300): its middle is the centre. The left
  // edge's top corner (-100, -50) goes to (400 - 50, 300 + 100).
  const cSprite& s = *bar.getSprite();
  EXPECT_NEAR(s.corner[0].x, 350.0f, 1e-3);
  EXPECT_NEAR(s.corner[0].y, 400.0f, 1e-3);
  EXPECT_NEAR(bar.getLid()->getPosition().x, 400.0f, 1e-3);
  EXPECT_NEAR(bar.getLid()->getPosition().y, 300.0f, 1e-3);
}

TEST(ProgressFloat, SecondLoadMakesASecondLidAndTheNewOneRides) {
  cProgressFloat bar;
  bar.loadXML(test::layout("<bar size='100 10' Side='1'><Lid/></bar>"));
  Engine::cPicture* first = bar.getLid();
  ASSERT_NE(first, nullptr);
  const float firstX = first->getPosition().x;
  bar.loadXML(test::layout("<bar size='100 10' Side='1' ProgressCurrentValue='50'><Lid/></bar>"));
  Engine::cPicture* second = bar.getLid();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  // Both are the bar's children (deleted with it); only the new one moves.
  EXPECT_EQ(bar.getChildren().size(), 2u);
  bar.setValue(100);
  EXPECT_FLOAT_EQ(second->getPosition().x, 50.0f);
  EXPECT_FLOAT_EQ(first->getPosition().x, firstX);
  // A load without a lid keeps the one there is.
  bar.loadXML(test::layout("<bar size='100 10' Side='1'/>"));
  EXPECT_EQ(bar.getLid(), second);
}

TEST(ProgressFloat, AtlasFrameDividesByLastPixelAndIgnoresTrims) {
  test::FakeFrameSource frames;
  Engine::cFrameGeometry g;
  g.fromAtlas = true;
  g.textureWidth = 101;
  g.textureHeight = 51;
  g.left = 10;
  g.top = 5;
  g.right = 60;
  g.bottom = 45;
  g.sourceWidth = 60;
  g.sourceHeight = 50;
  g.trimLeft = 4;
  frames.add("bar.png", g);
  cProgressFloat bar;
  bar.loadXML(test::layout("<bar Picture='bar.png' size='100 40' Side='1' ProgressCurrentValue='100'/>"));
  expectQuad(*bar.getSprite(), {-50, -20, 50, 20, 0.1f, 0.1f, 0.6f, 0.9f});
  bar.setValue(50);
  expectQuad(*bar.getSprite(), {-50, -20, 0, 20, 0.1f, 0.1f, 0.35f, 0.9f});
}

TEST(ProgressFloat, MirroredCutStaysInsideItsCell) {
  // A sheet of two columns showing frame 1 (u 0.5..1); mirrored, the stored
  // rectangle runs from 1 down to 0.5, and a cut must move toward 0.5.
  struct Case {
    const char* name;
    unsigned side;
    float uStart, uEnd;
  };
  const Case cases[] = {
      {"left edge moves", cProgressFloat::SIDE_LEFT, 0.625f, 0.5f},
      {"right edge moves", cProgressFloat::SIDE_RIGHT, 1.0f, 0.875f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cProgressFloat bar;
    bar.setSize(Engine::cVector2(100, 10));
    bar.setAnimLayout(2, 1);
    bar.setFramesCount(2);
    bar.setAnimTime(0.75f);
    bar.setInverceX(true);
    bar.setSide(c.side);
    bar.setValue(25);
    const cSprite& s = *bar.getSprite();
    EXPECT_FLOAT_EQ(s.uStart, c.uStart);
    EXPECT_FLOAT_EQ(s.uEnd, c.uEnd);
    EXPECT_GE(std::min(s.uStart, s.uEnd), 0.5f);
    EXPECT_LE(std::max(s.uStart, s.uEnd), 1.0f);
  }
}

TEST(ProgressFloat, ColourCarriesFadeAlphaWithoutFrameWeight) {
  Engine::cView screen;
  screen.show();
  auto* bar = new cProgressFloat(&screen);
  bar->setColor(Engine::cColor{1.0f, 0.0f, 0.0f, 0.5f});
  bar->setValue(100);
  EXPECT_EQ(bar->getSprite()->corner[0].color, 0x80FF0000u);
  screen.hide();  // alpha 0 on the root
  bar->refresh();
  EXPECT_EQ(bar->getSprite()->corner[3].color, 0x00FF0000u);
}

TEST(ProgressFloat, CopyHasItsOwnLidlessTree) {
  cProgressFloat bar;
  bar.loadXML(test::layout("<bar size='100 10' Side='1' ProgressCurrentValue='40'><Lid/></bar>"));
  cProgressFloat copy(bar);
  EXPECT_EQ(copy.getLid(), nullptr);
  EXPECT_EQ(copy.getSide(), cProgressFloat::SIDE_RIGHT);
  EXPECT_FLOAT_EQ(copy.getValue(), 40.0f);
  copy.setValue(100);  // must not move the original's lid
  EXPECT_FLOAT_EQ(bar.getLid()->getPosition().x, -10.0f);
}

} // namespace
