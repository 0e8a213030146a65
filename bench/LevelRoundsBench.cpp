// What a level leaves behind: shipped level 6 started and left 300 times as the
// player does it (the play state changed to and away from, its load screen and
// briefing passed, a few frames played), afresh and by Continue, beside the same
// rounds as the level tests' rig makes them (a fresh Game on one lasting level
// view). Counters per round: heap bytes still in use (the engine heap's own
// count, or glibc's when the build has the engine heap off) and resident bytes,
// taken after 5 rounds to warm up; the baseline is the heap bytes a level holds
// while it runs. Ends with the bytes kept per round as a share of a level.
// Run: build/bench/bench_levelroundsbench
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Heap.h"
#include "engine/core/Profiles.h"
#include "engine/platform/Sound.h"
#include "game/behaviour/GameController.h"
#include "game/model/Game.h"
#include "game/scene/GameSounds.h"
#include "game/scene/Tutorial.h"
#include "game/states/BriefState.h"
#include "game/states/GameEngine.h"
#include "game/states/ModalTutorState.h"
#include "game/states/PlayState.h"
#include "support/ScopedEnv.h"
#include "support/UiInputRig.h"
#include "support/game/LevelRig.h"
#include "tools/game/ShippedTree.h"

namespace {

constexpr int kLevel = 6;
constexpr int kRounds = 300;
constexpr int kWarmUp = 5;

// Where a left level goes (the map, as far as the play state is concerned).
class ElsewhereState : public CGameState {
public:
  void Init() override {}
  void Cleanup() override {}
  void Pause() override {}
  void Resume() override {}
  void Update(CGameEngine&) override {}
};

double residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096.0;
}

double heapBytes() {
  if (Engine::cHeap* heap = Engine::globalHeap()) return static_cast<double>(heap->bytesInUse());
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

// The shipped data tree, a player's profile, the frame loop and sound on SDL's
// dummy driver: what the play state and its overlays stand on.
struct Surroundings {
  Surroundings() : level(test::shippedGameDataFiles(), test::shippedTreeFile("sys/settings.xml")) {
    sound = std::make_unique<Engine::cSound>();
    sounds = std::make_unique<cGameSounds>();
    level.rig.startProfile(L"Ann");
    CGameEngine::instance().setLevelPath(L"");
    BriefState::instance()->Create();
    ModalTutorState::instance()->Create();
  }
  test::ScopedEnv driver{"SDL_AUDIODRIVER", std::string("dummy")};
  test::UiInputRig ui;
  test::LevelRig level;
  std::unique_ptr<Engine::cSound> sound;
  std::unique_ptr<cGameSounds> sounds;
  ElsewhereState elsewhere;
};

Surroundings* surroundings = nullptr;

// Heap bytes in use while the level runs, beyond those before it started.
double levelBytes = 0.0;

void playStateRound(bool resume) {
  CGameEngine& engine = CGameEngine::instance();
  CPlayState& play = CPlayState::instance();
  const double before = heapBytes();
  Engine::cProfiles::setProp<int>(L"CurrentLevel", kLevel);
  engine.setContinueGame(resume);
  engine.changeState(&play);
  for (int frame = 0; frame < 40 && !play.isLevelRunning(); ++frame) surroundings->ui.frame();
  while (engine.getStateCount() > 1) engine.popState();  // the briefing
  surroundings->ui.frame(5);
  levelBytes = heapBytes() - before;
  engine.changeState(&surroundings->elsewhere);  // leaving saves the level
  surroundings->ui.frame(2);
}

void rigRound(bool resume) {
  // The rig's level view, which the play state's rounds let go.
  if (CPlayState::instance().getLevelView() == nullptr) {
    CPlayState::instance().makeRootView();
    surroundings->level.levelView = CPlayState::instance().getLevelView();
  }
  Engine::cProfiles::setProp<int>(L"CurrentLevel", kLevel);
  surroundings->level.stop();
  cTutorial::instance().reset();
  Game& game = surroundings->level.start();
  if (resume) {
    game.loadSavedLevel();
  } else {
    game.startLevel(kLevel);
    game.getController().startLevel();
  }
  for (int frame = 0; frame < 5; ++frame) game.update();
  game.saveLevel();
}

void rounds(benchmark::State& state, void (*round)(bool)) {
  const bool resume = state.range(0) != 0;
  for (int i = 0; i < kWarmUp; ++i) round(false);  // also leaves a save to continue
  const double heap = heapBytes();
  const double resident = residentBytes();
  for (auto _ : state) round(resume);
  const double count = static_cast<double>(state.iterations());
  state.counters["heap_bytes_per_round"] = (heapBytes() - heap) / count;
  state.counters["resident_bytes_per_round"] = (residentBytes() - resident) / count;
  if (round == playStateRound) state.counters["level_heap_bytes"] = levelBytes;
}

void BM_PlayStateRounds(benchmark::State& state) { rounds(state, playStateRound); }
void BM_LevelRigRounds(benchmark::State& state) { rounds(state, rigRound); }

BENCHMARK(BM_PlayStateRounds)->ArgName("resume")->Arg(0)->Arg(1)->Iterations(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelRigRounds)->ArgName("resume")->Arg(0)->Arg(1)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

class Reporter : public benchmark::ConsoleReporter {
public:
  Reporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto kept = run.counters.find("heap_bytes_per_round");
      if (kept != run.counters.end()) kept_[run.benchmark_name()] = kept->second.value;
      const auto level = run.counters.find("level_heap_bytes");
      if (level != run.counters.end() && level->second.value > level_) level_ = level->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (level_ <= 0.0) return;
    std::printf("a running level holds %.0f heap bytes; kept per round:\n", level_);
    for (const auto& entry : kept_)
      std::printf("  %-52s %9.0f bytes = %6.2f %% of a level\n", entry.first.c_str(), entry.second,
                  100.0 * entry.second / level_);
  }

private:
  std::map<std::string, double> kept_;
  double level_ = 0.0;
};

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  surroundings = new Surroundings();
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  CGameEngine& engine = CGameEngine::instance();
  while (engine.getStateCount() > 0) engine.popState();
  BriefState::instance()->Destroy();
  ModalTutorState::instance()->Destroy();
  surroundings->ui.frame();
  delete surroundings;
  return 0;
}
