// Cost of one frame of a level in play, Game::update with everything it drives
// (the tutorial, the goal controller and every running item), at a fixed step of
// 1/60 s over 100, 300 and 1,000 units: a tenth heroes at work on roads, a
// third plants producing, the rest animals growing under their own upgrade, and
// a quake shaking every standing unit. The work, runs and quake are made long
// enough never to end while timed. Ends with the cost per unit at each size and
// the 300-unit frame's share of the 16.7 ms budget. Rendering is not included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "game/behaviour/CataclysmActionItem.h"
#include "game/behaviour/GameController.h"
#include "game/behaviour/ProduceActionItem.h"
#include "game/behaviour/UpgradeActionItem.h"
#include "game/model/CataclysmRecord.h"
#include "game/model/Game.h"
#include "host/FakeClock.h"
#include "support/StepTimer.h"
#include "support/game/ControllerLevel.h"

namespace {

constexpr float kLong = 1.0e6f;  // seconds: nothing ends while timed

class Field {
public:
  explicit Field(int units) : timer_(clock_, 1.0f / 60.0f) {
    GameController& controller = level_.controller;
    const int heroes = units / 10;
    const int plants = units / 3;
    for (int i = 0; i < units; ++i) {
      const cPoint cell(1 + i % 30, 1 + (i / 30) % 22);
      if (i < heroes) {
        const UnitPtr road = level_.add(L"Road", 0, cell);
        road->getCurrentUpgrade()->UpgradeTime = kLong;
        const UnitPtr hero = level_.add(L"hero", 0, cell);
        run(controller, boost::make_shared<UpgradeActionItem>(hero, road, UnitPtr()));
      } else if (i < heroes + plants) {
        const UnitPtr plant = level_.add(L"Plant", 0, cell);
        plant->getCurrentUpgrade()->ProduceTime = kLong;
        run(controller, boost::make_shared<ProduceActionItem>(plant));
      } else {
        const UnitPtr goat = level_.add(L"Goat", 0, cell);
        goat->getCurrentUpgrade()->UpgradeTime = kLong;
        run(controller, boost::make_shared<UpgradeActionItem>(UnitPtr(), goat, UnitPtr()));
      }
    }
    CataclysmRecord quake;
    quake.Duration = 1000000;
    quake.RichterPoints = 1;
    level_.game.getCataclysms().push_back(quake);
    run(controller, boost::make_shared<CataclysmActionItem>(0));
    level_.game.update();  // the first frame drops the help and starts the quake's legs
  }

  void frame() { level_.game.update(); }

private:
  static void run(GameController& controller, const ActionItemPtr& item) {
    item->connectStarted([&controller](ActionItemPtr started) { controller.registerGoal(started); });
    item->start();
  }

  test::ControllerLevel level_;
  host::FakeClock clock_;
  test::StepTimer timer_;
};

void BM_LevelUpdate(benchmark::State& state) {
  const int units = static_cast<int>(state.range(0));
  Field field(units);
  for (auto _ : state) field.frame();
  state.counters["ns_per_unit"] = benchmark::Counter(static_cast<double>(units),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

BENCHMARK(BM_LevelUpdate)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

class Reporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
        cpuNs_[run.run_name.args] = run.GetAdjustedCPUTime() * 1000.0;  // reported in us
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double lowest = 0.0, highest = 0.0;
    for (const char* units : {"100", "300", "1000"}) {
      const auto it = cpuNs_.find(units);
      if (it == cpuNs_.end()) continue;
      const double perUnit = it->second / std::stod(units);
      lowest = lowest == 0.0 ? perUnit : std::min(lowest, perUnit);
      highest = std::max(highest, perUnit);
      std::printf("%5s units: %9.1f us per update, %6.1f ns per unit\n", units, it->second / 1000.0, perUnit);
    }
    const auto at300 = cpuNs_.find("300");
    if (at300 != cpuNs_.end()) {
      std::printf("300 units: share of the 16.7 ms frame budget: %.2f%% (goal: update under 1 ms)\n",
                  100.0 * at300->second / 16.7e6);
    }
    if (lowest > 0.0) std::printf("cost per unit, highest / lowest (goal < 1.5x): %.2fx\n", highest / lowest);
  }

private:
  std::map<std::string, double> cpuNs_;
};

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
