// cCellGrid::findPath against a textbook A* (std::priority_queue, stale entries
// skipped, g and parents in grid-sized arrays kept between searches) over the same
// grids, neighbours, step costs and estimate; plus that baseline with an octile
// estimate for reference. Each case times the three interleaved, search by
// search, and reports medians, nodes expanded and heap allocations per search
// (counted by this program's own operator new). Run: build/bench/bench_cellgridbench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <queue>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "AllocationCounter.h"
#include "engine/core/Constants.h"
#include "engine/core/FileSystem.h"
#include "engine/core/String.h"
#include "engine/platform/ResourceManager.h"
#include "game/model/CellGrid.h"
#include "game/model/GameConfig.h"

namespace {

using Clock = std::chrono::steady_clock;

// A data root with the smallest configuration (hero speed 2, worker 1) and the
// engine services that GameConfig reads it through.
class ConfigRoot {
public:
  // Lays out the files first, then builds the services over them one after another, and installs
  // the configuration last, once it is complete. A failed step throws, so no case runs on a
  // half-made root.
  ConfigRoot() {
    // mkdtemp replaces the X's in place, so the name needs a writable buffer.
    std::string pattern = "/tmp/quillmoor-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern + "/";
    // Set before the services are built, so that a data folder looked up through this variable
    // falls inside the temporary one.
    setenv("XDG_DATA_HOME", (folder_ + "xdg").c_str(), 1);
    write("sys/constants.xml", "<constants><game app_directory='Quillmoor Bench'/></constants>");
    write("Game/Game.xml", "<Game/>");
    write("Units/StartPoint.xml", "<StartPoint><Parking><Row pos1=\"0 0\"/></Parking></StartPoint>");
    write("Resources/Resources.xml", "<Resources/>");
    write("Units/Units.xml", "<Units/>");
    files_ = std::make_unique<Engine::cFileSystem>(Engine::toWide(folder_), "pack");
    resources_ = std::make_unique<Engine::cResourceManager>();
    constants_ = std::make_unique<Engine::cConstants>("sys/constants.xml");
    config_ = std::make_unique<GameConfig>();
    GameConfig::install(config_.get());
  }
  // The installed pointer is cleared before its object goes, then the services are released in the
  // reverse of their construction. The folder goes last, and a failure to remove it lands in the
  // ignored error code instead of leaving the destructor as an exception.
  ~ConfigRoot() {
    GameConfig::install(nullptr);
    config_.reset();
    constants_.reset();
    resources_.reset();
    files_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

private:
  // The path is relative to the root, and its parent folders are created on the way, so files can
  // be written in any order.
  void write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(folder_ + path).parent_path());
    std::FILE* file = std::fopen((folder_ + path).c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write " + path);
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }

  // Ends with a slash, so that relative paths can be appended directly.
  std::string folder_;
  std::unique_ptr<Engine::cFileSystem> files_;
  std::unique_ptr<Engine::cResourceManager> resources_;
  std::unique_ptr<Engine::cConstants> constants_;
  std::unique_ptr<GameConfig> config_;
};

// The textbook search, wrapped like cCellGrid::findPath (nearest cell, second
// search towards a cell touching the goal) so that both do the same work.
class TextbookAStar {
public:
  // The arrays get their size here and keep it, so the grid must have its final dimensions before
  // this object is made.
  TextbookAStar(cCellGrid& grid, bool octile)
      : grid_(grid), octile_(octile), size_(grid.getWidth() * grid.getHeight()), g_(size_), parent_(size_),
        closed_(size_) {
    list_.reserve(8);
  }

  // Answers 2 when start and goal coincide, leaving path and nearest untouched, and 0 when the
  // first search reaches the goal. nearest is written only when that search fails.
  int findPath(const cPoint& start, const cPoint& goal, std::vector<cPoint>& path, cPoint& nearest) {
    if (start == goal) return 2;
    cPoint reached;
    if (search(start, goal, path, reached)) return 0;
    nearest = reached;
    if (reached != cPoint(-1, -1) &&
        grid_.heuristic(reached.x, reached.y, goal.x, goal.y) < 2.0f / getGameConfig().HeroSpeed &&
        search(start, reached, path, reached)) {
      return 3;
    }
    return 1;
  }

  // Adds up over all searches until the caller resets it; runCase zeroes it after its untimed
  // check.
  int64_t expansions = 0;

private:
  struct Entry {
    float f;
    int cell;
    bool operator<(const Entry& other) const { return f > other.f; }  // smallest f on top
  };
  // The heap's storage outlives each search.
  struct Open : std::priority_queue<Entry> {
    // The container c is a protected member of std::priority_queue, reachable only by deriving
    // from it. Clearing the vector keeps its capacity, so later searches push without allocating
    // until they need a larger heap.
    void clear() { c.clear(); }
  };

  // The octile estimate takes the shorter side as diagonal steps and the rest as straight ones,
  // then divides by the hero's speed. With dx 5, dy 2 and speed 2 that is (3 + 1.414 * 2) / 2,
  // about 2.91.
  float estimate(int x, int y, const cPoint& goal) const {
    if (!octile_) return grid_.heuristic(x, y, goal.x, goal.y);
    const float dx = std::abs(float(goal.x - x)), dy = std::abs(float(goal.y - y));
    const float straight = std::max(dx, dy) - std::min(dx, dy);
    return (straight + sqrtf(2.0f) * std::min(dx, dy)) / getGameConfig().HeroSpeed;
  }

  bool search(const cPoint& start, const cPoint& goal, std::vector<cPoint>& path, cPoint& nearest) {
    const int height = grid_.getHeight();
    // An infinite g marks a cell not yet seen, so the first cost found for it is always lower.
    // parent_ needs no reset: a parent is read only for cells given one in this search.
    std::fill(g_.begin(), g_.end(), INFINITY);
    std::fill(closed_.begin(), closed_.end(), 0);
    open_.clear();
    // Cells are numbered column by column. With height 31, cell (2, 5) is 2 * 31 + 5 = 67, and 67
    // / 31 and 67 % 31 give back 2 and 5.
    const int first = start.x * height + start.y;
    g_[first] = 0.0f;
    // The negative parent is what ends the walk in buildPath.
    parent_[first] = -1;
    open_.push(Entry{estimate(start.x, start.y, goal), first});
    float best = INFINITY;
    nearest = cPoint(-1, -1);
    while (!open_.empty()) {
      const int cell = open_.top().cell;
      open_.pop();
      // A cell is pushed again whenever a cheaper way to it turns up, and its older entries stay
      // in the heap. The first one popped closes the cell and the rest are dropped here.
      if (closed_[cell]) continue;
      const int x = cell / height, y = cell % height;
      // Tested when the cell is popped, not when it is first seen, so a cheaper way found while it
      // waits can still replace its parent. The goal itself is not counted as an expansion.
      if (x == goal.x && y == goal.y) {
        buildPath(cell, height, path);
        return true;
      }
      closed_[cell] = 1;
      ++expansions;
      list_.clear();
      grid_.getNeighbours(x, y, list_);
      for (const cPathNeighbour& step : list_) {
        const int next = step.x * height + step.y;
        const float g = g_[cell] + step.cost;
        const float h = estimate(step.x, step.y, goal);
        // The strict comparison keeps the first of several equally cheap parents and saves pushing
        // an entry that improves nothing.
        if (g < g_[next]) {
          g_[next] = g;
          parent_[next] = cell;
          open_.push(Entry{g + h, next});
        }
        // Any listed neighbour is a candidate, expanded or not, and the first of equals stays. The
        // start is left out, so nearest remains (-1, -1) when the start has no neighbours.
        if (next != first && h < best) {
          best = h;
          nearest = cPoint(step.x, step.y);
        }
      }
    }
    return false;
  }

  // Follows the parents back from the last cell, then reverses the list, so the path holds both
  // the start and the end cell.
  void buildPath(int cell, int height, std::vector<cPoint>& path) const {
    path.clear();
    for (int at = cell; at >= 0; at = parent_[at]) path.emplace_back(at / height, at % height);
    std::reverse(path.begin(), path.end());
  }

  cCellGrid& grid_;
  bool octile_;
  // Must stay declared before the arrays: members are initialised in declaration order, and the
  // arrays take their length from it.
  int size_;
  std::vector<float> g_;
  std::vector<int> parent_;
  std::vector<char> closed_;
  Open open_;
  std::vector<cPathNeighbour> list_;
};

using Pair = std::pair<cPoint, cPoint>;

// build receives a freshly resized grid, sets its flags and fills in the searches to run on it.
struct Case {
  std::string name;
  int width, height;
  std::function<void(cCellGrid&, std::vector<Pair>&)> build;
};

void openField(cCellGrid& grid, std::vector<Pair>& pairs) {
  pairs = {{cPoint(0, 0), cPoint(grid.getWidth() - 1, grid.getHeight() - 1)}};
}

// A perfect maze (recursive backtracker, fixed seed) on the odd cells, corner to corner.
void maze(cCellGrid& grid, std::vector<Pair>& pairs) {
  // Both sides must be odd, as in all the maze cases, or the far corner cell (w - 2, h - 2) would
  // not be one of the carved odd cells. For 41 x 31 it is (39, 29).
  const int w = grid.getWidth(), h = grid.getHeight();
  grid.setRectFlags(cPoint(0, 0), w, h, cCellGrid::Blocked);
  std::mt19937 random(7);
  std::vector<cPoint> stack = {cPoint(1, 1)};
  grid.setFlags(cPoint(1, 1), 0);
  // Steps of two keep both coordinates odd and leave one wall cell between neighbours.
  const cPoint moves[4] = {cPoint(2, 0), cPoint(0, 2), cPoint(-2, 0), cPoint(0, -2)};
  while (!stack.empty()) {
    const cPoint at = stack.back();
    std::vector<cPoint> open;
    for (const cPoint& m : moves) {
      const cPoint next = at + m;
      // The limits keep the outer ring blocked. A cell still blocked has not been visited yet, so
      // each is opened once and the maze gets no loops.
      if (next.x > 0 && next.y > 0 && next.x < w - 1 && next.y < h - 1 && grid.isFlagSet(next, cCellGrid::Blocked)) {
        open.push_back(next);
      }
    }
    // A dead end steps back to the previous cell; the carving is done when even the first cell has
    // no unvisited neighbour.
    if (open.empty()) {
      stack.pop_back();
      continue;
    }
    const cPoint next = open[random() % open.size()];
    // Opens the wall halfway: going from (1, 1) to (3, 1) clears (2, 1).
    grid.setFlags(cPoint((at.x + next.x) / 2, (at.y + next.y) / 2), 0);
    grid.setFlags(next, 0);
    stack.push_back(next);
  }
  pairs = {{cPoint(1, 1), cPoint(w - 2, h - 2)}};
}

// The goal is a building's blocked cell in the far corner: every reachable cell
// is explored, then the path to the cell beside it is searched.
void blockedGoal(cCellGrid& grid, std::vector<Pair>& pairs) {
  const int w = grid.getWidth(), h = grid.getHeight();
  // On 41 x 31 the block covers columns 37 to 39 and rows 27 to 29, with the goal (38, 28) at its
  // centre; the last column and row stay free.
  grid.setRectFlags(cPoint(w - 4, h - 4), 3, 3, cCellGrid::Blocked);
  pairs = {{cPoint(0, 0), cPoint(w - 3, h - 3)}};
}

// About 30% of the cells blocked at random; 64 random pairs of free cells.
void randomField(cCellGrid& grid, std::vector<Pair>& pairs) {
  const int w = grid.getWidth(), h = grid.getHeight();
  std::mt19937 random(20261214);
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) {
      if (random() % 100 < 30) grid.setFlags(cPoint(x, y), cCellGrid::Blocked);
    }
  }
  std::mt19937 pick(42);
  pairs.clear();
  // Draws until 64 pairs fit, so the grid must have at least two free cells. Nothing checks that
  // the two are connected, so some searches may fail to reach their goal.
  while (pairs.size() < 64) {
    const cPoint a(int(pick() % w), int(pick() % h)), b(int(pick() % w), int(pick() % h));
    if (a != b && grid.isFlagClear(a, cCellGrid::Blocked) && grid.isFlagClear(b, cCellGrid::Blocked)) {
      pairs.emplace_back(a, b);
    }
  }
}

// Sums the steps between consecutive cells; a path of one cell, or an empty one, costs 0.
float pathCost(const cCellGrid& grid, const std::vector<cPoint>& path) {
  float cost = 0.0f;
  for (size_t i = 1; i < path.size(); ++i) {
    cost += grid.stepCost(path[i - 1].x, path[i - 1].y, path[i].x, path[i].y, false);
  }
  return cost;
}

// Works on a copy, so the caller's samples keep their order. An even count gives the upper of the
// two middle values: 3 for {1, 2, 3, 4}.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// The times are medians in microseconds; the nodes and allocations are means per search.
struct Summary {
  std::string name;
  double finderUs, textbookUs, octileUs;
  double finderNodes, textbookNodes, octileNodes;
  double finderAllocs, textbookAllocs;
};
std::vector<Summary> gSummaries;

void runCase(benchmark::State& state, const Case& c, bool cold) {
  cCellGrid grid;
  grid.resize(c.width, c.height);
  std::vector<Pair> pairs;
  c.build(grid, pairs);
  grid.invalidate();
  TextbookAStar textbook(grid, false), octile(grid, true);
  const PathPtr path = boost::make_shared<std::vector<cPoint>>();
  std::vector<cPoint> other;
  // Room for every cell of the grid, so that storing a path does not show up as an allocation in
  // the timed searches.
  other.reserve(grid.getWidth() * grid.getHeight());
  path->reserve(grid.getWidth() * grid.getHeight());

  // Both must find paths of the same cost.
  for (const Pair& pair : pairs) {
    cPoint nearA(-1, -1), nearB(-1, -1), nearC(-1, -1);
    // This untimed pass over every pair also grows the textbook searches' heaps, so the timed ones
    // find their storage ready.
    const int a = grid.findPath(pair.first, pair.second, path, nearA);
    const int b = textbook.findPath(pair.first, pair.second, other, nearB);
    // Costs are compared, not cells, because different paths can be equally cheap. The tolerance
    // grows with the cost to absorb float rounding: a cost of 9 allows a difference of 0.001.
    if (a != b || ((a == 0 || a == 3) && std::abs(pathCost(grid, *path) - pathCost(grid, other)) >
                                               1e-4f * (1.0f + pathCost(grid, other)))) {
      state.SkipWithError("the finder and the textbook search disagree");
      return;
    }
    std::vector<cPoint> third;
    // Compared only when both reach the goal: on a miss, another estimate may pick another nearest
    // cell.
    if (octile.findPath(pair.first, pair.second, third, nearC) == 0 && a == 0 &&
        std::abs(pathCost(grid, third) - pathCost(grid, other)) > 1e-4f * (1.0f + pathCost(grid, other))) {
      state.SkipWithError("the octile search found another cost");
      return;
    }
  }
  // Keeps the check's expansions out of the averages. The finder's counter is not reset; its value
  // before the loop is subtracted instead.
  textbook.expansions = octile.expansions = 0;

  std::vector<double> finderTimes, textbookTimes, octileTimes;
  const size_t expected = static_cast<size_t>(state.max_iterations);
  finderTimes.reserve(expected);
  textbookTimes.reserve(expected);
  octileTimes.reserve(expected);
  size_t finderAllocs = 0, textbookAllocs = 0;
  const int64_t finderStart = grid.getFinder().getExpansions();
  size_t index = 0;
  for (auto _ : state) {
    // Takes the pairs in rotation: 6400 iterations over 64 random pairs search each one 100 times.
    const Pair& pair = pairs[index++ % pairs.size()];
    cPoint nearest;
    // Done before the clock starts, so a cold time holds what findPath has to do afterwards, not
    // the call to invalidate itself.
    if (cold) grid.invalidate();
    size_t before = bench::allocationCount();
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(grid.findPath(pair.first, pair.second, path, nearest));
    const auto t1 = Clock::now();
    finderAllocs += bench::allocationCount() - before;
    before = bench::allocationCount();
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(textbook.findPath(pair.first, pair.second, other, nearest));
    const auto t3 = Clock::now();
    textbookAllocs += bench::allocationCount() - before;
    benchmark::DoNotOptimize(octile.findPath(pair.first, pair.second, other, nearest));
    const auto t4 = Clock::now();
    const double finder = std::chrono::duration<double>(t1 - t0).count();
    // The library is told the finder's time alone; the other two reach the output through the
    // counters and the summary.
    state.SetIterationTime(finder);
    finderTimes.push_back(finder * 1e6);
    textbookTimes.push_back(std::chrono::duration<double>(t3 - t2).count() * 1e6);
    octileTimes.push_back(std::chrono::duration<double>(t4 - t3).count() * 1e6);
  }
  const double n = static_cast<double>(finderTimes.size());
  Summary s{c.name + (cold ? "/cold" : "/warm"),
            median(finderTimes),
            median(textbookTimes),
            median(octileTimes),
            double(grid.getFinder().getExpansions() - finderStart) / n,
            double(textbook.expansions) / n,
            double(octile.expansions) / n,
            double(finderAllocs) / n,
            double(textbookAllocs) / n};
  state.counters["finder_us"] = s.finderUs;
  state.counters["textbook_us"] = s.textbookUs;
  // A ratio of the medians, below 1 when the finder is faster.
  state.counters["ratio"] = s.finderUs / s.textbookUs;
  state.counters["octile_us"] = s.octileUs;
  state.counters["nodes"] = s.finderNodes;
  state.counters["textbook_nodes"] = s.textbookNodes;
  state.counters["allocs"] = s.finderAllocs;
  state.counters["textbook_allocs"] = s.textbookAllocs;
  gSummaries.push_back(s);
}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"open/41x31", 41, 31, openField},       {"open/97x61", 97, 61, openField},
      {"open/33x25", 33, 25, openField},       {"maze/41x31", 41, 31, maze},
      {"maze/97x61", 97, 61, maze},            {"maze/33x25", 33, 25, maze},
      {"blockedgoal/41x31", 41, 31, blockedGoal}, {"blockedgoal/97x61", 97, 61, blockedGoal},
      {"blockedgoal/33x25", 33, 25, blockedGoal}, {"random30/41x31", 41, 31, randomField},
  };
  return all;
}

} // namespace

int main(int argc, char** argv) {
  // Must come first and live until main returns, since the searches read the installed
  // configuration.
  ConfigRoot root;
  for (const Case& c : cases()) {
    for (const bool cold : {true, false}) {
      // The case is captured by reference, which holds because cases() returns a static list that
      // outlives the loop; cold is a loop variable and is copied.
      benchmark::RegisterBenchmark(("findPath/" + c.name + (cold ? "/cold" : "/warm")).c_str(),
                                   [&c, cold](benchmark::State& state) { runCase(state, c, cold); })
          ->UseManualTime()
          ->Iterations(c.name.rfind("random", 0) == 0 ? 6400 : 400)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\n%-26s %9s %9s %6s %9s %8s %8s %8s %7s %7s\n", "case (medians, per search)", "finder_us",
              "textbook", "ratio", "octile", "nodes", "tb_nodes", "oc_nodes", "allocs", "tb_alloc");
  for (const Summary& s : gSummaries) {
    std::printf("%-26s %9.2f %9.2f %6.2f %9.2f %8.1f %8.1f %8.1f %7.2f %7.2f\n", s.name.c_str(), s.finderUs,
                s.textbookUs, s.finderUs / s.textbookUs, s.octileUs, s.finderNodes, s.textbookNodes,
                s.octileNodes, s.finderAllocs, s.textbookAllocs);
  }
  for (const Summary& s : gSummaries) {
    // Prints nothing if a filter left this case out. The verdict does not affect the exit code,
    // and the allocation mean is 0 only if not one timed search allocated.
    if (s.name == "random30/41x31/warm") {
      const bool met = s.finderUs <= s.textbookUs && s.finderAllocs == 0.0;
      std::printf("\nGoal (random 30%% 41x31, warm): finder median %.2f us vs textbook %.2f us, %.2f allocations "
                  "per search: %s\n",
                  s.finderUs, s.textbookUs, s.finderAllocs, met ? "met" : "NOT met");
    }
  }
  return 0;
}
