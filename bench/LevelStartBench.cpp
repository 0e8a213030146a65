// A level's fresh start (the demo level of the tests, on a 41 x 31 and a 97 x 61
// field) against one unit level change (cells flagged, grid invalidated, the
// free-cell overlay rebuilt) and against one overlay rebuild with the overlay
// shown (one picture per free cell). The scene and the goal controller are the
// tests' stand-ins. Ends with the level change's share of a fresh start and the
// overlay's share of a level change. Run: build/bench/bench_levelstartbench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "engine/ui/View.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "support/game/DemoLevel.h"
#include "support/game/LevelRig.h"

namespace {

std::map<std::string, double>& medians() {
  static std::map<std::string, double> values;
  return values;
}

std::unique_ptr<test::LevelRig> rigFor(int width, int height) {
  const std::string settings = "<settings><graphics width=\"" + std::to_string((width - 1) * 20) + "\" height=\"" +
                               std::to_string((height - 1) * 20) + "\"/></settings>";
  test::GameDataFiles files = test::demoLevelFiles(width, height);
  return std::make_unique<test::LevelRig>(files, settings);
}

void BM_FreshStart(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  auto level = rigFor(width, height);
  for (auto _ : state) {
    Game& game = level->start();
    game.startLevel(1);
    state.PauseTiming();
    level->stop();
    state.ResumeTiming();
  }
}

// The boulder toggles between a level that blocks its cell and one that frees it.
void levelChange(benchmark::State& state, bool overlayShown) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  auto level = rigFor(width, height);
  Game& game = level->start();
  game.startLevel(1);
  if (overlayShown) game.getFreeCellOverlay()->show();
  UnitPtr boulder = game.getUnitsByType().find(level->typeId(L"Boulder"))->second;
  int frames = 0;
  for (auto _ : state) {
    boulder->setLevel(1 - boulder->getLevel(), USTATE_IDLE);
    if (++frames % 16 == 0) {
      state.PauseTiming();
      Engine::cView::processDeferredDeletes();  // the frame's end
      state.ResumeTiming();
    }
  }
  level->stop();
}

void BM_UnitLevelChange(benchmark::State& state) { levelChange(state, false); }
void BM_UnitLevelChangeOverlayShown(benchmark::State& state) { levelChange(state, true); }

BENCHMARK(BM_FreshStart)->Args({41, 31})->Args({97, 61})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnitLevelChange)->Args({41, 31})->Args({97, 61})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnitLevelChangeOverlayShown)->Args({41, 31})->Args({97, 61})->Unit(benchmark::kMicrosecond);

class Reporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
        medians()[run.run_name.str()] = run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMillisecond ? 1000.0
                                                                                                            : 1.0);
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* size : {"41/31", "97/61"}) {
      const double start = medians()[std::string("BM_FreshStart/") + size];
      const double change = medians()[std::string("BM_UnitLevelChange/") + size];
      const double shown = medians()[std::string("BM_UnitLevelChangeOverlayShown/") + size];
      if (start <= 0.0) continue;
      std::printf("%s: level change %.1f us = %.2f %% of a fresh start (%.0f us); overlay shown %.1f us = %.2f %%\n",
                  size, change, 100.0 * change / start, start, shown, 100.0 * shown / start);
    }
  }
};

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
