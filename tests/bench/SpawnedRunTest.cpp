// The start-up benchmarks' spawned runs: what the child wrote comes back with
// its exit, and a child that never ends is killed at the time limit and told.
#include "bench/SpawnedRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "support/HangGuard.h"

extern char** environ;

namespace {

SpawnedRun runShell(const char* script, int64_t limitNs) {
  std::string shell = "/bin/sh", flag = "-c", text = script;
  char* argv[] = {shell.data(), flag.data(), text.data(), nullptr};
  return spawnAndRead(argv, environ, STDOUT_FILENO, limitNs);
}

// A child that ends is given the benchmarks' own limit, which no busy machine
// reaches; only a stuck one meets a short limit. On a starved machine a stuck
// child may not have written its first line by then: its run is repeated with
// twice the limit until it has (the line written before the kill must come
// back). The stuck ones sleep past the test's alarm, which ends the test if
// one is never killed.
TEST(SpawnedRun, ChildsOutputAndExitComeBackAndAStuckChildIsKilledAtTheLimit) {
  const int64_t second = 1000000000;
  const int64_t guardNs = int64_t(test::kHangGuardSeconds) * second;
  const struct {
    const char* name;
    const char* script;
    int64_t limitNs;
    bool ok;
    bool stuck;
    const char* output;
  } cases[] = {
      {"ends well", "echo menu", kSpawnLimitNs, true, false, "menu\n"},
      {"ends with an error", "echo half; exit 3", kSpawnLimitNs, false, false, "half\n"},
      {"stuck after its first line", "echo intro; exec sleep infinity", second / 2, false, true, "intro\n"},
      {"stuck silent", "exec sleep infinity", second / 2, false, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpawnedRun run;
    for (int64_t limitNs = c.limitNs;; limitNs *= 2) {
      alarm(unsigned((limitNs + guardNs) / second));
      const int64_t before = monotonicNs();
      run = runShell(c.script, limitNs);
      alarm(0);
      // Killed at its limit, not earlier: a busy machine can only make it later.
      if (run.stuck) {
        EXPECT_GE(monotonicNs() - before, limitNs);
      }
      if (!c.stuck || !run.output.empty() || *c.output == '\0' || limitNs > guardNs) break;
    }
    EXPECT_EQ(run.ok, c.ok);
    EXPECT_EQ(run.stuck, c.stuck);
    EXPECT_EQ(run.output, c.output);
  }
}

} // namespace
