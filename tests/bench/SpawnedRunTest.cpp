// The start-up benchmarks' spawned runs: what the child wrote comes back with
// its exit, and a child that never ends is killed at the time limit and told.
#include "bench/SpawnedRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

extern char** environ;

namespace {

SpawnedRun runShell(const char* script, int64_t limitNs) {
  std::string shell = "/bin/sh", flag = "-c", text = script;
  char* argv[] = {shell.data(), flag.data(), text.data(), nullptr};
  return spawnAndRead(argv, environ, STDOUT_FILENO, limitNs);
}

TEST(SpawnedRun, ChildsOutputAndExitComeBackAndAStuckChildIsKilledAtTheLimit) {
  const int64_t second = 1000000000;
  const struct {
    const char* name;
    const char* script;
    bool ok;
    bool stuck;
    const char* output;
  } cases[] = {
      {"ends well", "echo menu", true, false, "menu\n"},
      {"ends with an error", "echo half; exit 3", false, false, "half\n"},
      {"stuck after its first line", "echo intro; exec sleep 600", false, true, "intro\n"},
      {"stuck silent", "exec sleep 600", false, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A child that is never killed would hang the test: the alarm ends it then.
    alarm(60);
    const int64_t before = monotonicNs();
    const SpawnedRun run = runShell(c.script, second / 2);
    alarm(0);
    EXPECT_EQ(run.ok, c.ok);
    EXPECT_EQ(run.stuck, c.stuck);
    EXPECT_EQ(run.output, c.output);
    EXPECT_LT(monotonicNs() - before, 20 * second);
  }
}

} // namespace
