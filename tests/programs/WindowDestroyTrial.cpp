// The game's window destroyed by another client at a random moment of a level,
// run after run, to time how fast the game ends. Each run starts the real
// program on an X server of its own, with the level named on the command line
// and a player whose map offers it, so that leaving the level saves it; Escape
// ends the briefing at a random moment, and the window is destroyed at a
// random moment of the play. Prints a line a run (the destroy's moment after
// the briefing, the time from the destroy to the end, the exit status,
// whether the save was written) and then the slowest. Exits 0 when every run
// ended with the display-loss status and the save within the limit.
//
// Usage: window_destroy_trial [runs] [limit ms] [level] [program] [loss]
// (50, 1000, 1, the build's game and "destroy"; level is the level file's
// number, Levels/n<level>.xml, so 1 is level 2 of the map; another build's
// game can be timed alike, and the loss "kill" closes the game's connection
// instead, as a window manager's force quit does). The losses "start-map",
// "start-random" and "start-before-map" destroy the window during the game's
// start instead: at its mapping, at a random moment of the first two seconds
// (at its creation when that comes later), or between the game's question
// whether it is mapped and its map request (a library loaded into the game
// destroys it there); each run must end with the display-loss status and the
// game's one line about the window, whatever the moment. The loss "switch"
// presses Alt+Enter (the display switch) at the random moment of the play and
// destroys the window 0 to 300 ms later; its lines also give the game's
// processor time from the destroy to its end.
// The data root is QUILLMOOR_DATA_ROOT, else the build's generated tree.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <X11/keysym.h>
#include <unistd.h>  // sysconf

#include "host/DisplayLoss.h"
#include "support/OutsidePointer.h"
#include "support/ProcFile.h"
#include "support/TrialGame.h"
#include "support/WindowDestroyer.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void sleepMs(double ms) { std::this_thread::sleep_for(std::chrono::microseconds(int64_t(ms * 1000.0))); }

struct Run {
  double destroyAtMs = 0;   // the loss, after the briefing
  double noticedMs = -1;    // from the destroy to the game's line that it ends
  double endMs = -1;        // from the destroy to the end; -1: did not end
  int exitCode = -1;
  bool saved = false;
  double switchMs = -1;     // Alt+Enter, before the destroy; -1: none
  double cpuMs = -1;        // the game's processor time from the destroy to its end
};

// The processor time pid has spent, in ms; -1 once it is gone.
double cpuMsOf(pid_t pid) {
  const std::optional<test::ProcFile::Stat> stat = test::ProcFile::stat(pid);
  if (!stat) return -1;
  return double(stat->userTicks + stat->systemTicks) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

Run report(const Run& run, const std::string& seen) {
  std::printf("  the game's output:\n%s", seen.c_str());
  return run;
}

Run runOnce(const std::string& program, const std::string& dataRoot, int level, bool kill, bool switchFirst,
            std::mt19937& random) {
  Run run;
  test::TrialGame trial({program, dataRoot, level, false, {}, {}});
  // A random moment of the briefing, then one of the play.
  std::uniform_real_distribution<double> briefingMs(0.0, 2000.0);
  if (!trial.startLevel(briefingMs(random))) return report(run, trial.output());
  std::uniform_real_distribution<double> playMs(100.0, 10000.0);
  run.destroyAtMs = playMs(random);
  sleepMs(run.destroyAtMs);
  test::PrivateDisplay& display = trial.display();
  test::ChildProcess& game = trial.game();
  if (switchFirst) {
    // startLevel pointed DISPLAY at the game's server, and the pointer at its window.
    test::OutsidePointer outside;
    outside.keys({{XK_Alt_L, true}, {XK_Return, true}, {XK_Return, false}, {XK_Alt_L, false}});
    run.switchMs = std::uniform_real_distribution<double>(0.0, 300.0)(random);
    sleepMs(run.switchMs);
  }
  const double cpuBefore = cpuMsOf(game.pid());
  if (!(kill ? display.killFirstWindowsClient() : display.destroyShownWindow())) return report(run, trial.output());
  const Clock::time_point destroyed = Clock::now();
  // The game's line that it met the loss: what comes after it is the saving.
  const auto endsLine = [](const std::string& line) { return line.find("; the game ends.") != std::string::npos; };
  if (game.readUntil(endsLine, trial.output(), 20000)) run.noticedMs = msSince(destroyed);
  // A game that has ended but is not reaped yet still shows its processor time.
  while (test::ProcFile::alive(game.pid()) && msSince(destroyed) < 20000) sleepMs(1);
  const double cpuAfter = cpuMsOf(game.pid());
  if (cpuBefore >= 0 && cpuAfter >= 0) run.cpuMs = cpuAfter - cpuBefore;
  run.exitCode = game.wait(20000);
  if (run.exitCode != -1) run.endMs = msSince(destroyed);
  if (game.running()) {
    const std::optional<long> size = test::ProcFile::statusValue(game.pid(), "VmSize");
    const std::optional<long> resident = test::ProcFile::statusValue(game.pid(), "VmRSS");
    std::printf("  the game still runs, in %ld kB of address space, %ld kB resident; %s", size.value_or(-1),
                resident.value_or(-1), game.whereItStands().c_str());
    std::fflush(stdout);
  }
  run.saved = trial.saved();
  trial.output() += game.readRest(100);
  return run.exitCode == host::DISPLAY_LOST_EXIT_CODE && run.saved ? run : report(run, trial.output());
}

// The game's line for a window that another program destroyed.
const char* const kWindowLine = "The game's window was destroyed by another program; the game ends.";

enum class StartLoss { AtMap, Random, BeforeMap };

// The window the loaded library destroyed before its map, from its line; 0 for none.
unsigned long destroyedBeforeMap(const std::string& seen) {
  const std::string line = "DestroyBeforeFirstMap: window ";
  const size_t at = seen.find(line);
  return at == std::string::npos ? 0 : std::strtoul(seen.c_str() + at + line.size(), nullptr, 16);
}

// One start whose window is destroyed at the moment loss says; true when the
// game ended as it must.
bool startOnce(int index, const std::string& program, const std::string& dataRoot, int level, StartLoss loss,
               std::mt19937& random) {
  std::unique_ptr<test::WindowDestroyer> destroyer;
  test::TrialGame::Options options{program, dataRoot, level, false, {}, {}};
  if (loss == StartLoss::BeforeMap) options.environment.push_back({"LD_PRELOAD", QM_DESTROY_BEFORE_FIRST_MAP});
  options.beforeStart = [&destroyer, loss](test::PrivateDisplay& display) {
    if (loss != StartLoss::BeforeMap) destroyer = std::make_unique<test::WindowDestroyer>(display.name());
  };
  test::TrialGame trial(options);
  std::string moment = "at its map";
  bool mapped = true;
  unsigned long window = 0;
  if (destroyer != nullptr && loss == StartLoss::AtMap) {
    window = destroyer->destroyAtMap(120000);
  } else if (destroyer != nullptr) {
    const double atMs = std::uniform_real_distribution<double>(0.0, 2000.0)(random);
    window = destroyer->destroyAt(atMs, 120000, mapped);
    moment = "at " + std::to_string(int(atMs)) + " ms";
  }
  test::ChildProcess& game = trial.game();
  trial.output() += game.readRest(20000);
  const int status = game.wait(20000);
  if (game.running()) std::printf("  the game still runs; %s", game.whereItStands().c_str());
  const std::string& seen = trial.output();
  if (loss == StartLoss::BeforeMap) {
    moment = "between the map query and the map";
    mapped = false;
    window = destroyedBeforeMap(seen);
  }
  size_t lines = 0;
  for (size_t at = seen.find(kWindowLine); at != std::string::npos; at = seen.find(kWindowLine, at + 1)) ++lines;
  const bool good = window != 0 && status == host::DISPLAY_LOST_EXIT_CODE && lines == 1;
  std::printf("run %2d: window 0x%lx destroyed %s (%s), status %d, %zu line(s) that it was destroyed\n", index,
              window, moment.c_str(), mapped ? "mapped" : "before its map", status, lines);
  if (!good) std::printf("  the game's output:\n%s", seen.c_str());
  std::fflush(stdout);
  return good;
}

int startTrial(int runs, const std::string& program, const std::string& dataRoot, int level, StartLoss loss) {
  std::random_device seed;
  std::mt19937 random(seed());
  int good = 0;
  for (int i = 0; i < runs; ++i) good += startOnce(i + 1, program, dataRoot, level, loss, random) ? 1 : 0;
  std::printf("%d of %d starts ended with status %d and the one line\n", good, runs,
              host::DISPLAY_LOST_EXIT_CODE);
  return good == runs ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  const double limitMs = argc > 2 ? std::atof(argv[2]) : 1000.0;
  const int level = argc > 3 ? std::atoi(argv[3]) : 1;
  const std::string program = argc > 4 ? argv[4] : QM_QUILLMOOR;
  const std::string loss = argc > 5 ? argv[5] : "destroy";
  const bool kill = loss == "kill";
  const bool switchFirst = loss == "switch";
  const char* root = std::getenv("QUILLMOOR_DATA_ROOT");
  const std::string dataRoot = root != nullptr ? root : QM_DATA_TREE;
  if (loss == "start-map") return startTrial(runs, program, dataRoot, level, StartLoss::AtMap);
  if (loss == "start-random") return startTrial(runs, program, dataRoot, level, StartLoss::Random);
  if (loss == "start-before-map") return startTrial(runs, program, dataRoot, level, StartLoss::BeforeMap);
  std::random_device seed;
  std::mt19937 random(seed());
  std::vector<Run> done;
  for (int i = 0; i < runs; ++i) {
    const Run run = runOnce(program, dataRoot, level, kill, switchFirst, random);
    const std::string afterSwitch =
        run.switchMs < 0 ? std::string() : " (" + std::to_string(int(run.switchMs)) + " ms after Alt+Enter)";
    std::printf("run %2d: %s %6.0f ms into the play%s, noticed %.0f ms and ended %s, status %d, %s, %.0f ms of "
                "processor time after the loss\n",
                i + 1, kill ? "connection closed" : "destroyed", run.destroyAtMs, afterSwitch.c_str(), run.noticedMs,
                run.endMs < 0 ? "never" : (std::to_string(int(run.endMs)) + " ms later").c_str(), run.exitCode,
                run.saved ? "level saved" : "NO SAVE", run.cpuMs);
    std::fflush(stdout);
    done.push_back(run);
  }
  const auto slowest = std::max_element(done.begin(), done.end(), [](const Run& a, const Run& b) {
    return (a.endMs < 0 ? 1e12 : a.endMs) < (b.endMs < 0 ? 1e12 : b.endMs);
  });
  const int good = int(std::count_if(done.begin(), done.end(), [&](const Run& r) {
    return r.exitCode == host::DISPLAY_LOST_EXIT_CODE && r.saved && r.endMs >= 0 && r.endMs <= limitMs;
  }));
  std::printf("slowest: %s; %d of %d runs ended with status %d and the level saved within %.0f ms\n",
              slowest->endMs < 0 ? "never ended" : (std::to_string(int(slowest->endMs)) + " ms").c_str(), good,
              runs, host::DISPLAY_LOST_EXIT_CODE, limitMs);
  return good == runs ? 0 : 1;
}
