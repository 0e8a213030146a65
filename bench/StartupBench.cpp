// The game's start-up: from the spawn of the real program to its first drawn
// main-menu frame, with the intro's first drawn frame beside it (counter
// intro_first_frame_ms). Each run is a spawned copy of build/Quillmoor under
// QUILLMOOR_STARTUP_RUN, which skips the intro's cards by pushed keys, stamps
// both frames on stderr with the monotonic clock and quits. The per-user folder
// is a fresh temporary one, so the main menu comes up under the first-user
// dialog. Compare with bench_barewindowbench run just before or after.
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

extern char** environ;

namespace {

int64_t monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The stamp of the line "Startup <what> frame <n> at <ns>" in text; -1 without one.
int64_t stampOf(const std::string& text, const std::string& what) {
  const std::string prefix = "Startup " + what + " frame ";
  const size_t line = text.find(prefix);
  if (line == std::string::npos) return -1;
  const size_t at = text.find(" at ", line);
  if (at == std::string::npos) return -1;
  return std::atoll(text.c_str() + at + 4);
}

struct Stamps {
  int64_t firstFrame = -1;  // ns from the spawn
  int64_t menuFrame = -1;
};

// One spawned start in the per-user folder home; negative stamps on failure.
Stamps spawnStartup(const std::string& home) {
  Stamps stamps;
  std::vector<std::string> vars = {"QUILLMOOR_STARTUP_RUN=1", "QUILLMOOR_HEADLESS=1", "XDG_DATA_HOME=" + home};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "XDG_DATA_HOME=", 14) != 0 && std::strncmp(*entry, "QUILLMOOR_", 10) != 0) {
      vars.emplace_back(*entry);
    }
  }
  std::vector<char*> envp;
  for (std::string& var : vars) envp.push_back(var.data());
  envp.push_back(nullptr);
  int err[2];
  if (pipe(err) != 0) return stamps;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  std::string program = QM_QUILLMOOR;
  char* argv[] = {program.data(), nullptr};
  pid_t child = 0;
  const int64_t start = monotonicNs();
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(err[1]);
  std::string text;
  char buffer[4096];
  ssize_t got = 0;
  while (spawned == 0 && (got = read(err[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
  close(err[0]);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fputs(text.c_str(), stderr);
    return stamps;
  }
  const int64_t first = stampOf(text, "first");
  const int64_t menu = stampOf(text, "menu");
  if (first > start) stamps.firstFrame = first - start;
  if (menu > start) stamps.menuFrame = menu - start;
  return stamps;
}

void BM_GameStartupToMainMenu(benchmark::State& state) {
  char folder[] = "/tmp/quillmoor-startup-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  double firstMs = 0.0;
  for (auto _ : state) {
    const Stamps stamps = spawnStartup(folder);
    if (stamps.menuFrame < 0 || stamps.firstFrame < 0) {
      state.SkipWithError("the game drew no main-menu frame (no display, or another copy running?)");
      break;
    }
    firstMs = double(stamps.firstFrame) * 1e-6;
    state.SetIterationTime(double(stamps.menuFrame) * 1e-9);
  }
  state.counters["intro_first_frame_ms"] = firstMs;
  const std::string remove = std::string("rm -rf '") + folder + "'";
  if (std::system(remove.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder);
}
BENCHMARK(BM_GameStartupToMainMenu)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(30)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
