// A started program's output read up to a line, and one that hangs described
// before a test gives up on it: the last line it printed and its stacks (or
// why they cannot be read), while it runs on and its output stays.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "host/Sys.h"
#include "support/ChildProcess.h"
#include "support/HangGuard.h"
#include "support/ProcFile.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

// The name the kernel gives the process now: "sleep" once the shell has exec'd it.
std::string commandOf(pid_t pid) {
  const std::string name = test::ProcFile::contents(pid, "comm").value_or("");
  return name.substr(0, name.find('\n'));
}

// Whether the process is sleep, asleep (past its loading, which may wait
// long for a core on a starved machine).
bool asleep(pid_t pid) {
  const std::optional<test::ProcFile::Stat> stat = test::ProcFile::stat(pid);
  return commandOf(pid) == "sleep" && stat && stat->state == 'S';
}

// A shell that prints "started" and "waiting" and then sleeps, once it sleeps.
std::unique_ptr<test::ChildProcess> startSleeper() {
  auto child = std::make_unique<test::ChildProcess>(
      "/bin/sh", std::vector<std::string>{"-c", "echo started; echo waiting; exec sleep infinity"});
  EXPECT_EQ(child->readLine(), "started");
  for (int waited = 0; waited < test::kHangGuardMs && !asleep(child->pid()); waited += 10) host::sleepMs(10);
  EXPECT_TRUE(asleep(child->pid()));
  return child;
}

TEST(ChildProcess, ReadsUpToTheLineWantedAndThenTheRest) {
  test::ChildProcess child("/bin/sh", {"-c", "echo one; echo ready 7; echo two; echo three"});
  std::string seen;
  EXPECT_TRUE(child.readUntil([](const std::string& line) { return line.rfind("ready ", 0) == 0; }, seen));
  EXPECT_EQ(seen, "one\nready 7\n");
  EXPECT_TRUE(child.readUntil("two", seen));
  EXPECT_EQ(seen, "one\nready 7\ntwo\n");
  EXPECT_FALSE(child.readUntil("never", seen)) << "the output ended first";
  EXPECT_EQ(seen, "one\nready 7\ntwo\nthree\n");
  EXPECT_EQ(child.readRest(), "");
  EXPECT_EQ(child.wait(), 0);

  // Asleep, it has printed all it will: what is there, up to the silence.
  const std::unique_ptr<test::ChildProcess> sleeper = startSleeper();
  EXPECT_EQ(sleeper->readRest(300), "waiting\n");
}

// A line already there is taken even when no time is left to wait: a starved
// test can use up its whole wait before it first looks.
TEST(ChildProcess, ALineAlreadyThereIsTakenWithNoTimeLeft) {
  const std::unique_ptr<test::ChildProcess> sleeper = startSleeper();  // "waiting" is in the pipe
  EXPECT_EQ(sleeper->readLine(0), "waiting");
}

TEST(ChildProcess, OneThatHangsSaysWhereItStands) {
  const std::unique_ptr<test::ChildProcess> child = startSleeper();
  const std::string where = child->whereItStands();
  EXPECT_NE(where.find("the last line it printed: \"waiting\"\n"), std::string::npos) << where;
  EXPECT_NE(where.find("since its start it ran "), std::string::npos) << "its times: " << where;
  EXPECT_NE(where.find("#0 "), std::string::npos) << "a stack: " << where;
  EXPECT_NE(where.find("sleep"), std::string::npos) << "in its sleep: " << where;
  EXPECT_TRUE(child->running()) << "gdb lets it go on";
  EXPECT_EQ(child->readLine(), "waiting") << "the unread line stays for the test";
  child->signal(SIGTERM);
  EXPECT_EQ(child->wait(), -1);
  EXPECT_EQ(child->whereItStands(), "the process has ended");
}

// A wait that runs out says what it waited for, how long, the last line, and
// how the process spent that time: one asleep (as a hung one) neither ran
// nor waited for a core; one that spins ran or, on a starved machine, waited
// for a core, and is not taken for a hang; nor is one that waits on a process
// of its own that spins (a game waiting on a sanitizer's symbolizer).
TEST(ChildProcess, AWaitThatRunsOutSaysWhereTheProcessStood) {
  const struct {
    const char* name;
    std::function<std::unique_ptr<test::ChildProcess>()> start;
    bool hangs;
  } cases[] = {
      {"asleep", startSleeper, true},
      {"spinning",
       [] {
         auto child = std::make_unique<test::ChildProcess>(
             "/bin/sh", std::vector<std::string>{"-c", "echo started; echo waiting; while :; do :; done"});
         EXPECT_EQ(child->readLine(), "started");
         return child;
       },
       false},
      {"waiting on a process of its own that spins",
       [] {
         // The spinner ends once the shell has gone (been reaped).
         auto child = std::make_unique<test::ChildProcess>(
             "/bin/sh", std::vector<std::string>{"-c", "echo started; shell=$$; "
                                                       "(while kill -0 $shell 2>/dev/null; do :; done) & "
                                                       "echo waiting; wait"});
         EXPECT_EQ(child->readLine(), "started");
         return child;
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<test::ChildProcess> child = c.start();
    EXPECT_EQ(child->gaveUp(), "") << "no wait has run out yet";
    for (const std::string what : {"a line", "its end"}) {
      std::string seen;
      if (what == "a line")
        EXPECT_FALSE(child->readUntil("never", seen, 500));
      else
        EXPECT_EQ(child->wait(500), -1);
      const std::string said = child->gaveUp();
      ASSERT_EQ(said.rfind("waited ", 0), 0u) << said;
      EXPECT_GE(std::atof(said.c_str() + 7), 0.5) << said;
      EXPECT_NE(said.find(" s for " + what + "; it ran "), std::string::npos) << said;
      EXPECT_NE(said.find(" for one"), std::string::npos) << said;
      EXPECT_NE(said.find("the last line it printed: \"waiting\""), std::string::npos) << said;
      EXPECT_EQ(said.find("a hang, not a slow machine") != std::string::npos, c.hangs) << said;
    }
  }
}

// Where the stacks cannot be read, the description says why: gdb in a user
// namespace of its own, which the kernel refuses to trace the test's child as
// Yama refuses a sibling, and no gdb at all.
TEST(ChildProcess, OneWhoseStacksCannotBeReadSaysWhy) {
  if (std::system("unshare -U true 2>/dev/null") != 0) GTEST_SKIP() << "no user namespaces here";
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin";
  const struct {
    const char* name;
    const char* gdb;  // the gdb found first on the PATH; nullptr: none
    const char* why;
  } cases[] = {
      {"ptrace refused", "exec unshare -U gdb \"$@\"",
       "its stacks cannot be read: gdb may not attach to it (ptrace: Operation not permitted.)\n"},
      {"no gdb", nullptr, "its stacks cannot be read: there is no gdb\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<test::ChildProcess> child = startSleeper();
    test::TempDir bin;
    if (c.gdb != nullptr) {
      const std::string gdb = bin.write("gdb", "#!/bin/sh\nPATH='" + path + "'\n" + c.gdb + "\n");
      ASSERT_EQ(chmod(gdb.c_str(), 0755), 0);
    }
    const test::ScopedEnv onlyThere("PATH", bin.path());
    const std::string where = child->whereItStands();
    EXPECT_EQ(where.rfind("the last line it printed: \"waiting\"\nsince its start it ran ", 0), 0u) << where;
    EXPECT_EQ(where.substr(where.find(" for one\n") + 9), c.why) << where;
    EXPECT_TRUE(child->running());
  }
}

} // namespace
