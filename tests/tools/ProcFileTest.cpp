// Other processes' /proc files read by the tests: a process that ends at any
// moment reads as gone, even one that ends between the file's opening and its
// reading, and nothing throws.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/Sys.h"
#include "support/ChildProcess.h"
#include "support/HangGuard.h"
#include "support/ProcFile.h"

namespace {

using test::ProcFile;

bool isChild(pid_t pid) {
  const std::vector<pid_t> children = ProcFile::childrenOf(getpid());
  return std::find(children.begin(), children.end(), pid) != children.end();
}

TEST(ProcFile, AProcessThatEndsReadsAsGoneAtEveryMoment) {
  test::ChildProcess child("/bin/sleep", {"600"});
  ASSERT_GT(child.pid(), 0);
  const ProcFile openedBefore(child.pid(), "stat");
  const std::optional<ProcFile::Stat> running = ProcFile::stat(child.pid());
  ASSERT_TRUE(running);
  EXPECT_EQ(running->parent, getpid());
  EXPECT_TRUE(ProcFile::alive(child.pid()));
  EXPECT_TRUE(isChild(child.pid()));
  const std::optional<long> threads = ProcFile::statusValue(child.pid(), "Threads");
  EXPECT_EQ(threads, 1);

  // Ended, not yet reaped: a zombie is not alive, and still a child.
  ASSERT_TRUE(child.signal(SIGKILL));
  for (int waited = 0; waited < test::kHangGuardMs && child.running(); waited += 5) host::sleepMs(5);
  ASSERT_FALSE(child.running());
  EXPECT_EQ(ProcFile::stat(child.pid()).value_or(ProcFile::Stat{}).state, 'Z');
  EXPECT_FALSE(ProcFile::alive(child.pid()));
  EXPECT_TRUE(isChild(child.pid()));

  // Reaped: the file opened while it ran fails to read (ESRCH).
  EXPECT_EQ(child.wait(), -1);
  std::optional<std::string> late;
  EXPECT_NO_THROW(late = openedBefore.read());
  EXPECT_FALSE(late) << *late;
  EXPECT_FALSE(ProcFile::contents(child.pid(), "comm"));
  EXPECT_FALSE(ProcFile::stat(child.pid()));
  EXPECT_FALSE(ProcFile::alive(child.pid()));
  EXPECT_FALSE(ProcFile::statusValue(child.pid(), "Threads"));
  EXPECT_FALSE(isChild(child.pid()));
}

TEST(ProcFile, StatLinesAreReadPastAnyCommandName) {
  const struct {
    const char* text;
    bool read;
    char state;
    pid_t parent;
    unsigned long long user, system;
  } cases[] = {
      {"12 (sleep) S 34 12 12 0 -1 4194304 100 0 0 0 7 9 0 0 20 0 1 0\n", true, 'S', 34, 7, 9},
      {"12 (a) b (c)) Z 1 12 12 0 -1 4194304 100 0 0 0 3 4 0 0\n", true, 'Z', 1, 3, 4},
      {"12 (short) R 5\n", true, 'R', 5, 0, 0},
      {"12 (no close S 34 0", false, 0, 0, 0, 0},
      {"12 (empty)", false, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<ProcFile::Stat> stat = ProcFile::parseStat(c.text);
    ASSERT_EQ(stat.has_value(), c.read);
    if (!stat) continue;
    EXPECT_EQ(stat->state, c.state);
    EXPECT_EQ(stat->parent, c.parent);
    EXPECT_EQ(stat->userTicks, c.user);
    EXPECT_EQ(stat->systemTicks, c.system);
  }
}

} // namespace
