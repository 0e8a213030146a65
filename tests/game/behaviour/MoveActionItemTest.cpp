// MoveActionItem: frame counts, the drawn curve, turning, tools in tow, pause,
// cancel, short paths, and walks saved mid-way and read back.
#include "game/behaviour/MoveActionItem.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "game/behaviour/ActionItemFactory.h"
#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/Goal.h"
#include "game/model/Game.h"
#include "game/model/SaveFormatError.h"
#include "game/model/SaveStream.h"
#include "game/scene/UnitView.h"
#include "support/game/WalkRig.h"

namespace {

using Engine::cVector2;
using Move = boost::shared_ptr<MoveActionItem>;

// Counts the end signals of one item. The handlers hold this object's address, so it must not be
// copied or moved and has to live as long as the item can still signal. Connect it before start()
// where a walk may end inside that call.
struct Ends {
  explicit Ends(ActionItem& item) {
    item.connectFinished([this](ActionItemPtr) { ++finished; });
    item.connectCancelled([this](ActionItemPtr) { ++cancelled; });
  }
  int finished = 0;
  int cancelled = 0;
};

float distance(const cVector2& a, const cVector2& b) { return (a - b).length(); }

// A macro rather than a function, so a failure names the line of the test. Each argument is
// evaluated twice, once for x and once for y, so pass expressions without side effects.
#define EXPECT_POINT_NEAR(expected, actual, tolerance)                                                        \
  do {                                                                                                        \
    EXPECT_NEAR((expected).x, (actual).x, tolerance);                                                         \
    EXPECT_NEAR((expected).y, (actual).y, tolerance);                                                         \
  } while (0)

Move makeMove(const UnitPtr& unit, const PathPtr& path, const cVector2& endOffset = cVector2()) {
  return boost::make_shared<MoveActionItem>(unit, path, USTATE_MOVE, endOffset);
}

} // namespace

TEST(MoveActionItem, WalkTakesTheCeilingOfEachStepInFrames) {
  // The two frame lengths and the two speeds are crossed, because the rounding depends on the step
  // cost as well as on the length of a frame.
  const struct {
    float step;
    int level;  // above 0 walks at the workers' speed
  } cases[] = {{1.0f / 60.0f, 0}, {1.0f / 30.0f, 0}, {1.0f / 60.0f, 1}, {1.0f / 30.0f, 1}};
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << "step " << test.step << " level " << test.level);
    test::WalkRig rig(test.step);
    // A slow and a fast cell on the path give the segments different costs, so one average speed
    // could not produce the right sum.
    rig.game.getPathGrid().setFlags(cPoint(7, 6), cCellGrid::Slow);
    rig.game.getPathGrid().setFlags(cPoint(8, 6), cCellGrid::Fast);
    const UnitPtr hero = rig.add(L"Hero", cPoint(5, 5));
    hero->setLevel(test.level, USTATE_IDLE, true);
    const PathPtr path = test::WalkRig::path({{5, 5}, {6, 5}, {7, 6}, {8, 6}, {8, 7}});
    int expected = 0;
    // Each segment is rounded up by itself, as time left over in its last frame is not carried
    // into the next. Two segments of 10.4 frames take 11 + 11 = 22 frames, not the 21 that
    // rounding their sum would give.
    for (size_t i = 0; i + 1 < path->size(); ++i) {
      const cPoint& a = (*path)[i];
      const cPoint& b = (*path)[i + 1];
      const double frames = rig.game.getPathGrid().stepCost(a.x, a.y, b.x, b.y, test.level > 0) / test.step;
      // Guards the test itself: near a whole number, float error in the added frame times could
      // tip the walk one frame either way.
      ASSERT_GT(std::fabs(frames - std::round(frames)), 0.01) << "a step cost close to a whole number of frames";
      expected += static_cast<int>(std::ceil(frames));
    }
    const Move move = makeMove(hero, path, cVector2(2, 3));
    Ends ends(*move);
    move->start();
    EXPECT_EQ(hero->getState(), USTATE_MOVE);
    EXPECT_EQ(test::WalkRig::run(*move), expected);
    EXPECT_EQ(ends.finished, 1);
    EXPECT_EQ(hero->getCell(), cPoint(8, 7));
    // The end offset applies inside the last cell of the path, not to the cells passed on the way.
    EXPECT_EQ(hero->getCellOffset(), cVector2(2, 3));
    EXPECT_EQ(hero->getState(), USTATE_IDLE);
  }
}

TEST(MoveActionItem, PathsOfFewerThanTwoCellsFinishInsideTheirStart) {
  // With no cells to go to, the unit stays put and the end offset is ignored. A single cell is a
  // destination, so the unit is set there at once with the end offset.
  const struct {
    const char* name;
    PathPtr path;
    cPoint cell;
    cVector2 offset;
  } cases[] = {{"no path", PathPtr(), cPoint(5, 5), cVector2(1, 1)},
               {"empty path", test::WalkRig::path({}), cPoint(5, 5), cVector2(1, 1)},
               {"one cell", test::WalkRig::path({{7, 7}}), cPoint(7, 7), cVector2(4, -2)}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    test::WalkRig rig;
    const UnitPtr hero = rig.add(L"Hero", cPoint(5, 5), cVector2(1, 1));
    // Set to moving beforehand, so that the idle state at the end can only come from the walk.
    hero->setState(USTATE_MOVE);
    const Move move = makeMove(hero, test.path, cVector2(4, -2));
    Ends ends(*move);
    move->start();
    EXPECT_EQ(ends.finished, 1);
    EXPECT_FALSE(move->isRunning());
    EXPECT_EQ(hero->getState(), USTATE_IDLE);
    EXPECT_EQ(hero->getCell(), test.cell);
    EXPECT_EQ(hero->getCellOffset(), test.offset);
  }
}

TEST(MoveActionItem, TwoCellWalkRunsBetweenTheSixthsAndLandsOnTheDestination) {
  test::WalkRig rig;
  const UnitPtr hero = rig.add(L"Hero", cPoint(5, 5));
  const UnitPtr mill = rig.add(L"Mill", cPoint(9, 9));
  auto goal = boost::make_shared<Goal>(mill, cGameResources());
  hero->setGoal(goal);
  // The tick is shown first, so the last check proves that finishing the walk hides it on the
  // target of the hero's goal.
  mill->getView()->showGoalTick(true);
  const cVector2 p1 = rig.game.cellToScreen(cPoint(5, 5));
  // The end offset belongs to the destination point, so the curve is already aimed at it and not
  // at the middle of the cell.
  const cVector2 p2 = rig.game.cellToScreen(cPoint(6, 5)) + cVector2(3, -4);
  const Move move = makeMove(hero, test::WalkRig::path({{5, 5}, {6, 5}}), cVector2(3, -4));
  move->start();
  // The curve covers the middle two thirds of the way. With the ends at x 0 and 60 it would run
  // from 10 to 50.
  EXPECT_POINT_NEAR((p1 * 5.0f + p2) / 6.0f, move->getCurvePoint(), 1e-4f);
  // Points of the curve are relative to the centre of the start cell, so p1 is added to get a
  // screen position.
  EXPECT_POINT_NEAR((p1 + p2 * 5.0f) / 6.0f, p1 + move->getCurve().getPoint(1.0f), 1e-4f);
  cVector2 last = move->getCurvePoint();
  while (move->isRunning()) {
    move->update();
    // The last update sets the unit down on the destination itself, which lies beyond the curve's
    // end and is compared exactly after the loop.
    if (!move->isRunning()) break;
    // Straight along the line, always forwards.
    const cVector2 now = rig.position(hero);
    EXPECT_GT(now.x, last.x);
    // The height the straight line from p1 to p2 has at this x. Dividing by p2.x - p1.x works
    // because this step goes to the right on the screen.
    EXPECT_NEAR(now.y, p1.y + (now.x - p1.x) * (p2.y - p1.y) / (p2.x - p1.x), 1e-3f);
    last = now;
  }
  EXPECT_EQ(hero->getCell(), cPoint(6, 5));
  EXPECT_EQ(hero->getCellOffset(), cVector2(3, -4));
  EXPECT_EQ(rig.position(hero), p2);
  EXPECT_FALSE(mill->getView()->getGoalTick()->getVisibleFlag());
}

TEST(MoveActionItem, AngleTurnsOnlyWhenTheUnitIsBeyondThreePoints) {
  // Angles are in degrees as seen on the screen: a smaller cell y is up and gives 90. Left is
  // expected as -180, not 180.
  const struct {
    const char* name;
    cPoint step;
    float angle;
  } cases[] = {{"right", cPoint(1, 0), 0.0f}, {"up", cPoint(0, -1), 90.0f}, {"down", cPoint(0, 1), -90.0f},
               {"left", cPoint(-1, 0), -180.0f}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    test::WalkRig rig;
    const UnitPtr hero = rig.add(L"Hero", cPoint(10, 10));
    const cPoint a(10, 10);
    // Three cells in a row keep the direction the same through both segments, so one expected
    // angle serves the whole walk.
    const cPoint b(a.x + test.step.x, a.y + test.step.y);
    const cPoint c(b.x + test.step.x, b.y + test.step.y);
    const Move move = makeMove(hero, test::WalkRig::path({a, b, c}));
    move->start();
    // The curve starts a sixth of a cell ahead: the first frame turns the unit.
    move->update();
    EXPECT_FLOAT_EQ(hero->getAngle(), test.angle);
    // None of the four directions gives 45, so a frame that leaves the angle alone can be told
    // from one that sets it.
    hero->setAngle(45.0f);
    int kept = 0;
    int turned = 0;
    while (move->isRunning()) {
      // Read before the update, because an update that turns the unit also moves this point.
      const cVector2 heading = move->getHeadingPoint();
      move->update();
      if (!move->isRunning()) break;
      const cVector2 p = move->getCurvePoint();
      // The distance is taken from the point of the last turn, not from the previous frame, so
      // small steps add up. At 1.3 points a frame the distances are 1.3, 2.6 and 3.9, and the
      // third frame turns the unit.
      if (distance(p, heading) > 3.0f) {
        ++turned;
        EXPECT_FLOAT_EQ(hero->getAngle(), test.angle);
        EXPECT_EQ(move->getHeadingPoint(), p);
        // Set back to 45, so the next turn has to be made afresh to be seen.
        hero->setAngle(45.0f);
      } else {
        ++kept;
        EXPECT_EQ(hero->getAngle(), 45.0f);
        EXPECT_EQ(move->getHeadingPoint(), heading);
      }
    }
    // Both branches have to be taken often enough, or the checks inside them would prove little.
    EXPECT_GT(kept, turned);
    EXPECT_GT(turned, 5);
  }
}

TEST(MoveActionItem, HeroPullsItsToolToTheToolsDistance) {
  test::WalkRig rig;
  const UnitPtr hero = rig.add(L"Hero", cPoint(5, 5), cVector2(2, 0));
  const UnitPtr tool = rig.addTool(hero);
  // Put far off on purpose: start() has to bring the tool to the hero's cell and offset before any
  // pulling begins.
  tool->setCell(cPoint(1, 1), cVector2());
  const UnitPtr hidden = rig.addTool(hero);
  // A hidden tool is left out of the walk: it gets no moving state at the start and keeps its
  // offset to the end.
  hidden->getView()->hide();
  const cVector2 hiddenOffset = hidden->getCellOffset();
  const Move move = makeMove(hero, test::WalkRig::path({{5, 5}, {6, 6}, {7, 6}, {8, 6}, {9, 5}}));
  move->setAttachState(USTATE_MOVE_TO);
  move->start();
  EXPECT_EQ(tool->getCell(), cPoint(5, 5));
  EXPECT_EQ(tool->getCellOffset(), cVector2(2, 0));
  EXPECT_EQ(tool->getState(), USTATE_MOVE_TO);
  EXPECT_EQ(hidden->getState(), USTATE_IDLE);
  int pulled = 0;
  int left = 0;
  while (move->isRunning()) {
    // The tool follows the heading point as it was before the update, so that point and the tool's
    // drawn place must both be read first.
    const cVector2 prev = move->getHeadingPoint();
    const cVector2 before = tool->getView()->getPosition();
    move->update();
    if (!move->isRunning()) break;
    const cVector2 after = rig.position(tool);
    // Beyond 15 points the tool is drawn in until exactly 15 are left: at a distance of 18 it
    // moves 3 towards the point. At 15 or less it does not move at all.
    if (distance(before, prev) > 15.0f) {
      ++pulled;
      EXPECT_NEAR(distance(after, prev), 15.0f, 1e-3f);
      // Drawn straight towards prev.
      const cVector2 d = before - prev;
      const cVector2 e = after - prev;
      // The cross product is zero when both vectors lie on one line, so the tool was not shifted
      // sideways while being pulled.
      EXPECT_NEAR(d.x * e.y - d.y * e.x, 0.0f, 1e-2f);
    } else {
      ++left;
      EXPECT_EQ(after, before);
    }
  }
  EXPECT_GT(pulled, 10);
  EXPECT_GT(left, 10);
  EXPECT_EQ(hidden->getCellOffset(), hiddenOffset);
}

TEST(MoveActionItem, PauseKeepsTimeAndPosition) {
  test::WalkRig rig;
  const UnitPtr hero = rig.add(L"Hero", cPoint(5, 5));
  const Move move = makeMove(hero, test::WalkRig::path({{5, 5}, {6, 5}, {7, 5}}));
  move->start();
  for (int i = 0; i < 10; ++i) move->update();
  // Time and place are noted after ten frames, in the middle of a segment, where a pause that lost
  // anything would show.
  const float time = move->getSegmentTime();
  const cVector2 at = rig.position(hero);
  move->pause();
  for (int i = 0; i < 100; ++i) move->update();
  EXPECT_EQ(move->getSegmentTime(), time);
  EXPECT_EQ(rig.position(hero), at);
  // A paused walk still counts as running, so a loop that waits for isRunning() to turn false
  // would not end until someone resumes it.
  EXPECT_TRUE(move->isRunning());
  move->resume();
  move->update();
  // Time goes on by exactly one frame. The hundred updates made during the pause are not caught
  // up.
  EXPECT_EQ(move->getSegmentTime(), time + rig.timer.step);
}

TEST(MoveActionItem, CancelAnchorsTheUnitOnTheSegmentsStartCellWhereItIsDrawn) {
  test::WalkRig rig;
  const UnitPtr hero = rig.add(L"Hero", cPoint(5, 5));
  const Move move = makeMove(hero, test::WalkRig::path({{5, 5}, {6, 5}, {7, 6}, {8, 6}}));
  Ends ends(*move);
  move->start();
  while (move->getSegmentIndex() < 2) move->update();
  // Five frames into segment 2, which leads from (7,6) to (8,6), the unit is drawn away from the
  // cell centre and the offset has something to hold.
  for (int i = 0; i < 5; ++i) move->update();
  // Copied before the cancel, which gives the unit a new cell and offset.
  const cVector2 drawn = hero->getView()->getPosition();
  move->cancel();
  EXPECT_EQ(ends.cancelled, 1);
  EXPECT_FALSE(move->isRunning());
  // The cell jumps to the start of the segment while the offset makes up the difference, so the
  // picture does not jump.
  EXPECT_EQ(hero->getCell(), cPoint(7, 6));
  EXPECT_POINT_NEAR(drawn, rig.position(hero), 1e-4f);
  // A cancel leaves the moving state in place, unlike a finished walk, which sets the unit to
  // idle. Whoever cancels has to set the next state.
  EXPECT_EQ(hero->getState(), USTATE_MOVE);
}

TEST(MoveActionItem, WalkSavedMidWayGoesOnOverTheSamePoints) {
  const struct {
    const char* name;
    int frames;
  } cases[] = {{"right after its start", 0}, {"in the first segment", 12}, {"in a later segment", 75}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    test::WalkRig rig;
    const UnitPtr hero = rig.add(L"Hero", cPoint(5, 5), cVector2(-3, 2));
    // The path the finder gives, as reading finds it again.
    const PathPtr path = boost::make_shared<std::vector<cPoint>>();
    cPoint nearest;
    ASSERT_EQ(rig.game.getPathGrid().findPath(cPoint(5, 5), cPoint(9, 7), path, nearest), cCellGrid::Found);
    const Move move = makeMove(hero, path, cVector2(1, 1));
    move->start();
    for (int i = 0; i < test.frames; ++i) move->update();
    // Kept for later, because the unbroken run takes this same hero to the end of his path.
    const cPoint cell = hero->getCell();
    const cVector2 offset = hero->getCellOffset();
    const std::vector<uint8_t> bytes = test::recordOf(*move, {{hero, 0}});
    // The size is the same however far the walk has come and however long the path is, since the
    // cells between its ends are not in the record.
    ASSERT_EQ(bytes.size(), 98u);
    std::vector<cVector2> unbroken;
    while (move->isRunning()) {
      move->update();
      // Noted after each update, the last one included, so the list ends with the place where the
      // walk sets the hero down.
      unbroken.push_back(rig.position(hero));
    }

    // The hero goes back to where he stood at the save, and this has to be done before the record
    // is read.
    hero->setCell(cell, offset);
    hero->setState(USTATE_MOVE);
    cSaveStream stream(bytes);
    const ActionItemPtr again = readActionItem(stream, {hero});
    ASSERT_EQ(again->getKindId(), MoveActionItem::kKind);
    EXPECT_TRUE(again->isRunning());
    // Writing the loaded walk again must give the same bytes: every saved value came back
    // unchanged, before a single frame has run.
    EXPECT_EQ(test::recordOf(*again, {{hero, 0}}), bytes);
    std::vector<cVector2> resumed;
    while (again->isRunning()) {
      again->update();
      resumed.push_back(rig.position(hero));
    }
    // The same number of frames shows that the time within the segment was kept. A walk that began
    // its segment again would take longer.
    ASSERT_EQ(resumed.size(), unbroken.size());
    for (size_t i = 0; i < resumed.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_POINT_NEAR(unbroken[i], resumed[i], 1e-3f);
    }
    // The landing point comes from the cell and the end offset rather than from the curve, so it
    // is compared without a tolerance.
    EXPECT_EQ(resumed.back(), unbroken.back());
  }
}

TEST(MoveActionItem, WalkReadBackOntoAShorterPathFinishesAtItsFirstUpdate) {
  const struct {
    const char* name;
    bool noWay;  // else the wall goes and the way back is straight
    cPoint cell;
  } cases[] = {{"shorter path", false, cPoint(9, 5)}, {"no path", true, cPoint(5, 5)}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    test::WalkRig rig;
    cCellGrid& grid = rig.game.getPathGrid();
    // A wall at x 7 from row 0 to row 9 lies between (5,5) and (9,5) and forces a long way round.
    // Straight across it would be 5 cells; the detour has more than 8.
    grid.setRectFlags(cPoint(7, 0), cPoint(7, 9), cCellGrid::Blocked);
    const UnitPtr hero = rig.add(L"Hero", cPoint(5, 5));
    const PathPtr path = boost::make_shared<std::vector<cPoint>>();
    cPoint nearest;
    ASSERT_EQ(grid.findPath(cPoint(5, 5), cPoint(9, 5), path, nearest), cCellGrid::Found);
    ASSERT_GT(path->size(), 8u);
    auto composite = boost::make_shared<BaseActionsItem>();
    composite->addItem(makeMove(hero, path, cVector2(2, 2)));
    composite->start();
    // Segment 6 exists on the detour but not on the straight path, whose 5 cells have segments 0
    // to 3. The saved index then points past the end of the path found on reading.
    while (boost::static_pointer_cast<MoveActionItem>(composite->getCurrent())->getSegmentIndex() < 6) {
      composite->update();
    }
    cSaveStream stream;
    composite->save(stream, {{hero, 0}});
    const cVector2 offset = hero->getCellOffset();

    if (test.noWay) {
      // Blocks the nine cells around the hero and then opens the middle one again, so he stands on
      // free ground with no way out.
      grid.setRectFlags(cPoint(4, 4), cPoint(6, 6), cCellGrid::Blocked);
      grid.setFlags(cPoint(5, 5), 0);
    } else {
      grid.setRectFlags(cPoint(7, 0), cPoint(7, 9), 0);
    }
    // Called once the flags are changed and before the record is read, since reading searches the
    // path on this grid.
    grid.invalidate();
    stream.seek(0, 0);
    const ActionItemPtr again = readActionItem(stream, {hero});
    // Connecting after the read is early enough: reading does not end the walk, and the signal
    // comes with the first update.
    Ends ends(*again);
    EXPECT_EQ(hero->getCell(), cPoint(5, 5));
    EXPECT_EQ(hero->getCellOffset(), offset);
    EXPECT_TRUE(again->isRunning());
    again->update();
    EXPECT_EQ(ends.finished, 1);
    EXPECT_EQ(hero->getState(), USTATE_IDLE);
    EXPECT_EQ(hero->getCell(), test.cell);
    // With no path the hero keeps the cell and offset he had at the save. With the shorter one he
    // lands on its last cell with the end offset of the walk.
    EXPECT_EQ(hero->getCellOffset(), test.noWay ? offset : cVector2(2, 2));
  }
}

TEST(MoveActionItem, DamagedRecordsAreRefused) {
  test::WalkRig rig;
  const UnitPtr hero = rig.add(L"Hero", cPoint(5, 5));
  const Move move = makeMove(hero, test::WalkRig::path({{5, 5}, {6, 5}, {7, 5}}));
  move->start();
  for (int i = 0; i < 50; ++i) move->update();
  // One valid record serves every case, and each case works on its own copy of it.
  const std::vector<uint8_t> bytes = test::recordOf(*move, {{hero, 0}});
  // The IEEE 754 single precision patterns for a quiet NaN and for positive infinity.
  const uint32_t nan = 0x7fc00000;
  const uint32_t inf = 0x7f800000;
  // Copies the bytes of the float, as a cast would convert its value instead.
  const auto bits = [](float value) {
    uint32_t raw;
    std::memcpy(&raw, &value, 4);
    return raw;
  };
  // at is the offset of a four-byte field in the record and value its new content. Just one field
  // changes per case, so the refusal has to come from that field.
  const struct {
    const char* name;
    size_t at;
    uint32_t value;
  } cases[] = {{"unit number outside the units", 6, 1},  {"negative segment index", 34, 0xffffffff},
               {"curve not a number", 50, nan},          {"infinite segment time", 74, inf},
               {"infinite start centre", 94, inf},       {"end offset not a number", 26, nan},
               // Finite but far beyond the field: the position would overflow to NaN.
               {"segment time -3e38", 74, bits(-3.0e38f)},
               {"end offset -1.7e38", 26, bits(-1.7e38f)},
               {"segment time past its duration", 74, bits(1.0e6f)},
               {"segment duration of years", 78, bits(1.0e9f)},
               {"curve far off", 46, bits(1.0e30f)},
               {"heading point far off", 86, bits(-1.0e20f)},
               {"path start at the int limit", 10, 0x7fffffff},
               {"path end at the int limit", 22, 0x80000000},
               // Taken on by the unit when the walk starts: no state a unit can be in.
               {"moving state 99", 38, 99},
               {"negative moving state", 38, 0xffffffff}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<uint8_t> damaged = bytes;
    // Writes the lowest byte first: 0x7fc00000 becomes 00 00 c0 7f.
    for (int i = 0; i < 4; ++i) damaged[test.at + i] = static_cast<uint8_t>(test.value >> (8 * i));
    // The stream is given a name so that the error text can be checked for it; a player's message
    // has to say which file is damaged.
    cSaveStream stream(damaged, "walk.sav");
    try {
      readActionItem(stream, {hero});
      ADD_FAILURE() << "read without error";
    } catch (const cSaveFormatError& error) {
      EXPECT_NE(std::string(error.c_str()).find("walk.sav"), std::string::npos) << error.c_str();
    }
  }
  // The untouched bytes must still be read. Otherwise the cases above could all pass because of
  // something wrong with the record itself.
  cSaveStream intact(bytes);
  EXPECT_TRUE(readActionItem(intact, {hero}));
}
