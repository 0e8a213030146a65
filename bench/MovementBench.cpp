// Cost of walking heroes in a frame: 300 heroes on a 41 x 31 field, each
// walking a 20-cell path the path finder found with a tool in tow, their moves
// updated once (the units' signals move and turn the views), against the floor
// of a plain linear interpolation between the same cells that moves hero and
// tool through the same setters. Ends with the frame times, the ratio to the
// floor and to the 16.7 ms frame budget, and the heap allocations per frame
// while walking (counted by this program's own operator new). Walks that end
// are begun again outside the timed part.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include <boost/make_shared.hpp>

#include "AllocationCounter.h"
#include "RatioReporter.h"
#include "WalkCounts.h"
#include "game/behaviour/MoveActionItem.h"
#include "game/model/CellGrid.h"
#include "game/model/Game.h"
#include "support/game/WalkRig.h"

namespace {

constexpr int kHeroes = 300;
constexpr int kCells = 20;

struct Walker {
  UnitPtr hero;
  UnitPtr tool;
  PathPtr path;
  boost::shared_ptr<MoveActionItem> move;
  float time = 0.0f;  // the floor's clock along the path
};

struct Field {
  Field() {
    cCellGrid& grid = rig.game.getPathGrid();
    for (int i = 0; i < kHeroes; ++i) {
      Walker walker;
      const cPoint start(i % 21, i % 31);
      const cPoint goal(start.x + kCells - 1, std::min(30, std::max(0, start.y + i % 39 - 19)));
      walker.path = boost::make_shared<std::vector<cPoint>>();
      cPoint nearest;
      grid.findPath(start, goal, walker.path, nearest);
      if (walker.path->size() != static_cast<size_t>(kCells)) std::abort();
      walker.hero = rig.add(L"Hero", start);
      walker.tool = rig.addTool(walker.hero);
      walkers.push_back(walker);
    }
  }

  void begin(Walker& walker) {
    walker.hero->setCell(walker.path->front(), Engine::cVector2());
    walker.move = boost::make_shared<MoveActionItem>(walker.hero, walker.path, USTATE_MOVE, Engine::cVector2());
    walker.move->start();
    walker.time = 0.0f;
  }

  // The floor: the point at walker.time along straight lines between the cells'
  // walking points; the tool takes the hero's last point.
  void interpolate(Walker& walker, float dt) {
    const std::vector<cPoint>& path = *walker.path;
    walker.time += dt;
    const float cellTime = 0.5f;
    size_t segment = static_cast<size_t>(walker.time / cellTime);
    if (segment + 1 >= path.size()) {
      walker.time = 0.0f;
      segment = 0;
    }
    const float u = (walker.time - static_cast<float>(segment) * cellTime) / cellTime;
    const Engine::cVector2 a = rig.game.getCellPoint(path[segment]);
    const Engine::cVector2 b = rig.game.getCellPoint(path[segment + 1]);
    const Engine::cVector2 centre = rig.game.cellToScreen(path.front());
    const Engine::cVector2 point = a + (b - a) * u;
    walker.tool->setCellOffset(walker.hero->getCellOffset());
    walker.hero->setCellOffset(point - centre);
  }

  test::WalkRig rig;
  std::vector<Walker> walkers;
};

void WalkFrame(benchmark::State& state) {
  Field field;
  for (Walker& walker : field.walkers) field.begin(walker);
  for (auto _ : state) {
    for (Walker& walker : field.walkers) walker.move->update();
    bool ended = false;
    for (const Walker& walker : field.walkers) ended = ended || !walker.move->isRunning();
    if (!ended) continue;
    state.PauseTiming();
    for (Walker& walker : field.walkers) {
      if (!walker.move->isRunning()) field.begin(walker);
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kHeroes);
}
BENCHMARK(WalkFrame)->Unit(benchmark::kMicrosecond);

void LinearFloorFrame(benchmark::State& state) {
  Field field;
  const float dt = field.rig.timer.step;
  for (auto _ : state) {
    for (Walker& walker : field.walkers) field.interpolate(walker, dt);
  }
  state.SetItemsProcessed(state.iterations() * kHeroes);
}
BENCHMARK(LinearFloorFrame)->Unit(benchmark::kMicrosecond);

// Untimed: heap allocations over 600 frames of walking (no walk ends in them),
// and beside them the views' placements and turns in those frames.
void countAllocations() {
  Field field;
  for (Walker& walker : field.walkers) field.begin(walker);
  size_t placements = 0;
  size_t turns = 0;
  std::vector<boost::signals2::scoped_connection> counters;
  for (const Walker& walker : field.walkers) {
    for (const UnitPtr& unit : {walker.hero, walker.tool}) {
      counters.emplace_back(unit->connectMoved([&placements](const UnitPtr&) { ++placements; }));
      counters.emplace_back(unit->connectAngleChanged([&turns](const UnitPtr&) { ++turns; }));
    }
  }
  constexpr int kFrames = 600;
  const size_t before = bench::allocationCount();
  for (int frame = 0; frame < kFrames; ++frame) {
    for (Walker& walker : field.walkers) walker.move->update();
  }
  const size_t allocations = bench::allocationCount() - before;
  for (const Walker& walker : field.walkers) {
    if (!walker.move->isRunning()) std::abort();
  }
  std::fputs(WalkCounts{allocations, placements, turns, kFrames}.report().c_str(), stdout);
}

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(benchmark::ConsoleReporter::OO_None);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.ratio("300 walks: frame / linear floor (goal <= 3x):", "WalkFrame", "LinearFloorFrame");
  const double walk = reporter.time("WalkFrame");
  if (walk > 0.0) std::printf("%-52s %.2f%%\n", "300 walks: share of the 16.7 ms frame budget:", walk / 16667.0 * 100.0);
  countAllocations();
  benchmark::Shutdown();
  return 0;
}
