// The control base: draw-set membership and order, moving and re-depthing a
// subtree (through plain views too), hit tests, loading from a layout, the
// animation clock, and the sprite and mesh records it hands to the renderer.
#include "engine/ui/Control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "engine/core/String.h"
#include "engine/platform/Animation.h"
#include "engine/platform/Logic.h"
#include "engine/platform/MeshFile.h"
#include "engine/ui/MeshRecord.h"
#include "host/FakeClock.h"
#include "support/AssetWriter.h"
#include "support/FakeFrameSource.h"
#include "support/StepTimer.h"

namespace {

using Engine::cColor;
using Engine::cControl;
using Engine::cSprite;
using Engine::cVector2;
using Engine::cView;

// Copies the set out in its own iteration order, so one vector comparison checks both who is in it
// and in which order they are drawn.
std::vector<cView*> drawOrder() {
  return std::vector<cView*>(Engine::getDrawSet().begin(), Engine::getDrawSet().end());
}

// Corner 0 is the one at minus x and minus y from the centre of an unturned sprite, and corner 3
// lies diagonally opposite. The tolerance leaves room for the rounding that sine and cosine bring
// to turned corners.
void expectCorner(const cSprite& sprite, int i, float x, float y) {
  SCOPED_TRACE("corner " + std::to_string(i));
  EXPECT_NEAR(sprite.corner[i].x, x, 1e-3f);
  EXPECT_NEAR(sprite.corner[i].y, y, 1e-3f);
}

// The start may be greater than the end: a mirrored sprite is described by swapped texture
// coordinates, so these values must not be sorted before comparing.
void expectUv(const cSprite& sprite, float uL, float vT, float uR, float vB) {
  EXPECT_FLOAT_EQ(sprite.uStart, uL);
  EXPECT_FLOAT_EQ(sprite.vStart, vT);
  EXPECT_FLOAT_EQ(sprite.uEnd, uR);
  EXPECT_FLOAT_EQ(sprite.vEnd, vB);
}

// A control that counts onAnimationEnd.
class ClockControl : public cControl {
public:
  using cControl::cControl;
  // Counts the calls instead of setting a flag, so a test can tell one end from several and from
  // none.
  void onAnimationEnd() override { ++ends; }
  int ends = 0;
};

TEST(Control, DrawSetOrdersByDepthThenConstruction) {
  // The first control made lies above the second in memory: equal depths
  // follow the order of making, not the addresses.
  alignas(cControl) unsigned char storage[2][sizeof(cControl)];
  // Placement new fixes the addresses: the control made first gets the higher one. Were ties
  // broken by pointer, second would come out ahead of first and the comparison below would fail.
  auto* first = new (storage[1]) cControl;
  auto* second = new (storage[0]) cControl;
  cControl c;
  first->show();
  second->show();
  // Depth -1 puts c ahead of the two controls left at the default depth, although it is made and
  // shown last. Lower depths come first in the set and so lie underneath.
  c.setDeep(-1.0f);
  c.show();
  EXPECT_EQ(drawOrder(), (std::vector<cView*>{&c, first, second}));
  // A greater depth goes on top, also for a shown control re-sorted by setDeep.
  first->setDeep(2.0f);
  EXPECT_EQ(drawOrder(), (std::vector<cView*>{&c, second, first}));
  // A hidden control changes depth without joining; showing puts it in its place.
  c.hide();
  // The control is outside the set here, so the new depth must only be remembered. It takes effect
  // in the order at the next show().
  c.setDeep(5.0f);
  EXPECT_EQ(drawOrder(), (std::vector<cView*>{second, first}));
  c.show();
  EXPECT_EQ(drawOrder(), (std::vector<cView*>{second, first, &c}));
  // Objects made by placement new need an explicit destructor call, because nothing else runs it
  // and delete would try to free stack memory. Both calls must come before storage goes out of
  // scope, or the global draw set could keep pointers into a dead stack frame.
  second->~cControl();
  first->~cControl();
}

TEST(Control, ControlQueuedForDeletionIsDroppedByTheNextDrawWalk) {
  auto* doomed = new cControl;
  doomed->show();
  // Queuing does not destroy anything yet. The object stays alive until processDeferredDeletes(),
  // which is why it can still be re-depthed below.
  cView::deleteLater(doomed);
  // Re-depthing it while it waits must keep the set ordered.
  doomed->setDeep(3.0f);
  cControl other;
  other.setDeep(1.0f);
  other.show();
  std::vector<cView*> drawn;
  // The walk must pass over the queued control without handing it to the callback. The check on
  // drawOrder() then shows that the walk also removed it from the set itself.
  Engine::drawViews([&](cView* v) { drawn.push_back(v); });
  EXPECT_EQ(drawn, std::vector<cView*>{&other});
  EXPECT_EQ(drawOrder(), std::vector<cView*>{&other});
  // Performs the queued deletion. Without it doomed would leak and stay in the queue for whichever
  // test runs next.
  cView::processDeferredDeletes();
}

TEST(Control, MovingAndReDepthingReachControlsUnderPlainViews) {
  cControl root;
  auto* child = new cControl(&root);
  auto* panel = new cView(&root);  // a plain view between controls
  auto* underPanel = new cControl(panel);
  auto* grandchild = new cControl(child);
  child->setPosition(10.0f, 0.0f);
  // Positions are absolute, not offsets from the parent: the grandchild is placed at (20, 5) even
  // though its parent is already at (10, 0). Moving a control later shifts its whole subtree by
  // the same difference.
  grandchild->setPosition(20.0f, 5.0f);
  underPanel->setPosition(-3.0f, 4.0f);
  grandchild->setDeep(0.5f);
  underPanel->setDeep(0.25f);

  // Records the order in which the controls report their move. The plain panel cannot appear here,
  // but the control beneath it must.
  std::vector<cControl*> moved;
  for (cControl* c : {&root, child, underPanel, grandchild})
    c->movedSignal.connect([&](cControl* m) { moved.push_back(m); });
  // The root goes from (0, 0) to (100, 200), so each descendant shifts by that difference: the
  // grandchild from (20, 5) to (120, 205), and underPanel from (-3, 4) to (97, 204).
  root.setPosition(100.0f, 200.0f);
  EXPECT_EQ(root.getPosition(), cVector2(100.0f, 200.0f));
  EXPECT_EQ(child->getPosition(), cVector2(110.0f, 200.0f));
  EXPECT_EQ(grandchild->getPosition(), cVector2(120.0f, 205.0f));
  EXPECT_EQ(underPanel->getPosition(), cVector2(97.0f, 204.0f));
  // One signal per control, with no repeats for a grandchild reached through several levels. This
  // has to be an ASSERT, since back() on an empty vector is undefined.
  ASSERT_EQ(moved.size(), 4u);
  EXPECT_EQ(moved.back(), &root);  // descendants first
  // Checks the order between two nested levels as well: a handler on the child may rely on the
  // grandchild having moved already.
  EXPECT_LT(std::find(moved.begin(), moved.end(), grandchild), std::find(moved.begin(), moved.end(), child));

  // Depth follows the same rule as position: the change is added to the subtree, not copied into
  // it. The root rises by 10, so 0.5 becomes 10.5 and 0.25 becomes 10.25, and the spacing between
  // the layers is kept.
  root.setDeep(10.0f);
  EXPECT_EQ(child->getDeep(), 10.0f);
  EXPECT_EQ(grandchild->getDeep(), 10.5f);
  EXPECT_EQ(underPanel->getDeep(), 10.25f);
}

// The position is the centre of the rectangle, so a size of 40 by 20 at (100, 100) covers x from
// 80 to 120 and y from 90 to 110, with the borders counted as inside.
TEST(Control, HitTestCoversTheTurnedRectangleWithItsEdges) {
  cControl control;
  control.setPosition(100.0f, 100.0f);
  control.setSize(cVector2(40.0f, 20.0f));
  struct Case {
    const char* name;
    float angle;
    cVector2 point;
    bool hit;
  };
  // At 90 degrees the half extents trade places, to 10 in x and 20 in y. A point 18 to the side
  // then misses, and one 18 below hits. The turned points keep 2 units away from the border, so
  // rounding in the rotation cannot tip the result.
  const Case cases[] = {
      {"centre", 0.0f, {100.0f, 100.0f}, true},
      {"right edge", 0.0f, {120.0f, 100.0f}, true},
      {"bottom edge", 0.0f, {100.0f, 110.0f}, true},
      {"past the right edge", 0.0f, {120.5f, 100.0f}, false},
      {"turned: wide point misses", 90.0f, {118.0f, 100.0f}, false},
      {"turned: tall point hits", 90.0f, {100.0f, 118.0f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control.setAngle(c.angle);
    EXPECT_EQ(control.hitTest(c.point), c.hit);
  }
}

TEST(Control, LoadingAppliesTheLayoutInOrder) {
  // Has to exist before a layout naming a picture is loaded, because the picture's size of 64 by
  // 32 is looked up through it.
  test::FakeFrameSource frames;
  frames.addImage("logo.png", 64, 32);
  struct Case {
    const char* name;
    std::string xml;
    cVector2 position;
    cVector2 size;
    uint32_t renderType;
    float alpha;
    float red;
    float deep;
  };
  // Three rules are worth tracing. A size of exactly 1 by 1 counts as not given, so the picture's
  // own size replaces it. The colour is written as alpha, red, green, blue in hex, and a separate
  // alpha attribute overrides its first pair. A tile with both sides above zero adds 0x200 to the
  // render type, so 0x800 becomes 0xA00, while a tile with one side at zero adds nothing.
  const Case cases[] = {
      {"defaults", "<c/>", {0, 0}, {1, 1}, 0, 1.0f, 1.0f, 0.0f},
      {"picture sizes itself", "<c Picture='logo.png'/>", {0, 0}, {64, 32}, 0, 1.0f, 1.0f, 0.0f},
      {"explicit 1 by 1 also", "<c Picture='logo.png' size='1 1'/>", {0, 0}, {64, 32}, 0, 1.0f, 1.0f, 0.0f},
      {"other size kept", "<c Picture='logo.png' size='10 12'/>", {0, 0}, {10, 12}, 0, 1.0f, 1.0f, 0.0f},
      {"alpha wins over colour", "<c color='80FF0000' alpha='0.25'/>", {0, 0}, {1, 1}, 0, 0.25f, 1.0f, 0.0f},
      {"tile sets the wrap bit", "<c tile='32 32' RenderType='0x800'/>", {0, 0}, {1, 1}, 0xA00, 1.0f, 1.0f, 0.0f},
      {"tile 0 by 32 sets none", "<c tile='0 32'/>", {0, 0}, {1, 1}, 0, 1.0f, 1.0f, 0.0f},
      {"relpos without parent ignored", "<c position='5 6' relpos='1 1' deep='2'/>", {5, 6}, {1, 1}, 0, 1.0f, 1.0f, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cControl control;
    // Starts from a depth that no row expects. Loading must replace it even when the layout has no
    // deep attribute, so the rows without one end at 0 rather than 7.
    control.setDeep(7.0f);
    control.loadXML(test::layout(c.xml));
    EXPECT_EQ(control.getPosition(), c.position);
    EXPECT_EQ(control.getSize(), c.size);
    EXPECT_EQ(control.getRenderType(), c.renderType);
    EXPECT_FLOAT_EQ(control.getAlpha(), c.alpha);
    EXPECT_FLOAT_EQ(control.getColor().r, c.red);
    EXPECT_EQ(control.getDeep(), c.deep);
    // A freshly loaded control must rebuild its sprite before it is drawn, whichever attributes
    // were present, even for the layout without attributes.
    EXPECT_TRUE(control.isDirty());
  }
}

// When both attributes are given, relpos decides. Under a control at (100, 50), the offset (10,
// -5) gives (110, 45), and the position of (1, 1) leaves no trace.
TEST(Control, RelativePositionCountsFromAControlParentOrFromTheOrigin) {
  cControl parentControl;
  parentControl.setPosition(100.0f, 50.0f);
  auto* underControl = new cControl(&parentControl);
  underControl->loadXML(test::layout("<c position='1 1' relpos='10 -5'/>"));
  EXPECT_EQ(underControl->getPosition(), cVector2(110.0f, 45.0f));

  cView panel;
  auto* underPanel = new cControl(&panel);
  underPanel->loadXML(test::layout("<c position='1 1' relpos='10 -5'/>"));
  // A plain view has no position to count from, so the offset is taken from the origin. This
  // differs from a control without a parent, where relpos is ignored and position stays in force.
  EXPECT_EQ(underPanel->getPosition(), cVector2(10.0f, -5.0f));

  auto* emptyRelpos = new cControl(&panel);
  emptyRelpos->loadXML(test::layout("<c position='1 1' relpos=''/>"));
  EXPECT_EQ(emptyRelpos->getPosition(), cVector2(1.0f, 1.0f));
}

TEST(Control, SettersMarkDirtyOnlyOnChange) {
  cControl control;
  // Fetching the sprite rebuilds it and clears the dirty flag. Without this call the control would
  // still be dirty from its construction, and the checks below could not show anything.
  control.getSprite();
  EXPECT_FALSE(control.isDirty());
  // Angle 0 and opaque white are the values a new control already has, so neither call may cost a
  // rebuild.
  control.setAngle(0.0f);
  control.setColor(cColor(1, 1, 1, 1));
  EXPECT_FALSE(control.isDirty());
  // The render type stands apart from the geometry: setting it leaves the built sprite valid, so
  // it does not mark the control dirty.
  control.setRenderType(0x20);
  EXPECT_FALSE(control.isDirty());
  control.setAngle(45.0f);
  EXPECT_TRUE(control.isDirty());
}

// Assignment and copy construction treat colour differently. Assignment takes only the alpha, so
// the target stays red and becomes a quarter opaque, whereas the copy constructor, tested further
// down, takes all four channels.
TEST(Control, AssignmentCopiesTheAlphaButKeepsTheTint) {
  cControl source;
  source.setColor(cColor(0.0f, 0.5f, 0.0f, 0.25f));
  source.setPosition(3.0f, 4.0f);
  source.setDeep(2.0f);
  cControl target;
  target.setColor(cColor(1.0f, 0.0f, 0.0f, 1.0f));
  target = source;
  EXPECT_EQ(target.getColor().r, 1.0f);
  EXPECT_EQ(target.getColor().g, 0.0f);
  EXPECT_EQ(target.getColor().a, 0.25f);
  EXPECT_EQ(target.getPosition(), cVector2(3.0f, 4.0f));
  EXPECT_EQ(target.getDeep(), 2.0f);
}

// Each frame lasts 0.5 s. A looping clock wraps into the length: 5.0 becomes 1.0, which is frame
// 2, and -0.5 becomes 1.5, which is frame 3. A non-looping clock stops at 2.0, where the plain
// division would give frame 4, so the index is held at the last frame, 3. Only a non-looping clock
// that runs past its end reports onAnimationEnd; wrapping or clamping a negative time does not.
TEST(Control, ClockWrapsClampsAndEndsAnimations) {
  struct Case {
    const char* name;
    float length;
    bool loop;
    float time;
    float normalised;
    unsigned frame;
    int ends;
  };
  // Four frames over 2 seconds.
  const Case cases[] = {
      {"inside", 2.0f, true, 1.1f, 1.1f, 2, 0},
      {"looping past the end wraps", 2.0f, true, 5.0f, 1.0f, 2, 0},
      {"negative wraps from the end", 2.0f, true, -0.5f, 1.5f, 3, 0},
      {"non-looping past the end", 2.0f, false, 5.0f, 2.0f, 3, 1},
      {"non-looping negative", 2.0f, false, -1.0f, 0.0f, 0, 0},
      {"zero length stays at 0", 0.0f, true, 3.0f, 0.0f, 0, 0},
      {"negative length stays at 0", -1.0f, false, 3.0f, 0.0f, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClockControl control;
    control.setAnimLength(c.length);
    control.setAnimLoop(c.loop);
    control.setAnimLayout(4, 1);
    control.setFramesCount(4);
    control.setAnimTime(c.time);
    // The expectations below describe the clock after a sprite has been fetched, so keep this call
    // ahead of them.
    control.getSprite();
    EXPECT_FLOAT_EQ(control.getAnimTime(), c.normalised);
    EXPECT_EQ(control.getCurrentFrame(), c.frame);
    EXPECT_EQ(control.ends, c.ends);
    // With a length of zero or less, a careless division would put infinity or NaN into the frame
    // calculation, and it would surface in the texture coordinates.
    EXPECT_TRUE(std::isfinite(control.getSprite()->uStart));
  }
}

TEST(Control, ZeroSheetCountsFromALayoutCountAsOne) {
  ClockControl control;
  // Taken literally, zero columns or rows would make the width or height of a cell 1/0, and zero
  // frames would break the step to the next frame. Loading raises each of the three to one, so the
  // whole texture is one cell.
  control.loadXML(test::layout("<c anim_columns='0' anim_rows='0' frames_count='0' anim_length='0' size='8 8'/>"));
  EXPECT_EQ(control.getAnimColumns(), 1u);
  EXPECT_EQ(control.getAnimRows(), 1u);
  EXPECT_EQ(control.getFramesCount(), 1u);
  control.setDoubleAnimRender(true);
  // With a zero length there is nowhere for the clock to go, so the added half second leaves it at
  // 0.
  control.addAnimTime(0.5f);
  const cSprite& sprite = *control.getSprite();
  EXPECT_EQ(control.getAnimTime(), 0.0f);
  expectUv(sprite, 0.0f, 0.0f, 1.0f, 1.0f);
  // With a single frame the next frame is that same frame, so the blend sprite also ends at the
  // right edge of the texture.
  EXPECT_EQ(control.getBlendSprite()->uEnd, 1.0f);
}

TEST(Control, SetFrameMovesTheClockToTheFramesStart) {
  cControl control;
  control.setAnimLength(2.0f);
  control.setAnimLayout(4, 1);
  control.setFramesCount(4);
  // Frame 3 of 4 over 2 seconds starts at 3 * 2 / 4 = 1.5 s. Reading the frame back then checks
  // that a time lying exactly on a boundary belongs to the frame that starts there, not to the one
  // before.
  control.setFrame(3);
  EXPECT_FLOAT_EQ(control.getAnimTime(), 1.5f);
  EXPECT_EQ(control.getCurrentFrame(), 3u);
}

TEST(Control, SheetSpritesTakeTheirCellTilingAndMirroring) {
  struct Case {
    const char* name;
    unsigned columns, rows, frame;
    cVector2 size, tile;
    bool inverceX, inverceY;
    float uL, vT, uR, vB;
  };
  // Frames run row by row: with 4 columns, frame 5 is column 1 of row 1, hence u from 1/4 to 2/4
  // and v from 1/2 to 1. Tiling divides the size by the tile, so 128 by 64 with 32 by 32 tiles
  // repeats 4 by 2 times and the coordinates go beyond 1. Mirroring swaps start and end on one
  // axis.
  const Case cases[] = {
      {"4 by 2, frame 5", 4, 2, 5, {10, 10}, {0, 0}, false, false, 0.25f, 0.5f, 0.5f, 1.0f},
      {"tiled 32 on 128 by 64", 1, 1, 0, {128, 64}, {32, 32}, false, false, 0.0f, 0.0f, 4.0f, 2.0f},
      {"mirrored in x", 4, 2, 5, {10, 10}, {0, 0}, true, false, 0.5f, 0.5f, 0.25f, 1.0f},
      {"mirrored in y", 4, 2, 5, {10, 10}, {0, 0}, false, true, 0.25f, 1.0f, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cControl control;
    control.setAnimLayout(c.columns, c.rows);
    control.setFramesCount(c.columns * c.rows);
    // As many seconds as frames makes each frame last 1 s. The time set below is then the middle
    // of the wanted frame, for example 5.5 for frame 5, clear of any rounding at the boundaries.
    control.setAnimLength(static_cast<float>(c.columns * c.rows));
    control.setAnimLoop(false);
    control.setAnimTime(static_cast<float>(c.frame) + 0.5f);
    control.setSize(c.size);
    control.setTile(c.tile);
    control.setInverceX(c.inverceX);
    control.setInverceY(c.inverceY);
    control.setPosition(50.0f, 40.0f);
    const cSprite& sprite = *control.getSprite();
    expectUv(sprite, c.uL, c.vT, c.uR, c.vB);
    // Mirroring never reorders the corners.
    expectCorner(sprite, 0, 50.0f - c.size.x / 2, 40.0f - c.size.y / 2);
    // For a size of 10 by 10 at (50, 40) the corners run from (45, 35) to (55, 45), with or
    // without mirroring, since only the texture coordinates change.
    expectCorner(sprite, 3, 50.0f + c.size.x / 2, 40.0f + c.size.y / 2);
  }
}

TEST(Control, TurnedSpriteCornersAndPackedColours) {
  cControl control;
  control.setSize(cVector2(40.0f, 20.0f));
  control.setPosition(100.0f, 100.0f);
  control.setAngle(90.0f);
  control.setColor(cColor(1.0f, 0.5f, 0.0f, 0.5f));
  const cSprite& sprite = *control.getSprite();
  // Unturned, corner 0 lies at (-20, -10) from the centre. A turn by 90 degrees sends an offset
  // (x, y) to (y, -x), which gives (-10, 20). As y grows downwards, positive angles turn
  // counterclockwise on the screen.
  expectCorner(sprite, 0, 100.0f - 10.0f, 100.0f + 20.0f);
  expectCorner(sprite, 3, 100.0f + 10.0f, 100.0f - 20.0f);
  // Channels are packed as alpha, red, green, blue from the top byte down. A half is 127.5 of 255
  // and rounds up to 0x80, for the alpha as for the green.
  for (const auto& corner : sprite.corner) EXPECT_EQ(corner.color, 0x80FF8000u);
  EXPECT_EQ(sprite.grid, 1u);
  EXPECT_EQ(sprite.vertexShader, nullptr);
  EXPECT_EQ(sprite.shaderConstants, nullptr);

  struct Case {
    float r, g, b, a;
    uint32_t packed;
  };
  // Channels outside 0 to 1 are clamped before packing: an alpha of 2.5 becomes FF and a red of -1
  // becomes 00. Without the clamp, such a value could spill into the neighbouring bytes.
  const Case packs[] = {{1, 1, 1, 1, 0xFFFFFFFFu}, {0, 0, 0, 2.5f, 0xFF000000u}, {-1, 0.5f, 0, 0, 0x00008000u}};
  for (const Case& p : packs) EXPECT_EQ(cControl::packColor(p.r, p.g, p.b, p.a), p.packed);
}

TEST(Control, SpriteAlphaIsScaledByTheRootsFadeAlpha) {
  cView root;  // a plain root at alpha 0 until shown
  auto* control = new cControl(&root);
  control->setColor(cColor(1, 1, 1, 1));
  // This fetch matters beyond its own check: it builds the sprite at alpha 0. The next fetch can
  // give 255 only if show() on the root really marked the child for rebuilding.
  EXPECT_EQ(control->getSprite()->corner[0].color >> 24, 0u);
  root.show();  // alpha 1, and every descendant is marked for rebuild
  EXPECT_EQ(control->getSprite()->corner[0].color >> 24, 255u);
}

TEST(Control, AtlasFramesPlaceTheirTrimmedRectangle) {
  test::FakeFrameSource frames;
  Engine::cFrameGeometry frame;
  // The stored rectangle is 60 by 60 pixels. With the trimmed margins added back it fills the 64
  // by 64 source: 2 + 60 + 2 across and 3 + 60 + 1 down.
  frame.fromAtlas = true;
  frame.textureWidth = 256;
  frame.textureHeight = 128;
  frame.left = 2;
  frame.top = 3;
  frame.right = 62;
  frame.bottom = 63;
  frame.sourceWidth = 64;
  frame.sourceHeight = 64;
  frame.trimLeft = 2;
  frame.trimTop = 3;
  frame.trimRight = 2;
  frame.trimBottom = 1;
  // The name must match the Picture attribute below and must be registered before the layout is
  // loaded.
  frames.add("ui.atlas:button", frame);
  cControl control;
  control.loadXML(test::layout("<c Picture='ui.atlas:button' size='128 128' position='0 0'/>"));
  const cSprite& sprite = *control.getSprite();
  expectUv(sprite, 2.0f / 256, 3.0f / 128, 62.0f / 256, 63.0f / 128);
  // The control is 128 wide for a source of 64, so the margins are doubled as well: 4 at the left,
  // 6 at the top, 4 at the right and 2 at the bottom. The quad covers only the stored pixels, so
  // the picture keeps its place as if it had never been trimmed.
  expectCorner(sprite, 0, -64.0f + 4.0f, -64.0f + 6.0f);
  expectCorner(sprite, 3, 64.0f - 4.0f, 64.0f - 2.0f);
  control.setInverceX(true);
  const cSprite& mirrored = *control.getSprite();
  // Mirroring starts u at the right edge of the stored rectangle, not at the right edge of the
  // texture, and the quad stays where it was.
  EXPECT_FLOAT_EQ(mirrored.uStart, 62.0f / 256);
  expectCorner(mirrored, 0, -64.0f + 4.0f, -64.0f + 6.0f);
}

TEST(Control, DoubleFrameRenderCrossFadesIntoTheNextFrame) {
  cControl control;
  control.setAnimLayout(2, 1);
  control.setFramesCount(2);
  control.setAnimLength(2.0f);
  control.setDoubleAnimRender(true);
  struct Case {
    float time;
    uint32_t alphaNow, alphaNext;
    float nextU;
  };
  // In frame 0 (0..1 s): fully opaque for the first half, the next frame fades in.
  const Case cases[] = {{0.25f, 255, 128, 0.5f}, {0.75f, 128, 255, 0.5f}, {1.75f, 128, 255, 0.0f}};
  // Each frame lasts 1 s. A quarter into it, the next frame has alpha 2 * 0.25 = 0.5, packed as
  // 128, over an opaque current frame. At three quarters the next frame is opaque and the current
  // one has dropped to 2 * (1 - 0.75) = 0.5. In the second frame the next one is frame 0 again, so
  // its u starts at 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    control.setAnimTime(c.time);
    EXPECT_EQ(control.getSprite()->corner[0].color >> 24, c.alphaNow);
    EXPECT_EQ(control.getBlendSprite()->corner[0].color >> 24, c.alphaNext);
    EXPECT_FLOAT_EQ(control.getBlendSprite()->uStart, c.nextU);
  }
}

TEST(Control, MultiSpritesHoldOneRecordByDefault) {
  cControl control;
  control.setMultiSprites(true);
  control.setSize(cVector2(4.0f, 4.0f));
  EXPECT_EQ(control.getMultiSprites().size(), 1u);
  // Compares addresses, not contents: in this mode getSprite() must hand out the first record of
  // the list, not a separate copy that could fall out of step with it.
  EXPECT_EQ(control.getSprite(), &control.getMultiSprites()[0]);
}

TEST(Control, LoadChildControlLoadsTheNamedChildOrThrowsTheGivenText) {
  const Engine::XmlNodePtr node = test::layout("<panel><Title position='4 5' Visible='1'/></panel>");
  cControl control;
  // The name is looked up among the children of the given node, so the attributes come from Title
  // and not from panel itself.
  Engine::loadChildControl(&control, node, L"Title");
  EXPECT_EQ(control.getPosition(), cVector2(4.0f, 5.0f));
  EXPECT_TRUE(control.getVisibleFlag());
  EXPECT_NO_THROW(Engine::loadChildControl(&control, node, L"Missing"));
  // Without a text, a missing control is tolerated just like a missing child: the call does
  // nothing.
  EXPECT_NO_THROW(Engine::loadChildControl(nullptr, node, L"Title"));
  try {
    // The text goes in as a wide string but is thrown as the narrow cString. The handler has to
    // name exactly that type, or the exception would escape the test.
    Engine::loadChildControl(&control, node, L"Missing", L"No title in the panel.");
    FAIL() << "no throw";
  } catch (const Engine::cString<std::string>& text) {
    EXPECT_EQ(text, "No title in the panel.");
  }
}

TEST(Control, RequiredLayoutPartsThrowTheirTextOnlyWhenOneIsGiven) {
  const Engine::XmlNodePtr node = test::layout("<panel><Aim Count='3'/></panel>");
  // An empty pointer, as a caller would hold after an optional lookup that found nothing. The
  // helpers must test for it before looking for children.
  const Engine::XmlNodePtr none;
  cControl control;
  EXPECT_EQ(Engine::getRequiredChild(node, L"Aim", L"Aim not found.")->getAttribute(L"Count"), L"3");
  EXPECT_FALSE(Engine::getRequiredChild(node, L"Missing"));
  EXPECT_FALSE(Engine::getRequiredChild(none, L"Aim"));
  EXPECT_NO_THROW(Engine::loadChildControl(&control, none, L"Aim"));
  // Each row breaks one precondition alone. In the last one the Aim child does exist, so the throw
  // can only come from the null control.
  const struct {
    const char* name;
    std::function<void()> call;
  } failures[] = {
      {"required child missing", [&] { Engine::getRequiredChild(node, L"Missing", L"Aim not found."); }},
      {"required child of no node", [&] { Engine::getRequiredChild(none, L"Aim", L"Aim not found."); }},
      {"child control of no node", [&] { Engine::loadChildControl(&control, none, L"Aim", L"Aim not found."); }},
      {"no control to load", [&] { Engine::loadChildControl(nullptr, node, L"Aim", L"Aim not found."); }},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    try {
      f.call();
      // ADD_FAILURE records the failure and lets the remaining rows run, whereas FAIL would leave
      // the test at the first one.
      ADD_FAILURE() << "no throw";
    } catch (const Engine::cString<std::string>& text) {
      EXPECT_EQ(text, "Aim not found.");
    }
  }
}

TEST(Control, MeshRecordPlacesTheMeshAndFadesItsMaterial) {
  // The using-declaration makes the inherited method callable from the test body without adding
  // any behaviour, so the code under test is still that of cControl.
  struct Probe : cControl {
    using cControl::fillMeshRecord;
  };
  Probe control;
  control.setPosition(10.0f, 20.0f);
  control.setDeep(3.0f);
  control.setColor(cColor(1.0f, 0.5f, 0.25f, 0.5f));
  control.setScale({2.0f, 3.0f, 4.0f});
  control.setLightingEnable(true);
  control.setLightTable(2);
  Engine::cMeshRecord record;
  control.fillMeshRecord(record);
  // Flip of y and z, the scale, then the translation by position and depth.
  EXPECT_FLOAT_EQ(record.world.m[0][0], 2.0f);
  // The flip and the scale multiply, so a y scale of 3 appears as -3. The translation stands in
  // the last row of the matrix, which means points are multiplied from the left as row vectors.
  EXPECT_FLOAT_EQ(record.world.m[1][1], -3.0f);
  EXPECT_FLOAT_EQ(record.world.m[2][2], -4.0f);
  EXPECT_FLOAT_EQ(record.world.m[3][0], 10.0f);
  EXPECT_FLOAT_EQ(record.world.m[3][1], 20.0f);
  EXPECT_FLOAT_EQ(record.world.m[3][2], 3.0f);
  // The control's alpha fades the mesh through the diffuse colour, while the ambient alpha stays
  // at 1.
  EXPECT_FLOAT_EQ(record.material.diffuse.a, 0.5f);
  EXPECT_FLOAT_EQ(record.material.ambient.a, 1.0f);
  EXPECT_TRUE(record.lighting);
  EXPECT_EQ(record.lightTable, 2);
  // 0.25 of 255 is 63.75, which rounds to 0x40. The order is the same alpha, red, green, blue as
  // in the sprite corners.
  EXPECT_EQ(record.packedColor, 0x80FF8040u);
}

TEST(Control, MeshRecordTurnsTheMeshByYawThenPitch) {
  struct Probe : cControl {
    using cControl::fillMeshRecord;
  };
  // A quarter turn in radians. Yaw and pitch take radians, unlike setAngle(), which takes degrees.
  const float quarter = 1.5707963f;
  struct Case {
    const char* name;
    float yaw, pitch;
    float point[3];
    float expected[3];   // where the point lands, with position (10, 20) and depth 3
  };
  // The last row fixes the order of the turns. Yaw first moves x onto the depth, and pitch then
  // turns that depth onto y, giving (10, 21, 3). With pitch first, the point on the x axis would
  // not move, and yaw would leave it at (10, 20, 4).
  const Case cases[] = {
      {"no turn: y and z flipped", 0, 0, {1, 2, 3}, {11, 18, 0}},
      {"yaw turns x onto the depth", quarter, 0, {1, 0, 0}, {10, 20, 4}},
      {"pitch turns y onto the depth", 0, quarter, {0, 1, 0}, {10, 20, 4}},
      {"pitch leaves x", 0, quarter, {1, 0, 0}, {11, 20, 3}},
      {"yaw before pitch", quarter, quarter, {1, 0, 0}, {10, 21, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe control;
    control.setPosition(10.0f, 20.0f);
    control.setDeep(3.0f);
    control.setYaw(c.yaw);
    control.setPitch(c.pitch);
    Engine::cMeshRecord record;
    control.fillMeshRecord(record);
    float out[3];
    Engine::transformPoint(c.point, out, record.world);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-5f) << i;
  }
}

// A skinned mesh of two bones, and an animation of `tracks` constant tracks,
// track t moved by x (t + 1) along x.
boost::shared_ptr<Engine::cMesh> twoBoneMesh() {
  const uint8_t bones[4] = {1, 0, 0, 0};
  test::MeshData data;
  data.format = 0x111c;
  data.vertexCount = 3;
  for (int i = 0; i < 3; ++i) data.vertices += test::vertexSkinned(float(i), 0, 0, 1, 0, 0, bones, 0, 0, -1, 0, 0);
  data.indices = {0, 1, 2};
  data.skinned = true;
  // Two bind poses give the mesh two bones. An animation needs the same number of tracks for its
  // pose to be usable as the start of a blend.
  data.bindPoses = {Engine::cMatrix(), Engine::cMatrix()};
  // Kept in a named string because the loader receives a raw pointer into it, which must stay
  // valid during the call.
  const std::string bytes = test::meshFile(data);
  return Engine::loadMeshBytes("two.mesh", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

boost::shared_ptr<Engine::cAnimation> movedTracks(int tracks, float x) {
  std::vector<test::AnimationTrack> t(static_cast<size_t>(tracks));
  // One key at time 0 holds a track still, so the pose does not depend on the clock. With x = 20,
  // track 0 stands at 20 and track 1 at 40, which lets a check tell the tracks apart.
  for (int i = 0; i < tracks; ++i) t[size_t(i)].keys = {{test::translation(x * float(i + 1), 0, 0), 0.0f}};
  const std::string bytes = test::animationFile(1.0f, t);
  return boost::make_shared<Engine::cAnimation>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(Control, NewAnimationOfAShownMeshBlendsFromTheOldPose) {
  host::FakeClock clock{1000};
  // Gives update() a step of 0.05 s. With a blend time of 0.2 s, each update lowers the blend by
  // 0.05 / 0.2 = 0.25.
  test::StepTimer timer{clock, 0.05f};
  cControl control;
  control.setAniblend(true);
  control.setAnimBlendTime(0.2f);
  control.setMesh(twoBoneMesh());
  control.setAnimation(movedTracks(2, 10.0f));   // nothing to blend from yet
  // Fetched once and read to the end of the test, so the checks see what setAnimation(), setMesh()
  // and update() write into the record themselves.
  Engine::cMeshRecord* record = control.getMeshRecord();
  ASSERT_TRUE(record->mesh);
  EXPECT_EQ(record->blend, 0.0f);

  // Hidden: the new animation shows at once.
  control.setAnimation(movedTracks(2, 20.0f));
  EXPECT_EQ(record->blend, 0.0f);

  control.show();
  // The blend starts at 1, all old pose, and falls to 0, all new animation. The old pose is
  // captured at the moment of the change.
  control.setAnimation(movedTracks(2, 30.0f));
  EXPECT_EQ(record->blend, 1.0f);
  ASSERT_EQ(record->previousPose.size(), 2u);
  EXPECT_FLOAT_EQ(record->previousPose[1].m[3][0], 40.0f);   // the old animation's second track
  control.update();
  EXPECT_FLOAT_EQ(record->blend, 0.75f);
  // Three of these updates bring 0.75 down to 0. The fourth checks that the blend stops there
  // instead of going negative.
  for (int i = 0; i < 4; ++i) control.update();
  EXPECT_EQ(record->blend, 0.0f);
  EXPECT_EQ(control.getAnimBlend(), 0.0f);

  // A new mesh ends a running blend.
  control.setAnimation(movedTracks(2, 50.0f));
  control.update();
  // Proves that a blend really is running. Otherwise the zero expected after setMesh() could have
  // been there all along.
  ASSERT_GT(record->blend, 0.0f);
  control.setMesh(twoBoneMesh());
  EXPECT_EQ(record->blend, 0.0f);
  EXPECT_EQ(control.getAnimBlend(), 0.0f);

  // A current animation whose tracks do not fit the bones starts no blend.
  control.setAnimation(movedTracks(3, 1.0f));
  control.setAnimation(movedTracks(2, 1.0f));
  EXPECT_EQ(record->blend, 0.0f);

  // Without IsAniblend nothing blends.
  control.setAniblend(false);
  control.setAnimation(movedTracks(2, 60.0f));
  EXPECT_EQ(record->blend, 0.0f);
  control.hide();
}

TEST(Control, CopyTakesEveryAppearanceValueButNotTheDrawSetOrTheBlend) {
  // The values differ from those of a new control, so a member forgotten in the copy constructor
  // shows up as a mismatch. A new appearance member needs a line here and another among the
  // checks.
  cControl original;
  original.setAngle(30.0f);
  original.setPosition(10.0f, 20.0f);
  original.setSize(cVector2(40.0f, 50.0f));
  original.setTile(cVector2(4.0f, 5.0f));
  original.setRenderType(7);
  // The length comes before the time so that 2.5 lies inside the animation and is not wrapped or
  // clamped.
  original.setAnimLength(10.0f);
  original.setAnimTime(2.5f);
  original.setUserValue(-3);
  original.setInverceX(true);
  original.setInverceY(true);
  original.setDoubleAnimRender(true);
  original.setMultiSprites(true);
  original.setLightingEnable(true);
  original.setScale({2.0f, 3.0f, 4.0f});
  original.setYaw(0.5f);
  original.setPitch(0.25f);
  original.setLightTable(3);
  original.setAmbientColor(cColor(0.1f, 0.2f, 0.3f, 0.4f));
  original.setSpecularColor(cColor(0.5f, 0.6f, 0.7f, 0.8f));
  original.setEmissiveColor(cColor(0.9f, 0.8f, 0.7f, 0.6f));
  original.setPower(12.0f);
  original.setColor(cColor(0.25f, 0.5f, 0.75f, 0.5f));
  original.setAnimBlendTime(0.4f);
  original.setAniblend(true);
  original.setAnimBlend(0.3f);
  original.setDeep(6.0f);
  original.show();
  // The handler does nothing. It is there so that the original's signal is not empty, without
  // which the check on the copy's signal would prove nothing.
  original.movedSignal.connect([](cControl*) {});

  const cControl copy(original);
  EXPECT_EQ(copy.getAngle(), 30.0f);
  EXPECT_EQ(copy.getPosition(), cVector2(10.0f, 20.0f));
  EXPECT_EQ(copy.getSize(), cVector2(40.0f, 50.0f));
  EXPECT_EQ(copy.getTile(), cVector2(4.0f, 5.0f));
  EXPECT_EQ(copy.getRenderType(), 7u);
  EXPECT_EQ(copy.getAnimTime(), 2.5f);
  EXPECT_EQ(copy.getUserValue(), -3);
  EXPECT_TRUE(copy.isInverceX());
  EXPECT_TRUE(copy.isInverceY());
  EXPECT_TRUE(copy.isDoubleAnimRender());
  EXPECT_TRUE(copy.isMultiSprites());
  EXPECT_TRUE(copy.isLightingEnable());
  EXPECT_EQ(copy.getScale()[2], 4.0f);
  EXPECT_EQ(copy.getYaw(), 0.5f);
  EXPECT_EQ(copy.getPitch(), 0.25f);
  EXPECT_EQ(copy.getLightTable(), 3);
  EXPECT_EQ(copy.getAmbientColor().a, 0.4f);
  EXPECT_EQ(copy.getSpecularColor().g, 0.6f);
  EXPECT_EQ(copy.getEmissiveColor().b, 0.7f);
  EXPECT_EQ(copy.getPower(), 12.0f);
  EXPECT_EQ(copy.getColor().b, 0.75f);
  EXPECT_EQ(copy.getColor().a, 0.5f);
  EXPECT_EQ(copy.getAnimBlendTime(), 0.4f);
  EXPECT_TRUE(copy.isAniblend());
  EXPECT_EQ(copy.getDeep(), 6.0f);
  // Not taken: the running blend, the draw set and the moved signal's handlers.
  EXPECT_EQ(copy.getAnimBlend(), 0.0f);
  // The copy must build its own sprite, whatever the state of the original's.
  EXPECT_TRUE(copy.isDirty());
  // The set stores non-const pointers, hence the cast; count() only looks the control up and
  // changes nothing. The original is shown at this point, so membership was not copied with the
  // values.
  EXPECT_EQ(Engine::getDrawSet().count(const_cast<cControl*>(&copy)), 0u);
  EXPECT_TRUE(copy.movedSignal.empty());
  original.hide();
}

TEST(Control, DestroyedControlLeavesTheDrawSet) {
  auto* control = new cControl;
  control->show();
  // show() enters the control in the draw set and enable() in the update set. The destructor has
  // to clear both, as either would otherwise keep a dangling pointer. The sets are global, so
  // these checks also rely on earlier tests having left nothing behind.
  control->enable();
  delete control;
  EXPECT_TRUE(Engine::getDrawSet().empty());
  EXPECT_TRUE(Engine::getUpdateSet().empty());
}

} // namespace
