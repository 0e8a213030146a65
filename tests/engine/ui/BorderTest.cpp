// The nine-slice border: fitting around its children, the nine destination and
// source pieces, tiled edges cut at the far side, pieces whose source has no
// width or height stretched rather than tiled, mirroring, colour, turning.
#include "engine/ui/Border.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/Picture.h"
#include "support/FakeFrameSource.h"
#include "support/SpriteQuads.h"

namespace {

using Engine::cBorder;
using Engine::cSprite;
using Engine::cVector2;

using Box = test::SpriteBox;
using test::expectBox;
using test::expectUv;

// Takes corner 0 as left and top and corner 3 as right and bottom, without sorting them. For a
// piece turned by half a circle, left is therefore greater than right.
Box boxOf(const cSprite& s) { return {s.corner[0].x, s.corner[0].y, s.corner[3].x, s.corner[3].y}; }

class Border : public ::testing::Test {
protected:
  // At 64 x 64, a slice of 16 points is a quarter of the texture.
  Border() { frames.addImage("frame.png", 64, 64); }
  void TearDown() override { Engine::cView::processDeferredDeletes(); }

  // A border with two children covering (100, 50)-(300, 150): 200 x 100 points.
  cBorder& make(const std::string& attributes) {
    // Positions are centres: this child covers (100, 50)-(180, 130) and the next one (200,
    // 50)-(300, 150), which together give the rectangle named above. The test never deletes them
    // itself.
    auto* left = new Engine::cPicture(&border);
    left->setPosition(cVector2(140, 90));
    left->setSize(cVector2(80, 80));
    auto* right = new Engine::cPicture(&border);
    right->setPosition(cVector2(250, 100));
    right->setSize(cVector2(100, 100));
    // Loaded after the children are in place, so that there is something to fit around.
    border.loadXML(test::layout("<B Visible=\"1\" " + attributes + "/>"));
    return border;
  }

  test::FakeFrameSource frames;
  cBorder border;
};

TEST_F(Border, FitsAroundChildrenWithoutMovingThem) {
  make("Picture=\"frame.png\" sliceTopLeft=\"16,16\"");
  EXPECT_FLOAT_EQ(border.getPosition().x, 200.0f);
  EXPECT_FLOAT_EQ(border.getPosition().y, 100.0f);
  EXPECT_FLOAT_EQ(border.getSize().x, 200.0f);
  EXPECT_FLOAT_EQ(border.getSize().y, 100.0f);
  bool sawLeft = false;
  for (Engine::cView* child : border.getChildren())
    if (static_cast<Engine::cPicture*>(child)->getPosition().x == 140.0f) sawLeft = true;
  // The child still has the position it was given, so the border took its place without shifting
  // its contents.
  EXPECT_TRUE(sawLeft);
  EXPECT_FLOAT_EQ(border.getTextureSize().x, 64.0f) << "the texture's own size wins";
  EXPECT_FLOAT_EQ(border.getSliceBottomRight().x, 16.0f) << "both corners cut alike";

  cBorder lonely;
  // With no children the fit collapses to nothing, and the position and size in the layout do not
  // survive it.
  lonely.loadXML(test::layout("<B textureSize=\"10,20\" position=\"30,40\" size=\"5,5\"/>"));
  EXPECT_FLOAT_EQ(lonely.getPosition().x, 0.0f);
  EXPECT_FLOAT_EQ(lonely.getSize().y, 0.0f);
  EXPECT_FLOAT_EQ(lonely.getTextureSize().y, 20.0f) << "without a texture the attribute stands";
}

TEST_F(Border, StretchesNinePiecesAroundOutset) {
  // The outset of 8 widens the children's rectangle on every side, for example left 100 - 8 = 92
  // and right 300 + 8 = 308.
  make("Picture=\"frame.png\" sliceTopLeft=\"16,16\" outset=\"8,8\"");
  const std::vector<cSprite>& records = border.getMultiSprites();
  // The order of the records is fixed and the tables below rely on it: top-left, top-right, top,
  // bottom-left, left, bottom-right, right, bottom, middle.
  ASSERT_EQ(records.size(), 9u);
  // Outer rectangle (92, 42)-(308, 158): 216 x 116.
  const Box places[9] = {
      {92, 42, 108, 58},    {292, 42, 308, 58},   {108, 42, 292, 58},
      {92, 142, 108, 158},  {92, 58, 108, 142},   {292, 142, 308, 158},
      {292, 58, 308, 142},  {108, 142, 292, 158}, {108, 58, 292, 142},
  };
  // The slice lines in texture coordinates: 16 / 64 and (64 - 16) / 64.
  const float q = 0.25f, t = 0.75f;
  const Box sources[9] = {
      {0, 0, q, q}, {t, 0, 1, q}, {q, 0, t, q}, {0, t, q, 1}, {0, q, q, t},
      {t, t, 1, 1}, {t, q, 1, t}, {q, t, t, 1}, {q, q, t, t},
  };
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE("piece " + std::to_string(i));
    expectBox(records[i], places[i]);
    expectUv(records[i], sources[i]);
  }
}

TEST_F(Border, TiledTopEdgeCutsTheLastTile) {
  make("Picture=\"frame.png\" sliceTopLeft=\"16,16\" outset=\"8,8\" tileTop=\"1\"");
  const std::vector<cSprite>& records = border.getMultiSprites();
  // 184 / 32 = 5.75, so five whole tiles and a cut one replace the single top piece.
  ASSERT_EQ(records.size(), 14u) << "8 pieces and 6 tiles";
  // The top edge: 184 x 16 points from a 32 x 16 source, from x = 108.
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("tile " + std::to_string(i));
    // The tiles start at index 2, the top edge's place in the order, and push the later pieces
    // back by five.
    const cSprite& tile = records[2 + i];
    const float left = 108.0f + 32.0f * i;
    // The last tile runs from 268 to 292, only 24 points. Its source is cut by the same amount,
    // ending at 16 + 24 = 40, so the picture is not squeezed.
    const float right = i < 5 ? left + 32.0f : 292.0f;
    expectBox(tile, {left, 42, right, 58});
    expectUv(tile, {16.0f / 64, 0, (i < 5 ? 48.0f : 40.0f) / 64, 0.25f});
  }
  SCOPED_TRACE("the bottom-left corner follows the tiles");
  expectBox(records[8], {92, 142, 108, 158});
}

TEST_F(Border, TiledMiddleCutsRightAndBottom) {
  // Middle 184 x 84 from a 32 x 32 source: 6 columns x 3 rows, the last row 20 high.
  make("Picture=\"frame.png\" sliceTopLeft=\"16,16\" outset=\"8,8\" tileMiddle=\"1\"");
  const std::vector<cSprite>& records = border.getMultiSprites();
  ASSERT_EQ(records.size(), 8u + 18u);
  // The middle comes last in the order, so the final record is its bottom-right tile. It starts at
  // x = 108 + 5 * 32 = 268 and y = 58 + 2 * 32 = 122, and is cut to 24 x 20 points.
  const cSprite& last = records.back();
  expectBox(last, {268, 122, 292, 142});
  expectUv(last, {16.0f / 64, 16.0f / 64, 40.0f / 64, 36.0f / 64});
}

// A tiled piece whose source is no wider or no taller than 0 used to loop
// without end; it is stretched instead.
TEST_F(Border, TiledPieceWithEmptySourceIsStretched) {
  struct Case {
    const char* name;
    std::string slice;
  };
  // The source left between the slices is 64 - 2 * slice: 0 for 32, -16 for 40. In the last case
  // it is 32 wide but 0 high.
  const Case cases[] = {
      {"slices meet: edges and middle 0 wide and high", "32,32"},
      {"slices overlap: negative source", "40,40"},
      {"only the height is 0", "16,32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cBorder b;
    auto* child = new Engine::cPicture(&b);
    child->setSize(cVector2(100, 100));
    b.loadXML(test::layout("<B Picture=\"frame.png\" sliceTopLeft=\"" + c.slice +
                           "\" tileTop=\"1\" tileLeft=\"1\" tileRight=\"1\" tileBottom=\"1\" tileMiddle=\"1\"/>"));
    const std::vector<cSprite>& records = b.getMultiSprites();
    // An upper bound rather than an exact count, since edges with a usable source may still tile.
    // With 16,32 the top and bottom edges span 68 points and need at most 3 tiles each.
    EXPECT_LE(records.size(), 9u + 8u);
    for (const cSprite& s : records) {
      // Dividing by an empty source would show up here as infinity or NaN.
      EXPECT_TRUE(std::isfinite(s.uStart) && std::isfinite(s.uEnd) && std::isfinite(s.vStart) &&
                  std::isfinite(s.vEnd));
    }
  }
}

TEST_F(Border, MirroringColourAndTurning) {
  make("Picture=\"frame.png\" sliceTopLeft=\"16,16\" InverceX=\"1\" color=\"80FF0000\"");
  const std::vector<cSprite>& records = border.getMultiSprites();
  ASSERT_EQ(records.size(), 9u);
  // Mirroring swaps the start and end of u, while v stays as it was.
  expectUv(records[0], {0.25f, 0, 0, 0.25f});
  // The colour text puts alpha first: 80 is 128 of 255, followed by full red.
  EXPECT_EQ(records[0].corner[0].color, Engine::cControl::packColor(1, 0, 0, 128.0f / 255.0f));

  border.setAngle(180);
  const std::vector<cSprite>& turned = border.getMultiSprites();
  // Half a turn about the border's centre (200, 100): the top-left corner
  // piece lands at the bottom-right.
  const Box b = boxOf(turned[0]);
  // Each point p goes to 2 * centre - p: corner 0 from (100, 50) to (300, 150), corner 3 from
  // (116, 66) to (284, 134). The tolerance absorbs rounding in the rotation.
  EXPECT_NEAR(b.left, 300.0f, 0.01f);
  EXPECT_NEAR(b.top, 150.0f, 0.01f);
  EXPECT_NEAR(b.right, 284.0f, 0.01f);
  EXPECT_NEAR(b.bottom, 134.0f, 0.01f);
}

} // namespace
