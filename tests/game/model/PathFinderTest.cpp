// The A* finder over hand-made graphs: tie order, the nearest cell, the node
// store's blocks and the neighbour cache.
#include "game/model/PathFinder.h"

#include <map>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

using Cell = std::pair<int, int>;

// Cells with explicit steps and estimates (0 where none is given); remembers
// which cells it was asked about, in order.
class TableGraph : public cPathGraph {
public:
  // Steps stay in the order they are added and getNeighbours hands them out in that order, so the
  // order of these calls decides ties in the tests below.
  void step(Cell from, Cell to, float cost) { steps[from].push_back(cPathNeighbour{to.first, to.second, cost}); }
  void twoWay(Cell a, Cell b, float cost) {
    step(a, b, cost);
    step(b, a, cost);
  }
  // A line (0, 0) - (1, 0) - ... - (count - 1, 0), both ways, steps of 1.
  void line(int count) {
    // Stops at x + 1 < count, so line(3) links 0-1 and 1-2 only. An inner cell lists its left
    // neighbour before its right one; the two end cells have a single neighbour.
    for (int x = 0; x + 1 < count; ++x) twoWay({x, 0}, {x + 1, 0}, 1.0f);
  }

  // The goal (x2, y2) plays no part: an estimate belongs to the cell alone, so a table fits one
  // goal at a time. With no estimates the finder goes by path cost only.
  float heuristic(int x1, int y1, int x2, int y2) const override {
    const auto found = estimates.find({x1, y1});
    return found == estimates.end() ? 0.0f : found->second;
  }
  void getNeighbours(int x, int y, std::vector<cPathNeighbour>& list) override {
    // Noted before the lookup, so a cell without steps still shows up as expanded.
    asked.push_back({x, y});
    const auto found = steps.find({x, y});
    // Appends and leaves what is already in the list, so clearing it is up to the caller.
    if (found != steps.end()) list.insert(list.end(), found->second.begin(), found->second.end());
  }

  std::map<Cell, std::vector<cPathNeighbour>> steps;
  std::map<Cell, float> estimates;
  std::vector<Cell> asked;
};

// Tests fill the path with a marker cell to see whether a search replaced it or left it alone.
PathPtr pathOf(std::vector<cPoint> cells) { return boost::make_shared<std::vector<cPoint>>(std::move(cells)); }

struct Outcome {
  int result;
  float cost;
  cPoint nearest;
};

Outcome search(cPathFinder& finder, Cell start, Cell goal, const PathPtr& path) {
  // Start values no search here should give back: a nearest cell still at (-7, -7) was not
  // written, while (-1, -1) is the finder's own answer for no cell.
  Outcome outcome{-1, -1.0f, cPoint(-7, -7)};
  outcome.result =
      finder.search(start.first, start.second, goal.first, goal.second, path, outcome.cost, outcome.nearest);
  return outcome;
}

// No graph here has a step to this cell, so a search for it runs until nothing is left to expand.
const Cell kNowhere{99, 99};

} // namespace

// With start equal to goal the cost is set to 0, but the path and nearest cell keep their old
// values, the graph is not asked and no node is used.
TEST(PathFinder, SameCellTouchesNothing) {
  TableGraph graph;
  graph.line(3);
  cPathFinder finder(&graph, 250, 6);
  const PathPtr path = pathOf({cPoint(5, 5)});
  const Outcome outcome = search(finder, {1, 0}, {1, 0}, path);
  EXPECT_EQ(cPathFinder::SameCell, outcome.result);
  EXPECT_EQ(0.0f, outcome.cost);
  EXPECT_EQ(cPoint(-7, -7), outcome.nearest);
  EXPECT_EQ(std::vector<cPoint>{cPoint(5, 5)}, *path);
  EXPECT_TRUE(graph.asked.empty());
  EXPECT_EQ(0, finder.getNodesInUse());
}

TEST(PathFinder, PathsRunFromStartToGoalWithTheirCost) {
  struct Case {
    const char* name;
    Cell goal;
    std::vector<cPoint> path;
    float cost;
  } const cases[] = {
      {"neighbour", {1, 0}, {cPoint(0, 0), cPoint(1, 0)}, 1.0f},
      {"two steps", {2, 0}, {cPoint(0, 0), cPoint(1, 0), cPoint(2, 0)}, 2.0f},
      {"four steps", {4, 0}, {cPoint(0, 0), cPoint(1, 0), cPoint(2, 0), cPoint(3, 0), cPoint(4, 0)}, 4.0f},
  };
  TableGraph graph;
  graph.line(5);
  // One finder serves all cases, so each search after the first also shows that nodes and cached
  // lists left by the one before do no harm.
  cPathFinder finder(&graph, 250, 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PathPtr path = pathOf({cPoint(9, 9)});
    const Outcome outcome = search(finder, {0, 0}, c.goal, path);
    EXPECT_EQ(cPathFinder::Found, outcome.result);
    // Exact comparison is fine: sums of small whole numbers have no rounding error in a float.
    EXPECT_EQ(c.cost, outcome.cost);
    // The marker (9, 9) must be gone: a found path replaces the old content and holds both start
    // and goal.
    EXPECT_EQ(c.path, *path);
  }
}

// Expanding (0, 0) reaches the goal at cost 10 and (1, 0) at 1. (1, 0) is taken first and lowers
// the goal to 1 + 1 = 2; stopping at first reach would have returned 10.
TEST(PathFinder, GoalIsTestedWhenTakenNotWhenFirstReached) {
  TableGraph graph;
  graph.step({0, 0}, {5, 0}, 10.0f);  // reached first, dearer
  graph.step({0, 0}, {1, 0}, 1.0f);
  graph.step({1, 0}, {5, 0}, 1.0f);
  cPathFinder finder(&graph, 250, 6);
  const PathPtr path = pathOf({});
  const Outcome outcome = search(finder, {0, 0}, {5, 0}, path);
  EXPECT_EQ(cPathFinder::Found, outcome.result);
  EXPECT_EQ(2.0f, outcome.cost);
  EXPECT_EQ((std::vector<cPoint>{cPoint(0, 0), cPoint(1, 0), cPoint(5, 0)}), *path);
}

// A step of FLT_MAX counts as no way at all: its target does not even become the nearest cell,
// which stays (-1, -1).
TEST(PathFinder, StepsOfTheLargestFloatAreNeverTaken) {
  TableGraph graph;
  graph.step({0, 0}, {1, 0}, FLT_MAX);
  cPathFinder finder(&graph, 250, 6);
  const Outcome outcome = search(finder, {0, 0}, {1, 0}, pathOf({}));
  EXPECT_EQ(cPathFinder::NotFound, outcome.result);
  EXPECT_EQ(cPoint(-1, -1), outcome.nearest);
}

// Equal ways and equal estimates are settled the same way every time: the order
// in which cells are expanded shows it (a fresh finder asks each cell once).
TEST(PathFinder, TiesKeepTheirOrder) {
  struct Case {
    const char* name;
    void (*build)(TableGraph&);
    std::vector<Cell> expanded;
  } const cases[] = {
      {"equal f: first inserted first",
       [](TableGraph& g) {
         g.step({0, 0}, {1, 0}, 1.0f);
         g.step({0, 0}, {2, 0}, 1.0f);
       },
       {{0, 0}, {1, 0}, {2, 0}}},
      {"equal f, other order",
       [](TableGraph& g) {
         g.step({0, 0}, {2, 0}, 1.0f);
         g.step({0, 0}, {1, 0}, 1.0f);
       },
       {{0, 0}, {2, 0}, {1, 0}}},
      // (3, 0) drops from 5 to 2 behind a 3: it goes ahead of the older 2.
      {"repositioned goes ahead of equals",
       [](TableGraph& g) {
         g.step({0, 0}, {1, 0}, 2.0f);
         g.step({0, 0}, {2, 0}, 3.0f);
         g.step({0, 0}, {3, 0}, 5.0f);
         g.step({0, 0}, {4, 0}, 1.0f);
         // Taking (4, 0) at 1 offers (3, 0) a cost of 1 + 1 = 2 in place of 5, which moves it
         // forward past (2, 0) at 3.
         g.step({4, 0}, {3, 0}, 1.0f);
       },
       {{0, 0}, {4, 0}, {3, 0}, {1, 0}, {2, 0}}},
      // Right behind an equal f it stays where it stands.
      {"repositioned behind an equal stays",
       [](TableGraph& g) {
         g.step({0, 0}, {1, 0}, 2.0f);
         g.step({0, 0}, {3, 0}, 5.0f);
         g.step({0, 0}, {4, 0}, 1.0f);
         // Here too (3, 0) drops from 5 to 2, but the entry just before it is (1, 0) at 2, which
         // is not dearer, so nothing moves.
         g.step({4, 0}, {3, 0}, 1.0f);
       },
       {{0, 0}, {4, 0}, {1, 0}, {3, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableGraph graph;
    c.build(graph);
    cPathFinder finder(&graph, 250, 6);
    // The unreachable goal makes the finder expand every cell it can reach, so the asked list
    // holds the complete order.
    EXPECT_EQ(cPathFinder::NotFound, search(finder, {0, 0}, kNowhere, pathOf({})).result);
    EXPECT_EQ(c.expanded, graph.asked);
  }
}

// Both ways cost 2. (1, 1) with f = 1 + 1 entered the queue before (2, 0) with f = 2 + 0, so it is
// expanded before the goal is taken; its equal offer must not replace the parent (1, 0).
TEST(PathFinder, FirstOfTwoEqualWaysStays) {
  TableGraph graph;
  graph.step({0, 0}, {1, 0}, 1.0f);
  graph.step({0, 0}, {1, 1}, 1.0f);
  graph.step({1, 0}, {2, 0}, 1.0f);
  graph.step({1, 1}, {2, 0}, 1.0f);
  graph.estimates = {{{0, 0}, 2.0f}, {{1, 0}, 1.0f}, {{1, 1}, 1.0f}};
  cPathFinder finder(&graph, 250, 6);
  const PathPtr path = pathOf({});
  EXPECT_EQ(cPathFinder::Found, search(finder, {0, 0}, {2, 0}, path).result);
  EXPECT_EQ((std::vector<cPoint>{cPoint(0, 0), cPoint(1, 0), cPoint(2, 0)}), *path);
}

// Only the estimate decides, not the cost of getting there; on equal estimates the cell examined
// first is kept.
TEST(PathFinder, NearestCellIsTheExaminedCellClosestToTheGoal) {
  struct Case {
    const char* name;
    std::map<Cell, float> estimates;
    cPoint nearest;
  } const cases[] = {
      {"smallest estimate", {{{0, 0}, 5.0f}, {{1, 0}, 3.0f}, {{2, 0}, 1.0f}}, cPoint(2, 0)},
      {"first of equals", {{{0, 0}, 5.0f}, {{1, 0}, 1.0f}, {{2, 0}, 1.0f}}, cPoint(1, 0)},
      // The start, met again from its neighbour, is where the walker stands.
      {"never the start", {{{0, 0}, 1.0f}, {{1, 0}, 3.0f}, {{2, 0}, 4.0f}}, cPoint(1, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableGraph graph;
    graph.line(3);
    graph.estimates = c.estimates;
    cPathFinder finder(&graph, 250, 6);
    const PathPtr path = pathOf({cPoint(8, 8)});
    const Outcome outcome = search(finder, {0, 0}, kNowhere, path);
    EXPECT_EQ(cPathFinder::NotFound, outcome.result);
    EXPECT_EQ(c.nearest, outcome.nearest);
    // A failed search reports the nearest cell but leaves the caller's path as it was.
    EXPECT_EQ(std::vector<cPoint>{cPoint(8, 8)}, *path);
  }
}

// The start is not offered as its own nearest cell, so with no neighbours the answer is (-1, -1).
TEST(PathFinder, StartWithoutNeighboursFindsNothingNear) {
  TableGraph graph;
  cPathFinder finder(&graph, 250, 6);
  const Outcome outcome = search(finder, {3, 3}, {4, 3}, pathOf({}));
  EXPECT_EQ(cPathFinder::NotFound, outcome.result);
  EXPECT_EQ(cPoint(-1, -1), outcome.nearest);
}

TEST(PathFinder, NodeBlocksGrowAndResetToTheFirst) {
  TableGraph graph;
  graph.line(300);
  cPathFinder finder(&graph, 250, 6);
  const PathPtr path = pathOf({});
  EXPECT_EQ(cPathFinder::Found, search(finder, {0, 0}, {299, 0}, path).result);
  EXPECT_EQ(300u, path->size());
  // 300 cells need one node each: 250 fill the first block and the other 50 open a second.
  EXPECT_EQ(2, finder.getBlockCount());
  EXPECT_EQ(300, finder.getNodesInUse());
  // A second search meets every node again under its new stamp.
  EXPECT_EQ(cPathFinder::Found, search(finder, {299, 0}, {0, 0}, path).result);
  EXPECT_EQ(cPoint(299, 0), path->front());
  EXPECT_EQ(300, finder.getNodesInUse());
  // Reset keeps one block, gives up the others and empties the neighbour cache; the finder must
  // work again straight after.
  finder.reset();
  EXPECT_EQ(1, finder.getBlockCount());
  EXPECT_EQ(0, finder.getNodesInUse());
  EXPECT_EQ(0, finder.getCachedNeighbours());
  EXPECT_EQ(cPathFinder::Found, search(finder, {0, 0}, {10, 0}, path).result);
  EXPECT_EQ(11u, path->size());
}

// Lists that do not fit the cache are asked for at every expansion and give
// the same steps; cached ones are asked for once until a reset.
TEST(PathFinder, FullNeighbourCacheAsksTheGraphAgain) {
  TableGraph graph;
  graph.line(5);
  cPathFinder finder(&graph, 2, 2);  // room for four entries: (0, 0) and one inner cell
  const PathPtr path = pathOf({});
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    graph.asked.clear();
    const Outcome outcome = search(finder, {0, 0}, {4, 0}, path);
    EXPECT_EQ(cPathFinder::Found, outcome.result);
    EXPECT_EQ(4.0f, outcome.cost);
    EXPECT_EQ(5u, path->size());
    const std::vector<Cell> asked = round == 0 ? std::vector<Cell>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}
                                               : std::vector<Cell>{{2, 0}, {3, 0}};
    EXPECT_EQ(asked, graph.asked);
    EXPECT_EQ(3, finder.getCachedNeighbours());
  }
  finder.reset();
  graph.asked.clear();
  search(finder, {0, 0}, {4, 0}, path);
  // With the cache emptied, (0, 0) and (1, 0) are asked for again as well, giving four requests
  // and not two.
  EXPECT_EQ(4u, graph.asked.size());
}
