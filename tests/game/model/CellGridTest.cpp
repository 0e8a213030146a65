// The cell grid over a configuration of known speeds: flags and bounds, speeds
// and step costs, neighbours, the search's result codes, and a randomized check
// of path costs against a plain Dijkstra.
#include "game/model/CellGrid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "game/model/GameConfig.h"
#include "support/game/GameConfigRig.h"

namespace {

// Hero 2 / 3 / 1.5 cells per second on normal / fast / slow ground, worker
// 1 / 1.5 / 0.75; bonuses multiply by 1.25 (hero) and 3 (worker).
test::GameDataFiles speedFiles() {
  // Base speeds and ground or bonus factors are set apart, so expected speeds are products: the
  // hero on fast ground with the bonus does 2 * 1.5 * 1.25 = 3.75 cells per second. Changing one
  // value here shifts the expected numbers of many tests below.
  test::GameDataFiles files;
  files.game =
      "<Game><HeroSpeed>2</HeroSpeed><HeroSpeedMan>1</HeroSpeedMan><kSlowCellSpeed>0.75</kSlowCellSpeed>"
      "<kFastCellSpeed>1.5</kFastCellSpeed><kHeroBonusSpeed>1.25</kHeroBonusSpeed>"
      "<kManBonusSpeed>3</kManBonusSpeed></Game>";
  return files;
}

// Stands in for the level that owns a grid. The getters hand out references to the plain fields,
// so a test switches a bonus by writing the field, and overlayBuilds tells how often the grid
// asked for a new overlay.
class FakeOwner : public cCellGridOwner {
public:
  bool& getBonusSpeedHero() override { return hero; }
  bool& getBonusSpeedMan() override { return man; }
  void buildFreeCellOverlay() override { ++overlayBuilds; }

  bool hero = false;
  bool man = false;
  int overlayBuilds = 0;
};

// Wraps the cells in a shared vector, the form the searches write into. Passing {} gives an empty
// path; passing cells makes it possible to see whether a search left the path alone.
PathPtr pathOf(std::vector<cPoint> cells) { return boost::make_shared<std::vector<cPoint>>(std::move(cells)); }

// Half the diagonal of a unit cell, about 0.7071. Kept in float so that the expected costs go
// through the same rounding as the grid's and can be compared exactly.
const float kHalfDiagonal = sqrtf(2.0f) / 2.0f;

// Gives each test its own configuration and an empty grid. rig_ is declared ahead of grid, so the
// configuration outlives the grid when the fixture is destroyed.
class CellGridTest : public ::testing::Test {
protected:
  CellGridTest() : rig_(speedFiles()) { rig_.build(); }

  // Rows top to bottom: '#' blocked, '.' free, 'f' fast, 's' slow, 'b' fast and slow.
  void draw(const std::vector<std::string>& rows) {
    // The first row sets the width. The rows must not be empty, and no later row may be shorter,
    // because the loop below reads rows[y][x] up to that width.
    grid.resize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < grid.getHeight(); ++y) {
      for (int x = 0; x < grid.getWidth(); ++x) {
        const char c = rows[y][x];
        // Writes the whole flag word: 1 blocked, 2 fast, 4 slow, 6 both. Free cells get an
        // explicit 0, since resize() keeps the flags of a map drawn before.
        grid.setFlags(cPoint(x, y), c == '#' ? 1 : c == 'f' ? 2 : c == 's' ? 4 : c == 'b' ? 6 : 0);
      }
    }
    // Single writes do not reset the finder, so without this call a second draw() in one test
    // could be searched with the neighbour lists of the first map.
    grid.invalidate();
  }

  test::GameConfigRig rig_;
  cCellGrid grid;
};

} // namespace

TEST_F(CellGridTest, ResizeKeepsSharedCellsAndClearsNewOnes) {
  grid.resize(3, 2);
  // 5 is blocked plus slow, in the last cell of the small grid. When width and height both grow,
  // this cell must keep its coordinates, not merely its place in the storage.
  grid.setFlags(cPoint(2, 1), 5);
  grid.setFlags(cPoint(0, 0), 1);
  grid.resize(4, 3);
  EXPECT_EQ(4, grid.getWidth());
  EXPECT_EQ(3, grid.getHeight());
  EXPECT_EQ(5, grid.getFlags(cPoint(2, 1)));
  EXPECT_EQ(1, grid.getFlags(cPoint(0, 0)));
  // Samples the added column, the added row, the new corner and the cell right below the one
  // holding 5, where a value copied with the wrong stride could turn up.
  for (const cPoint cell : {cPoint(3, 0), cPoint(3, 2), cPoint(0, 2), cPoint(2, 2)}) {
    EXPECT_EQ(0, grid.getFlags(cell));
  }
  // Shrinking keeps what still fits. Cell (2, 1) is now outside and reads as 0, though it held 5 a
  // moment ago.
  grid.resize(1, 1);
  EXPECT_EQ(1, grid.getFlags(cPoint(0, 0)));
  EXPECT_EQ(0, grid.getFlags(cPoint(2, 1)));
}

TEST_F(CellGridTest, CellsOutsideReadAsFreeAndRefuseWrites) {
  grid.resize(3, 2);
  struct Case {
    cPoint cell;
    bool inside;
  } const cases[] = {{cPoint(0, 0), true},  {cPoint(2, 1), true},   {cPoint(3, 0), false},
                     {cPoint(0, 2), false}, {cPoint(-1, 0), false}, {cPoint(0, -1), false}};
  // The cases take the first and last inside cell and one step past each of the four edges.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cell.x << ", " << c.cell.y);
    EXPECT_EQ(c.inside, grid.isInside(c.cell));
    if (c.inside) {
      // Two flags go on and one comes off, so the test sees that setting and clearing a flag
      // leaves the other bits of the cell as they were.
      grid.setFlag(c.cell, cCellGrid::Slow);
      grid.setFlag(c.cell, cCellGrid::Blocked);
      grid.clearFlag(c.cell, cCellGrid::Slow);
      EXPECT_TRUE(grid.isFlagSet(c.cell, cCellGrid::Blocked));
      EXPECT_TRUE(grid.isFlagClear(c.cell, cCellGrid::Slow));
    } else {
      // Writing outside throws, while reading there is allowed and gives 0. Code that looks at
      // neighbours can therefore read over the edge without checking first.
      EXPECT_THROW(grid.setFlags(c.cell, 1), std::out_of_range);
      EXPECT_EQ(0, grid.getFlags(c.cell));
      EXPECT_TRUE(grid.isFlagClear(c.cell, cCellGrid::Blocked));
    }
  }
}

TEST_F(CellGridTest, RectFlagsChangeOnlyInsideCells) {
  grid.resize(4, 3);
  // This overload takes a corner, a width and a height. Clipped to the 4 by 3 grid, the rectangle
  // leaves x 0..1 and y 1..2, the four '#' cells of the expected picture.
  grid.setRectFlags(cPoint(-1, 1), 3, 5, 1);  // x -1..1, y 1..5
  // This overload takes two corners, both included: x 3..9 on row 0 is cut down to the single cell
  // (3, 0).
  grid.setRectFlags(cPoint(3, 0), cPoint(9, 0), 4);
  // 2147483600 + 1000 is more than an int holds. If the right edge wrapped to a negative number,
  // the clipping would work on a false range, so the far corner must be computed without overflow.
  grid.setRectFlags(cPoint(2147483600, 0), 1000, 1000, 2);  // far off: touches nothing
  const std::vector<std::string> expected = {"...s", "##..", "##.."};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      const char c = expected[y][x];
      EXPECT_EQ(c == '#' ? 1 : c == 's' ? 4 : 0, grid.getFlags(cPoint(x, y))) << x << ", " << y;
    }
  }
}

TEST_F(CellGridTest, SpeedsFollowGroundWalkerAndBonus) {
  // Cells 0 to 4 are normal, blocked, fast, slow, and fast with slow. The table also asks for x -1
  // and x 5, just outside the row.
  draw({".#fsb"});
  struct Case {
    int x;
    bool worker;
    float plain;
    float bonus;
  } const cases[] = {
      {0, false, 2.0f, 2.5f},    {0, true, 1.0f, 3.0f},    {1, false, 2.0f, 2.5f},  // blocked: normal ground
      {2, false, 3.0f, 3.75f},   {2, true, 1.5f, 4.5f},    {3, false, 1.5f, 1.875f},
      {3, true, 0.75f, 2.25f},   {4, false, 3.0f, 3.75f},  {4, true, 1.5f, 4.5f},   // both bits: fast
      {-1, false, 2.0f, 2.5f},   {5, true, 1.0f, 3.0f},                              // outside: normal
  };
  FakeOwner owner;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << (c.worker ? " worker" : " hero"));
    // The owner set in the previous round has to go first, as this part checks that a grid without
    // an owner gives the plain speed.
    grid.setOwner(nullptr);
    EXPECT_EQ(c.plain, grid.getCellSpeed(c.x, 0, c.worker));
    grid.setOwner(&owner);
    // An owner with both bonuses off must give the same speed as no owner at all.
    owner.hero = owner.man = false;
    EXPECT_EQ(c.plain, grid.getCellSpeed(c.x, 0, c.worker));
    (c.worker ? owner.man : owner.hero) = true;
    // The bonus multiplies the ground speed: a worker on slow ground goes 1 * 0.75 * 3 = 2.25.
    // These speeds have exact float values, so exact comparison holds. The grid reads the flag at
    // each call, with no invalidate() in between.
    EXPECT_EQ(c.bonus, grid.getCellSpeed(c.x, 0, c.worker));
    (c.worker ? owner.hero : owner.man) = true;
    (c.worker ? owner.man : owner.hero) = false;
    // The two flags were just swapped, so only the bonus of the walker not asked about is on. The
    // speed has to fall back to the plain value.
    EXPECT_EQ(c.plain, grid.getCellSpeed(c.x, 0, c.worker)) << "the other walker's bonus";
  }
}

// A step costs the time for half of the first cell plus half of the second, each at its own speed.
// A worker going from slow (0, 1) to normal (0, 0) needs 0.5 / 0.75 + 0.5 / 1 = 1.167 seconds. A
// diagonal step uses half the diagonal in place of 0.5.
TEST_F(CellGridTest, StepCostsWalkHalfOfEachCell) {
  draw({"..f", "s.."});
  struct Case {
    const char* name;
    cPoint a, b;
    bool worker;
    float cost;
  } const cases[] = {
      {"straight", cPoint(0, 0), cPoint(1, 0), false, 0.5f / 2.0f + 0.5f / 2.0f},
      {"onto fast", cPoint(1, 0), cPoint(2, 0), false, 0.5f / 2.0f + 0.5f / 3.0f},
      {"worker off slow", cPoint(0, 1), cPoint(0, 0), true, 0.5f / 0.75f + 0.5f / 1.0f},
      {"diagonal", cPoint(0, 0), cPoint(1, 1), false, kHalfDiagonal / 2.0f + kHalfDiagonal / 2.0f},
      {"diagonal off slow", cPoint(0, 1), cPoint(1, 0), false, kHalfDiagonal / 1.5f + kHalfDiagonal / 2.0f},
      {"same cell", cPoint(2, 0), cPoint(2, 0), false, 0.5f / 3.0f + 0.5f / 3.0f},
      {"from outside", cPoint(-1, 0), cPoint(0, 0), false, 0.5f},
      {"diagonal from outside", cPoint(3, -1), cPoint(2, 0), true, kHalfDiagonal / 1.0f + kHalfDiagonal / 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Exact equality works because the table writes each cost as the same float divisions and sum,
    // first cell first. Two equal cells count as a straight step, and a cell outside the grid
    // costs as normal ground.
    EXPECT_EQ(c.cost, grid.stepCost(c.a.x, c.a.y, c.b.x, c.b.y, c.worker));
  }
}

TEST_F(CellGridTest, NeighboursAreFreeInsideCellsInClockwiseOrder) {
  // The centre cell is itself blocked, which must not matter: only the cells stepped onto are
  // tested for the flag.
  draw({"...", ".#.", "#.."});
  std::vector<cPathNeighbour> list = {{7, 7, 1.0f}};  // appended to, not replaced
  grid.getNeighbours(1, 1, list);
  // After the old entry the order is right, lower right, down, left, upper left, up, upper right,
  // with y growing downwards. The lower left (0, 2) is blocked and left out. The order is part of
  // the contract, because it settles which of several equally cheap paths a search finds.
  const std::vector<cPoint> cells = {cPoint(7, 7), cPoint(2, 1), cPoint(2, 2), cPoint(1, 2),
                                     cPoint(0, 1), cPoint(0, 0), cPoint(1, 0), cPoint(2, 0)};
  ASSERT_EQ(cells.size(), list.size());
  // Starts at 1 because entry 0 is the one that was in the list before the call. The costs are
  // those of the hero, hence the false for the worker argument.
  for (size_t i = 1; i < list.size(); ++i) {
    EXPECT_EQ(cells[i], cPoint(list[i].x, list[i].y)) << i;
    EXPECT_EQ(grid.stepCost(1, 1, list[i].x, list[i].y, false), list[i].cost) << i;
  }
  list.clear();
  grid.getNeighbours(-1, 3, list);  // outside, touching the corner (0, 2), which is blocked
  EXPECT_TRUE(list.empty());
  // From (-1, 2) the inside neighbours are (0, 1) and the blocked (0, 2), so one diagonal step is
  // left. The outside cell counts as normal ground: 0.7071 / 2 + 0.7071 / 2.
  grid.getNeighbours(-1, 2, list);
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ(cPoint(0, 1), cPoint(list[0].x, list[0].y));
  EXPECT_EQ(kHalfDiagonal / 2.0f + kHalfDiagonal / 2.0f, list[0].cost);
}

TEST_F(CellGridTest, EstimateIsStraightLineAtHeroSpeed) {
  // A 3 by 4 offset is 5 cells long, and at the hero's 2 cells per second that is 2.5 seconds. The
  // grid has no size here, so the estimate cannot depend on the map, and the sign of an offset
  // does not matter.
  EXPECT_EQ(sqrtf(25.0f) / 2.0f, grid.heuristic(0, 0, 3, -4));
  EXPECT_EQ(sqrtf(2.0f) / 2.0f, grid.heuristic(5, 5, 4, 4));
  EXPECT_EQ(0.0f, grid.heuristic(-3, 9, -3, 9));
}

TEST_F(CellGridTest, CellsAtTheIntLimitsFindNoWayWithoutOverflow) {
  draw({"...", "...", "..."});
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  // The distance between the two limits is 4294967295, about twice what an int holds, so the
  // difference has to be taken in a wider type.
  EXPECT_FLOAT_EQ(grid.heuristic(kMin, 0, kMax, 0), 4294967295.0f / 2.0f);
  // The searches put the start at the edge of the int range, where a neighbour at kMax + 1 would
  // overflow, then both ends, then only the goal with a start in the middle of the grid.
  const std::pair<cPoint, cPoint> searches[] = {{cPoint(kMax, 1), cPoint(2, 1)},
                                                {cPoint(kMax, kMax), cPoint(kMin, kMin)},
                                                {cPoint(1, 1), cPoint(kMin, kMax)}};
  for (const auto& search : searches) {
    SCOPED_TRACE(&search - searches);
    const PathPtr path = pathOf({});
    cPoint nearest;
    EXPECT_EQ(cCellGrid::NotFound, grid.findPath(search.first, search.second, path, nearest));
    EXPECT_TRUE(path->empty());
  }
}

TEST_F(CellGridTest, FindPathResults) {
  // When the goal cannot be entered, the reached cell nearest to it decides. If that cell touches
  // the goal, the result is NextToGoal with a path to it; if not, it is NotFound with only nearest
  // filled in. With the goal (3, 1) walled in, the walker gets to (1, 1), two cells away, so the
  // result is NotFound.
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    cPoint start, goal;
    int result;
    std::vector<cPoint> path;  // empty: untouched
    cPoint nearest;            // (-7, -7): untouched
  } const cases[] = {
      {"open diagonal", {"...", "...", "..."}, cPoint(0, 0), cPoint(2, 2), cCellGrid::Found,
       {cPoint(0, 0), cPoint(1, 1), cPoint(2, 2)}, cPoint(-7, -7)},
      {"same cell", {"...", "...", "..."}, cPoint(1, 1), cPoint(1, 1), cCellGrid::SameCell, {}, cPoint(-7, -7)},
      {"blocked goal, free left neighbour", {".....", "...#.", "....."}, cPoint(0, 1), cPoint(3, 1),
       cCellGrid::NextToGoal, {cPoint(0, 1), cPoint(1, 1), cPoint(2, 1)}, cPoint(2, 1)},
      {"goal walled in at 2 cells", {"..###", "..#.#", "..###"}, cPoint(0, 1), cPoint(3, 1),
       cCellGrid::NotFound, {}, cPoint(1, 1)},
      // The start touches the goal, but the walker stands there: it is no place to head for.
      {"blocked goal beside the start", {"#...."}, cPoint(1, 0), cPoint(0, 0), cCellGrid::NotFound, {},
       cPoint(2, 0)},
      {"start on a blocked cell", {"#..", "...", "..."}, cPoint(0, 0), cPoint(2, 0), cCellGrid::Found,
       {cPoint(0, 0), cPoint(1, 0), cPoint(2, 0)}, cPoint(-7, -7)},
      {"start without free neighbours", {".#.", "##.", "..."}, cPoint(0, 0), cPoint(2, 2), cCellGrid::NotFound,
       {}, cPoint(-1, -1)},
      {"start outside next to free cells", {"...", "...", "..."}, cPoint(-1, 1), cPoint(2, 1), cCellGrid::Found,
       {cPoint(-1, 1), cPoint(0, 1), cPoint(1, 1), cPoint(2, 1)}, cPoint(-7, -7)},
      {"goal outside, beside the grid", {"...", "...", "..."}, cPoint(0, 1), cPoint(3, 1),
       cCellGrid::NextToGoal, {cPoint(0, 1), cPoint(1, 1), cPoint(2, 1)}, cPoint(2, 1)},
      {"goal far outside", {"...", "...", "..."}, cPoint(0, 0), cPoint(40, -30), cCellGrid::NotFound, {},
       cPoint(2, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    draw(c.rows);
    // A path holding a cell that no case expects shows whether it was touched: SameCell and
    // NotFound must leave (9, 9) in it, and a successful search must replace it.
    const std::vector<cPoint> before = {cPoint(9, 9)};
    const PathPtr path = pathOf(before);
    // (-7, -7) marks a nearest that was never written. It differs from (-1, -1), which a search
    // writes when the start has no free neighbour at all.
    cPoint nearest(-7, -7);
    EXPECT_EQ(c.result, grid.findPath(c.start, c.goal, path, nearest));
    EXPECT_EQ(c.path.empty() ? before : c.path, *path);
    EXPECT_EQ(c.nearest, nearest);
  }
}

TEST_F(CellGridTest, PathCostsUseStartCellSpeed) {
  draw({"s..", "...", "..."});
  float cost = 0.0f;
  cPoint nearest;
  const PathPtr path = pathOf({});
  // Asks the finder directly, as its search also hands back the cost that findPath() does not
  // return. Leaving the slow start costs 0.5 / 1.5 + 0.5 / 2 = 0.583.
  ASSERT_EQ(cPathFinder::Found, grid.getFinder().search(0, 0, 1, 0, path, cost, nearest));
  EXPECT_EQ(0.5f / 1.5f + 0.5f / 2.0f, cost);
  // The start lies outside the grid and counts as normal ground, so its half of the step takes
  // 0.25 and the slow goal cell takes the rest.
  ASSERT_EQ(cPathFinder::Found, grid.getFinder().search(-1, 0, 0, 0, path, cost, nearest));
  EXPECT_EQ(0.5f / 2.0f + 0.5f / 1.5f, cost);
}

TEST_F(CellGridTest, InvalidateResetsTheFinderAndRebuildsTheOverlay) {
  draw({".........", "........."});
  const PathPtr path = pathOf({});
  cPoint nearest;
  ASSERT_EQ(cCellGrid::Found, grid.findPath(cPoint(0, 0), cPoint(8, 1), path, nearest));
  // The search must have left nodes behind, or the zero expected after invalidate() would prove
  // nothing.
  EXPECT_LT(0, grid.getFinder().getNodesInUse());
  grid.invalidate();  // no owner: only the finder
  EXPECT_EQ(0, grid.getFinder().getNodesInUse());

  FakeOwner owner;
  grid.setOwner(&owner);
  // Together the two cells close column 1 over the full height of the grid, so column 0 is cut off
  // from the rest.
  grid.setFlags(cPoint(1, 0), cCellGrid::Blocked);
  grid.setFlags(cPoint(1, 1), cCellGrid::Blocked);
  EXPECT_EQ(0, owner.overlayBuilds) << "single writes wait for invalidate";
  grid.invalidate();
  EXPECT_EQ(1, owner.overlayBuilds);
  // The same search succeeded before the wall went up, so NotFound shows that the finder no longer
  // uses what it learned about the open map.
  EXPECT_EQ(cCellGrid::NotFound, grid.findPath(cPoint(0, 0), cPoint(8, 1), path, nearest));
  // One column wide and two cells high with flags 0, this takes the wall away. The finder must
  // forget the wall without an invalidate(), or the next search would still fail.
  grid.setRectFlags(cPoint(1, 0), 1, 2, 0);
  EXPECT_EQ(1, owner.overlayBuilds) << "a rectangle resets the finder alone";
  EXPECT_EQ(cCellGrid::Found, grid.findPath(cPoint(0, 0), cPoint(8, 1), path, nearest));
}

// Without fast cells or bonus the estimate never overestimates and never drops
// faster than a step costs, so every path found is a cheapest one.
TEST_F(CellGridTest, PathCostsMatchDijkstraOnRandomGrids) {
  // A fixed seed gives the same grids on each run, so the round and the cells named in a failure
  // can be found again.
  std::mt19937 random(20261214);
  for (int round = 0; round < 60; ++round) {
    // Sides of 3 to 16 and 3 to 12 cells keep the reference search below affordable, as it scans
    // the whole grid for each cell it settles.
    const int width = 3 + static_cast<int>(random() % 14);
    const int height = 3 + static_cast<int>(random() % 10);
    grid.resize(width, height);
    const unsigned blockedPercent = 10 + random() % 35;
    for (int x = 0; x < width; ++x) {
      for (int y = 0; y < height; ++y) {
        if (random() % 100 < blockedPercent) grid.setFlags(cPoint(x, y), cCellGrid::Blocked);
        else if (random() % 4 == 0) grid.setFlags(cPoint(x, y), cCellGrid::Slow);
      }
    }
    grid.invalidate();
    for (int pair = 0; pair < 30; ++pair) {
      const cPoint start(static_cast<int>(random() % width), static_cast<int>(random() % height));
      const cPoint goal(static_cast<int>(random() % width), static_cast<int>(random() % height));
      // Equal cells and blocked goals have results of their own and no path to the goal to
      // compare. A blocked start stays in, because a walker may leave the blocked cell it stands
      // on.
      if (start == goal || grid.isFlagSet(goal, cCellGrid::Blocked)) continue;
      SCOPED_TRACE(testing::Message() << "round " << round << " from " << start.x << "," << start.y << " to "
                                      << goal.x << "," << goal.y);
      // Reference: Dijkstra in doubles over the grid's own steps.
      std::vector<double> best(width * height, INFINITY);
      std::vector<bool> done(width * height, false);
      // Columns are stored one after another, so a cell is taken apart again as current / height
      // and current % height. Both directions have to agree.
      auto index = [&](int x, int y) { return x * height + y; };
      best[index(start.x, start.y)] = 0.0;
      for (;;) {
        int current = -1;
        for (int i = 0; i < width * height; ++i) {
          // Picks the cheapest cell that is reached but not settled. With no negative step costs
          // its value is final, which is why it can be marked done at once.
          if (!done[i] && best[i] != INFINITY && (current < 0 || best[i] < best[current])) current = i;
        }
        if (current < 0) break;
        done[current] = true;
        std::vector<cPathNeighbour> steps;
        // The reference takes its steps from the grid itself, so a difference in the result points
        // at the search and not at the step costs.
        grid.getNeighbours(current / height, current % height, steps);
        for (const cPathNeighbour& s : steps) {
          double& b = best[index(s.x, s.y)];
          if (best[current] + s.cost < b) b = best[current] + s.cost;
        }
      }
      float cost = -1.0f;
      cPoint nearest;
      const PathPtr path = pathOf({});
      const int result = grid.getFinder().search(start.x, start.y, goal.x, goal.y, path, cost, nearest);
      const double expected = best[index(goal.x, goal.y)];
      // The finder has to agree that there is no way. The checks after this need a path, so the
      // pair ends here.
      if (expected == INFINITY) {
        EXPECT_EQ(cPathFinder::NotFound, result);
        continue;
      }
      ASSERT_EQ(cPathFinder::Found, result);
      // The finder adds floats and the reference doubles, so the allowance grows with the cost:
      // for 9 seconds it is 0.001.
      EXPECT_NEAR(expected, cost, 1e-4 * (1.0 + expected));
      // The path walks free neighbouring cells, and its steps add up to the cost.
      ASSERT_GE(path->size(), 2u);
      EXPECT_EQ(start, path->front());
      EXPECT_EQ(goal, path->back());
      double walked = 0.0;
      for (size_t i = 1; i < path->size(); ++i) {
        const cPoint a = (*path)[i - 1], b = (*path)[i];
        EXPECT_LE(std::abs(a.x - b.x), 1);
        EXPECT_LE(std::abs(a.y - b.y), 1);
        // Only the cell stepped onto is checked, since the first cell of the path may be blocked.
        EXPECT_TRUE(grid.isFlagClear(b, cCellGrid::Blocked));
        walked += grid.stepCost(a.x, a.y, b.x, b.y, false);
      }
      EXPECT_NEAR(expected, walked, 1e-4 * (1.0 + expected));
    }
  }
}

// Lists past the cache's room follow the hero bonus; cached ones keep the costs
// they were made with until the grid is invalidated.
TEST_F(CellGridTest, BonusReachesOnlyUncachedCellsUntilInvalidate) {
  FakeOwner owner;
  grid.setOwner(&owner);
  // 97 by 61 makes 5917 cells. The size matters: a smaller grid might fit into the cache and leave
  // no uncached cells to observe.
  grid.resize(97, 61);
  const PathPtr path = pathOf({});
  auto costTo = [&](const cPoint& goal) {
    float cost = 0.0f;
    cPoint nearest;
    EXPECT_EQ(cPathFinder::Found, grid.getFinder().search(0, 0, goal.x, goal.y, path, cost, nearest));
    return cost;
  };
  const cPoint far(96, 60);
  const float plain = costTo(far);
  // A cell has up to eight neighbours, so an eighth of the capacity is how many full lists have
  // room. The first search must have used more nodes than that, or the mixed case below would not
  // arise.
  ASSERT_LT(grid.getFinder().getCacheCapacity() / 8, grid.getFinder().getNodesInUse()) << "cells outgrow the cache";
  owner.hero = true;
  // Cells cached by the first search still cost the plain time and the others are asked again at
  // 1.25 times the speed, so the total lands between the plain and the full bonus cost.
  const float mixed = costTo(far);
  EXPECT_LT(mixed, plain);
  owner.hero = false;
  // Getting exactly the first cost back shows that the lists made during the bonus were not kept.
  EXPECT_EQ(plain, costTo(far));
  owner.hero = true;
  // Dropping the cached lists while the bonus is on makes the next search build them all with
  // bonus speeds.
  grid.invalidate();
  const float bonus = costTo(far);
  EXPECT_LT(bonus, mixed);
  // With every cell 1.25 times as fast the whole cost shrinks by that factor. The sums round
  // differently, hence the comparison with a small tolerance.
  EXPECT_FLOAT_EQ(plain / 1.25f, bonus);
}

namespace {

// The search written the plain way: a sorted list as the open list (new nodes
// behind equal f, a node whose predecessor's f exceeds its lowered f ahead of
// them), fresh nodes per search, the graph asked at every expansion.
struct PlainSearch {
  struct Node {
    // FLT_MAX stands for not reached yet, and parent -1 ends the walk back from the goal.
    float g = FLT_MAX, h = FLT_MAX, f = FLT_MAX;
    int parent = -1;
    bool open = false, closed = false;
  };

  // Returns 0 when the goal is reached and 1 when not, to be compared with the finder's own codes.
  // Start and goal must lie inside the grid, as both index the node array. nearest is filled in as
  // the search goes and matters to the caller only when the result is 1.
  int run(cCellGrid& grid, cPoint start, cPoint goal, std::vector<cPoint>& path, float& cost, cPoint& nearest) {
    const int height = grid.getHeight();
    auto index = [&](int x, int y) { return x * height + y; };
    std::vector<Node> nodes(grid.getWidth() * height);
    std::vector<int> open;  // cells, in list order
    auto f = [&](int cell) { return nodes[cell].f; };
    // A new node goes behind those of equal f, so among equals the one found first is expanded
    // first. This order decides which of several equally good paths comes out.
    auto insert = [&](int cell) {
      auto at = open.begin();
      while (at != open.end() && f(*at) <= f(cell)) ++at;
      open.insert(at, cell);
    };
    cost = 0.0f;
    const int first = index(start.x, start.y);
    nodes[first].g = 0.0f;
    nodes[first].h = grid.heuristic(start.x, start.y, goal.x, goal.y);
    nodes[first].f = nodes[first].h;
    nodes[first].open = true;
    open.push_back(first);
    float best = FLT_MAX;
    nearest = cPoint(-1, -1);
    while (!open.empty()) {
      const int cell = open.front();
      open.erase(open.begin());
      // The reference stays good for the whole expansion because nodes never changes its size.
      Node& n = nodes[cell];
      n.open = false;
      const cPoint at(cell / height, cell % height);
      // The goal is recognized when taken from the list, not when first seen, so a cheaper way
      // found while it waits is still used.
      if (at == goal) {
        path.clear();
        for (int c = cell; c >= 0; c = nodes[c].parent) path.insert(path.begin(), cPoint(c / height, c % height));
        cost = n.g;
        return 0;
      }
      n.closed = true;
      std::vector<cPathNeighbour> steps;
      grid.getNeighbours(at.x, at.y, steps);
      for (const cPathNeighbour& s : steps) {
        const int next = index(s.x, s.y);
        Node& m = nodes[next];
        const float g = n.g + s.cost;
        // A closed cell can get a cheaper g and a new parent too, but it is not put back into the
        // list. The finder is held to the same rule.
        if (m.open || m.closed) {
          if (m.g > g) {
            m.parent = cell;
            m.g = g;
            m.h = grid.heuristic(s.x, s.y, goal.x, goal.y);
            m.f = m.g + m.h;
            auto here = std::find(open.begin(), open.end(), next);
            // The node moves only if the one before it now has a larger f. In a list of f 3, 5, 6,
            // 8 the last, lowered to 5, moves ahead of the old 5; with 3, 5, 5, 8 it stays where
            // it is. m.open is tested first, because for a closed cell here is the end of the
            // list.
            if (m.open && here != open.begin() && f(*(here - 1)) > m.f) {
              open.erase(here);
              auto to = open.begin();
              while (to != open.end() && f(*to) < m.f) ++to;
              // The loop above stops at the first f not below the new one, so the moved node lands
              // ahead of its equals, unlike a new node in insert().
              open.insert(to, next);
            }
          }
        } else {
          m.parent = cell;
          m.g = g;
          m.h = grid.heuristic(s.x, s.y, goal.x, goal.y);
          m.f = m.g + m.h;
          m.open = true;
          insert(next);
        }
        // The start never counts as the nearest cell, and the strict comparison keeps the first of
        // several equally near ones. If nothing but the start is ever reached, nearest stays (-1,
        // -1).
        if (next != first && m.h < best) {
          best = m.h;
          nearest = cPoint(s.x, s.y);
        }
      }
    }
    return 1;
  }
};

} // namespace

// Open fields are full of ties; fast cells make the estimate too high, so closed
// cells get cheaper ways and open ones move. The finder must take the very same
// steps as the plain search, search after search on one warm grid.
TEST_F(CellGridTest, PathsMatchThePlainSearchExactly) {
  std::mt19937 random(1214);
  // Keeps nothing between runs, whereas the finder carries its caches from pair to pair.
  // Differences caused by leftovers of an earlier search therefore show up here.
  PlainSearch plain;
  int found = 0;
  for (int round = 0; round < 24; ++round) {
    const int width = 4 + static_cast<int>(random() % 40);
    const int height = 4 + static_cast<int>(random() % 30);
    grid.resize(width, height);
    const unsigned blockedPercent = random() % 40;
    for (int x = 0; x < width; ++x) {
      for (int y = 0; y < height; ++y) {
        const unsigned r = random() % 100;
        // Of the cells that are not blocked, about one in seven is fast and one in seven slow.
        // Each cell is written, free ones with 0, so no flag kept by resize() from the last round
        // remains.
        grid.setFlags(cPoint(x, y), r < blockedPercent ? 1 : r % 7 == 0 ? 2 : r % 7 == 1 ? 4 : 0);
      }
    }
    grid.invalidate();
    for (int pair = 0; pair < 25; ++pair) {
      const cPoint start(static_cast<int>(random() % width), static_cast<int>(random() % height));
      const cPoint goal(static_cast<int>(random() % width), static_cast<int>(random() % height));
      // Blocked goals are not skipped, so failed searches and their nearest cells are compared as
      // well.
      if (start == goal) continue;
      SCOPED_TRACE(testing::Message() << "round " << round << " from " << start.x << "," << start.y << " to "
                                      << goal.x << "," << goal.y);
      std::vector<cPoint> expectedPath;
      float expectedCost = 0.0f, cost = 0.0f;
      cPoint expectedNearest, nearest;
      const int expected = plain.run(grid, start, goal, expectedPath, expectedCost, expectedNearest);
      const PathPtr path = pathOf({});
      ASSERT_EQ(expected, grid.getFinder().search(start.x, start.y, goal.x, goal.y, path, cost, nearest));
      // Compared exactly: the same steps added in the same order give the same float, so even a
      // rounding difference would mean another order of work.
      EXPECT_EQ(expectedCost, cost);
      if (expected == 0) {
        ++found;
        ASSERT_EQ(expectedPath, *path);
      } else {
        EXPECT_EQ(expectedNearest, nearest);
      }
    }
  }
  // There are at most 24 * 25 = 600 pairs. More than 200 must have found a way, or the path
  // comparison would have been tested too little.
  EXPECT_LT(200, found);
}
