// Glyph quads: the texture rectangle on an unturned quad centred on the
// position, one corner colour whose alpha is the tree root's fade alpha times
// the quad's own alpha, and setters that mark the quad dirty only on a change.
#include "engine/ui/Caret.h"

#include <gtest/gtest.h>

#include "host/FakeClock.h"
#include "support/StepTimer.h"

namespace {

using Engine::cCaret;
using Engine::cTextureRect;
using test::StepTimer;

TEST(Caret, NewQuadShowsWholeTextureInOpaqueWhiteAroundPosition) {
  cCaret caret;
  caret.setPosition(10, 20);
  caret.setSize(Engine::cVector2(4, 6));
  caret.setAngle(45);  // a glyph quad is never turned
  const Engine::cSprite& s = *caret.getSprite();
  const float expected[4][2] = {{8, 17}, {12, 17}, {8, 23}, {12, 23}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(s.corner[i].x, expected[i][0]);
    EXPECT_FLOAT_EQ(s.corner[i].y, expected[i][1]);
    EXPECT_EQ(s.corner[i].color, 0xFFFFFFFFu);
  }
  EXPECT_FLOAT_EQ(s.uStart, 0);
  EXPECT_FLOAT_EQ(s.vStart, 0);
  EXPECT_FLOAT_EQ(s.uEnd, 1);
  EXPECT_FLOAT_EQ(s.vEnd, 1);
  EXPECT_EQ(caret.getKind(), Engine::cView::KIND_PICTURE);
}

TEST(Caret, SettersMarkDirtyOnlyOnChange) {
  struct Case {
    const char* name;
    cTextureRect rect;
    uint32_t color;
    bool dirty;
  };
  const Case cases[] = {
      {"same values", {0.25f, 0.5f, 0.75f, 1.0f}, 0x80102030u, false},
      {"left differs", {0.3f, 0.5f, 0.75f, 1.0f}, 0x80102030u, true},
      {"bottom differs", {0.25f, 0.5f, 0.75f, 0.9f}, 0x80102030u, true},
      {"colour differs", {0.25f, 0.5f, 0.75f, 1.0f}, 0x80102031u, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cCaret caret;
    caret.setTextureRect({0.25f, 0.5f, 0.75f, 1.0f});
    caret.setQuadColor(0x80102030u);
    caret.getSprite();
    ASSERT_FALSE(caret.isDirty());
    caret.setTextureRect(c.rect);
    caret.setQuadColor(c.color);
    EXPECT_EQ(caret.isDirty(), c.dirty);
    EXPECT_EQ(caret.getTextureRect(), c.rect);
    EXPECT_EQ(caret.getQuadColor(), c.color);
    const Engine::cSprite& s = *caret.getSprite();
    EXPECT_FLOAT_EQ(s.uStart, c.rect.left);
    EXPECT_FLOAT_EQ(s.vStart, c.rect.top);
    EXPECT_FLOAT_EQ(s.uEnd, c.rect.right);
    EXPECT_FLOAT_EQ(s.vEnd, c.rect.bottom);
  }
}

TEST(Caret, AlphaIsRootFadeTimesOwnAlphaNotTheChain) {
  host::FakeClock clock{1000};
  StepTimer timer(clock, 0.5f);
  Engine::cView screen;
  screen.hide();
  screen.setTranparencySpeed(1.0f);
  screen.fadeIn();
  screen.fadeStep();  // half way in
  ASSERT_FLOAT_EQ(screen.getViewAlpha(), 0.5f);
  auto* text = new Engine::cControl(&screen);
  text->setAlpha(0.25f);  // a middle control's alpha does not reach the quad
  auto* glyph = new cCaret(text);
  glyph->setQuadColor(0x12345678u);
  glyph->setAlpha(0.5f);
  // 0.5 x 0.5 = 0.25 of 255, rounded: 64; the colour's own alpha is replaced.
  EXPECT_EQ(glyph->getSprite()->corner[0].color, 0x40345678u);
  EXPECT_EQ(glyph->getSprite()->corner[3].color, 0x40345678u);
}

TEST(Caret, QuadWithoutParentUsesItsOwnViewAlpha) {
  cCaret caret;
  caret.setQuadColor(0x00ABCDEFu);
  EXPECT_EQ(caret.getSprite()->corner[1].color, 0xFFABCDEFu) << "a new control draws at fade alpha 1";
  caret.hide();  // view alpha 0
  EXPECT_EQ(caret.getSprite()->corner[1].color, 0x00ABCDEFu);
}

TEST(Caret, ZeroSizeIsDegenerateQuadAtPosition) {
  cCaret caret;
  caret.setPosition(5, 7);
  caret.setSize(Engine::cVector2(0, 0));
  const Engine::cSprite& s = *caret.getSprite();
  for (const auto& corner : s.corner) {
    EXPECT_FLOAT_EQ(corner.x, 5);
    EXPECT_FLOAT_EQ(corner.y, 7);
  }
}

} // namespace
