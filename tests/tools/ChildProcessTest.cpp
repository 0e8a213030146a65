// A started program that hangs is described before a test gives up on it: the
// last line it printed and its stacks, while it runs on and its output stays.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>

#include "host/Sys.h"
#include "support/ChildProcess.h"

namespace {

// The name the kernel gives the process now: "sleep" once the shell has exec'd it.
std::string commandOf(pid_t pid) {
  std::string name;
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
  return name;
}

TEST(ChildProcess, OneThatHangsSaysWhereItStands) {
  test::ChildProcess child("/bin/sh", {"-c", "echo started; echo waiting; exec sleep 600"});
  ASSERT_EQ(child.readLine(), "started");
  for (int i = 0; i < 2000 && commandOf(child.pid()) != "sleep"; ++i) host::sleepMs(10);
  ASSERT_EQ(commandOf(child.pid()), "sleep");
  const std::string where = child.whereItStands();
  EXPECT_NE(where.find("the last line it printed: \"waiting\"\n"), std::string::npos) << where;
  EXPECT_NE(where.find("#0 "), std::string::npos) << "a stack: " << where;
  EXPECT_NE(where.find("sleep"), std::string::npos) << "in its sleep: " << where;
  EXPECT_TRUE(child.running()) << "gdb lets it go on";
  EXPECT_EQ(child.readLine(), "waiting") << "the unread line stays for the test";
  child.signal(SIGTERM);
  EXPECT_EQ(child.wait(), -1);
  EXPECT_EQ(child.whereItStands(), "the process has ended");
}

} // namespace
