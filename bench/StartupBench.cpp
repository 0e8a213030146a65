// The game's start-up: from the spawn of the real program to its first drawn
// main-menu frame, with the intro's first drawn frame beside it (counter
// intro_first_frame_ms). Each run is a spawned copy of build/Quillmoor under
// QUILLMOOR_STARTUP_RUN, which skips the intro's cards by pushed keys, stamps
// both frames on stderr with the monotonic clock and quits. The per-user folder
// is a fresh temporary one holding one player's profile, written before the
// timed runs by the engine's own profile store as the first-user dialog does,
// so the main menu comes up as a returning player sees it. Compare with
// bench_barewindowbench run just before or after.
// Needs a display (Xvfb). Run: build/bench/bench_startupbench
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SpawnedRun.h"
#include "engine/core/Constants.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Profiles.h"
#include "engine/platform/ResourceManager.h"

extern char** environ;

namespace {

// The stamp of the line "Startup <what> frame <n> at <ns>" in text; -1 without one.
int64_t stampOf(const std::string& text, const std::string& what) {
  const std::string prefix = "Startup " + what + " frame ";
  const size_t line = text.find(prefix);
  if (line == std::string::npos) return -1;
  const size_t at = text.find(" at ", line);
  if (at == std::string::npos) return -1;
  return std::atoll(text.c_str() + at + 4);
}

const char* const kStuck =
    "the game got stuck before its main menu and was killed (a window on the display took its focus?)";

struct Stamps {
  int64_t firstFrame = -1;  // ns from the spawn
  int64_t menuFrame = -1;
};

struct Run {
  Stamps stamps;
  std::string trace;  // the program's stderr
  bool stuck = false;  // killed at the time limit
};

// One spawned start in the per-user folder home (with the debugger trace lines
// when trace is set); negative stamps on failure.
Run spawnStartup(const std::string& home, bool trace = false) {
  Run run;
  Stamps& stamps = run.stamps;
  std::vector<std::string> vars = {"QUILLMOOR_STARTUP_RUN=1", "QUILLMOOR_HEADLESS=1", "XDG_DATA_HOME=" + home};
  if (trace) vars.emplace_back("QUILLMOOR_DEBUG_OUTPUT=1");
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "XDG_DATA_HOME=", 14) != 0 && std::strncmp(*entry, "QUILLMOOR_", 10) != 0) {
      vars.emplace_back(*entry);
    }
  }
  std::vector<char*> envp;
  for (std::string& var : vars) envp.push_back(var.data());
  envp.push_back(nullptr);
  std::string program = QM_QUILLMOOR;
  char* argv[] = {program.data(), nullptr};
  SpawnedRun spawned = spawnAndRead(argv, envp.data(), STDERR_FILENO);
  std::string& text = spawned.output;
  const int64_t start = spawned.startNs;
  if (!spawned.ok) {
    std::fputs(text.c_str(), stderr);
    run.stuck = spawned.stuck;
    if (run.stuck) {
      std::fprintf(stderr, "the game was still running after %lld s and was killed; it wrote the lines above\n",
                   static_cast<long long>(kSpawnLimitNs / 1000000000));
    }
    run.trace = std::move(text);
    return run;
  }
  const int64_t first = stampOf(text, "first");
  const int64_t menu = stampOf(text, "menu");
  if (first > start) stamps.firstFrame = first - start;
  if (menu > start) stamps.menuFrame = menu - start;
  run.trace = std::move(text);
  return run;
}

// Makes the profile of player "Tester" the current one in the per-user folder
// home, through the services the application starts over the program's data
// root and the store the first-user dialog creates. Answers an error text, empty
// on success.
std::string writeProfile(const std::string& home) {
  if (setenv("XDG_DATA_HOME", home.c_str(), 1) != 0) return "cannot set XDG_DATA_HOME";
  try {
    // The program's own data root: the spawns drop QUILLMOOR_DATA_ROOT.
    Engine::cFileSystem files(L"" QM_QUILLMOOR_DIR "/Data/", "pack");
    Engine::cResourceManager resources;
    Engine::cConstants constants("sys/constants.xml");
    // Writes the profile list at once and the player's property file when it goes.
    Engine::cProfiles profile(L"Tester");
  } catch (const std::string& text) {
    return text;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "the profile store failed";
  }
  return std::string();
}

// The trace shows the main menu reached with no dialog over it (the first-user
// dialog is the only one the start-up run can meet).
bool menuWithoutDialog(const std::string& trace) {
  return trace.find("CMenuState Init") != std::string::npos && trace.find("CDialogState") == std::string::npos;
}

// The per-user folder of every run: made, given the profile and checked once,
// before the first timed run; removed at exit.
struct ProfileHome {
  ProfileHome() {
    char name[] = "/tmp/quillmoor-startup-XXXXXX";
    if (mkdtemp(name) == nullptr) {
      error = "no temporary folder";
      return;
    }
    folder = name;
    error = writeProfile(folder);
    if (!error.empty()) return;
    const Run check = spawnStartup(folder, true);
    if (check.stuck) {
      error = kStuck;
    } else if (!menuWithoutDialog(check.trace)) {
      std::fputs(check.trace.c_str(), stderr);
      error = "the main menu did not come up without the first-user dialog (no display, or another copy running?)";
    }
  }
  ~ProfileHome() {
    if (folder.empty()) return;
    const std::string remove = "rm -rf '" + folder + "'";
    if (std::system(remove.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder.c_str());
  }
  std::string folder;
  std::string error;  // empty when the folder is ready
};

void BM_GameStartupToMainMenu(benchmark::State& state) {
  static const ProfileHome home;
  if (!home.error.empty()) {
    state.SkipWithError(home.error.c_str());
    return;
  }
  double firstMs = 0.0;
  for (auto _ : state) {
    const Run run = spawnStartup(home.folder);
    const Stamps& stamps = run.stamps;
    if (run.stuck) {
      state.SkipWithError(kStuck);
      break;
    }
    if (stamps.menuFrame < 0 || stamps.firstFrame < 0) {
      state.SkipWithError("the game drew no main-menu frame (no display, or another copy running?)");
      break;
    }
    firstMs = double(stamps.firstFrame) * 1e-6;
    state.SetIterationTime(double(stamps.menuFrame) * 1e-9);
  }
  state.counters["intro_first_frame_ms"] = firstMs;
}
BENCHMARK(BM_GameStartupToMainMenu)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(30)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
