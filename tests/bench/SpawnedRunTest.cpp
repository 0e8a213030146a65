// The start-up benchmarks' spawned runs: what the child wrote comes back with
// its exit, and a child that never ends is killed at the time limit and told.
#include "bench/SpawnedRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>

#include "host/Sys.h"
#include "support/HangGuard.h"
#include "support/ProcFile.h"
#include "support/RenewingWait.h"

extern char** environ;

namespace {

SpawnedRun runShell(const char* script, int64_t limitNs, const std::function<bool(pid_t)>& renew) {
  std::string shell = "/bin/sh", flag = "-c", text = script;
  char* argv[] = {shell.data(), flag.data(), text.data(), nullptr};
  return spawnAndRead(argv, environ, STDOUT_FILENO, limitNs, renew);
}

// The shell has exec'd sleep and sleeps: it stands at its stall, every line
// it writes written.
bool atItsStall(pid_t pid) {
  const std::optional<test::ProcFile::Stat> stat = test::ProcFile::stat(pid);
  return test::ProcFile::contents(pid, "comm").value_or("") == "sleep\n" && stat && stat->state == 'S';
}

// Once a stuck child is to be killed only the kill, its reaping and the read
// of what is in the pipe remain: an alarm far above their time on a starved
// machine fails a kill that is not done, without waiting out a hang guard.
// It kills the child itself first, which would otherwise sleep on with the
// test's standard error open, and whoever reads that waiting for its end.
constexpr unsigned kKillGuardSeconds = 120;
volatile pid_t childToKill = 0;

extern "C" void killTheChildAndEnd(int) {
  if (childToKill > 0) kill(childToKill, SIGKILL);
  signal(SIGALRM, SIG_DFL);
  raise(SIGALRM);
}

// A child that must end is waited for under the tests' renewing hang guard,
// not the benchmarks' limit: that is wall-clock time, which a starved machine
// reaches before a shell has echoed a word. A stuck one meets a short limit;
// a starved shell may not be at its stall by then, so the limit waits for
// that (under the guard) and the kill comes after it. What the child wrote
// before the stall comes back, also a line written past the limit and not yet
// read at the kill.
TEST(SpawnedRun, ChildsOutputAndExitComeBackAndAStuckChildIsKilledAtTheLimit) {
  const int64_t shortLimitNs = 500000000;
  const struct {
    const char* name;
    const char* script;
    bool ok;
    bool stuck;
    const char* output;
  } cases[] = {
      {"ends well", "echo menu", true, false, "menu\n"},
      {"ends with an error", "echo half; exit 3", false, false, "half\n"},
      {"stuck after its first line", "echo intro; exec sleep infinity", false, true, "intro\n"},
      {"stuck after a line written past the limit", "sleep 1; echo late; exec sleep infinity", false, true,
       "late\n"},
      {"stuck silent", "exec sleep infinity", false, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpawnedRun run;
    if (c.stuck) {
      const int64_t before = monotonicNs();
      run = runShell(c.script, shortLimitNs, [](pid_t child) {
        test::RenewingWait guard(child, test::kHangGuardMs);
        while (!atItsStall(child) && (guard.leftMs() > 0 || guard.renew())) host::sleepMs(10);
        childToKill = child;
        signal(SIGALRM, killTheChildAndEnd);
        alarm(kKillGuardSeconds);
        return false;
      });
      alarm(0);
      // Killed at its limit, not earlier: a busy machine can only make it later.
      EXPECT_GE(monotonicNs() - before, shortLimitNs);
    } else {
      const uint32_t spawnedAtMs = host::clockMs();
      std::optional<test::RenewingWait> guard;
      run = runShell(c.script, int64_t(test::kHangGuardMs) * 1000000, [&](pid_t child) {
        if (!guard) guard = test::RenewingWait::fromStart(child, test::kHangGuardMs, spawnedAtMs);
        return guard->renew();
      });
    }
    EXPECT_EQ(run.ok, c.ok);
    EXPECT_EQ(run.stuck, c.stuck);
    EXPECT_EQ(run.output, c.output);
  }
}

} // namespace
