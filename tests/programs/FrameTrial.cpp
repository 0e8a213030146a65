// Frames of the real program in a level, timed from outside, for programs
// side by side: each round runs every program once in turn on level 2
// (Levels/n1.xml), in the opposite order every other round, on an X server of
// its own (Mesa's software renderer), in a 1024 x 768 window or full screen
// over 1280 x 1024. After the briefing and the level's first tip, it counts
// the frames presented over the given seconds (the frame clock, FrameClock.cpp, loaded into the game, writes each
// present's moment), and the CPU time the X server and the game took
// meanwhile. Prints a line a run and then, per program, the medians over the
// rounds and the median of the paired ratios against the first program.
//
// Usage: frame_trial [rounds] [seconds] [windowed|fullscreen] [program ...]
// (5, 10, windowed and the build's game). A program's data root is the Data
// folder beside it, else the build's generated tree.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ProcFile.h"
#include "support/TrialGame.h"

namespace {

// Level 2, which shows every feature once: its file is Levels/n1.xml.
constexpr int kLevelFile = 1;
// The level's first tip, "Build the bridge", comes 4 s into the level and
// stays 4 s (UI/MiniBreafing.xml's ShowTime); the frames are counted once it
// has gone, so that every run draws the same screen.
constexpr int kSettleSeconds = 10;

int64_t nowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// User and system CPU time of a process so far, in milliseconds (0 once it has gone).
double cpuMs(int pid) {
  const test::ProcFile::Stat stat = test::ProcFile::stat(pid).value_or(test::ProcFile::Stat{});
  return double(stat.userTicks + stat.systemTicks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double loadAverage() {
  std::ifstream load("/proc/loadavg");
  double one = 0.0;
  load >> one;
  return one;
}

double quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[size_t(q * double(values.size() - 1) + 0.5)];
}

struct Run {
  bool ok = false;
  double fps = 0, frameP50 = 0, frameP90 = 0;  // frames and frame intervals (ms)
  double serverMsPerFrame = 0, gameMsPerFrame = 0;
  long vmSizeMb = 0, threads = 0;
  double load = 0;
};

Run runOnce(const std::string& program, bool fullScreen, double seconds) {
  Run run;
  const std::filesystem::path beside = std::filesystem::path(program).parent_path() / "Data";
  const std::string dataRoot = std::filesystem::exists(beside / "Levels") ? beside.string() : QM_DATA_TREE;
  test::TempDir logFolder;
  const std::string log = logFolder.file("frames");
  test::TrialGame trial({program, dataRoot, kLevelFile, fullScreen,
                         {{"LD_PRELOAD", QM_FRAME_CLOCK}, {"QUILLMOOR_FRAME_LOG", log}}});
  if (!trial.startLevel(500.0)) {
    std::printf("  the game did not reach its level:\n%s", trial.output().c_str());
    return run;
  }
  std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
  const int game = trial.game().pid();
  const int server = trial.display().serverPid();
  const int64_t from = nowUs();
  const double server0 = cpuMs(server), game0 = cpuMs(game);
  std::this_thread::sleep_for(std::chrono::microseconds(int64_t(seconds * 1e6)));
  const int64_t to = nowUs();
  const double server1 = cpuMs(server), game1 = cpuMs(game);
  run.vmSizeMb = test::ProcFile::statusValue(game, "VmSize").value_or(-1024) / 1024;
  run.threads = test::ProcFile::statusValue(game, "Threads").value_or(-1);
  run.load = loadAverage();
  trial.game().signal(SIGTERM);
  if (trial.game().wait(10000) == -1) trial.game().signal(SIGKILL);

  std::vector<int64_t> presents;
  std::ifstream lines(log);
  for (int64_t at = 0; lines >> at;)
    if (at >= from && at <= to) presents.push_back(at);
  if (presents.size() < 2) {
    std::printf("  fewer than two frames in %.0f s\n", seconds);
    return run;
  }
  std::vector<double> intervals;
  for (size_t i = 1; i < presents.size(); ++i) intervals.push_back(double(presents[i] - presents[i - 1]) / 1000.0);
  const double frames = double(presents.size());
  run.fps = frames * 1e6 / double(to - from);
  run.frameP50 = quantile(intervals, 0.5);
  run.frameP90 = quantile(intervals, 0.9);
  run.serverMsPerFrame = (server1 - server0) / frames;
  run.gameMsPerFrame = (game1 - game0) / frames;
  run.ok = true;
  return run;
}

double median(std::vector<double> values) { return quantile(std::move(values), 0.5); }

} // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 10.0;
  const bool fullScreen = argc > 3 && std::string(argv[3]) == "fullscreen";
  std::vector<std::string> programs(argv + std::min(argc, 4), argv + argc);
  if (programs.empty()) programs.push_back(QM_QUILLMOOR);
  std::vector<std::vector<Run>> runs(programs.size());
  for (int round = 0; round < rounds; ++round) {
    for (size_t turn = 0; turn < programs.size(); ++turn) {
      // A program that always ran first, or always after the same other one,
      // would carry the order's cost (a cold cache, a machine's load rising
      // over a round) into its ratio.
      const size_t p = round % 2 == 0 ? turn : programs.size() - 1 - turn;
      const Run run = runOnce(programs[p], fullScreen, seconds);
      std::printf("round %d, program %zu: %5.1f fps, frame p50 %5.1f ms, p90 %5.1f ms, X server %5.2f ms and "
                  "game %5.1f ms of CPU a frame, %ld MB of address space, %ld threads, load %.1f%s\n",
                  round + 1, p + 1, run.fps, run.frameP50, run.frameP90, run.serverMsPerFrame, run.gameMsPerFrame,
                  run.vmSizeMb, run.threads, run.load, run.ok ? "" : " (FAILED)");
      std::fflush(stdout);
      runs[p].push_back(run);
    }
  }
  std::printf("%s, %d rounds of %.0f s:\n", fullScreen ? "full screen 1280 x 1024" : "window 1024 x 768", rounds,
              seconds);
  for (size_t p = 0; p < programs.size(); ++p) {
    std::vector<double> fps, p90, server, fpsRatio, p90Ratio;
    double lowest = 1e9;
    for (size_t r = 0; r < runs[p].size(); ++r) {
      const Run& run = runs[p][r];
      fps.push_back(run.fps);
      p90.push_back(run.frameP90);
      server.push_back(run.serverMsPerFrame);
      lowest = std::min(lowest, run.fps);
      const Run& first = runs[0][r];
      if (run.ok && first.ok) {
        fpsRatio.push_back(run.fps / first.fps);
        p90Ratio.push_back(run.frameP90 / first.frameP90);
      }
    }
    std::printf("program %zu (%s): median %.1f fps (lowest %.1f), frame p90 %.1f ms, X server %.2f ms a frame; "
                "paired against program 1: fps %.3f, frame p90 %.3f\n",
                p + 1, programs[p].c_str(), median(fps), lowest, median(p90), median(server), median(fpsRatio),
                median(p90Ratio));
  }
  return 0;
}
