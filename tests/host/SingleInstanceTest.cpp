// The single-instance name within one process: the first claim holds it, a
// later claim of the same name asks the holder to come forward, other names
// are free, a name given back can be taken again, and a forked copy of the
// process holds nothing. (Two programs: see the application's tests.)
#include "host/SingleInstance.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using host::SingleInstance;
using Claim = SingleInstance::Claim;

// A name no other test run holds.
std::string uniqueName(const std::string& tag) {
  return "quillmoor-single-instance-test-" + tag + "-" + std::to_string(getpid());
}

TEST(SingleInstance, LaterClaimAsksTheHolderToComeForward) {
  const std::string name = uniqueName("forward");
  SingleInstance first;
  ASSERT_EQ(first.claim(name), Claim::First) << first.errorText();
  EXPECT_FALSE(first.takeRaiseRequests());

  for (int copy = 0; copy < 3; ++copy) {
    SingleInstance later;
    EXPECT_EQ(later.claim(name), Claim::OtherRunning) << later.errorText();
    EXPECT_FALSE(later.takeRaiseRequests());
  }
  // Several requests since the last look are one answer.
  EXPECT_TRUE(first.takeRaiseRequests());
  EXPECT_FALSE(first.takeRaiseRequests());

  SingleInstance other;
  EXPECT_EQ(other.claim(uniqueName("other")), Claim::First) << other.errorText();
  EXPECT_FALSE(first.takeRaiseRequests());
}

TEST(SingleInstance, NameGivenBackCanBeTakenAgain) {
  const std::string name = uniqueName("again");
  {
    SingleInstance first;
    ASSERT_EQ(first.claim(name), Claim::First) << first.errorText();
  }
  SingleInstance next;
  EXPECT_EQ(next.claim(name), Claim::First) << next.errorText();
}

TEST(SingleInstance, OverlongNamesAreCutToWhatTheSystemHolds) {
  // Names that differ only beyond the cut are one name.
  const std::string base = uniqueName("long") + std::string(200, 'x');
  SingleInstance first;
  ASSERT_EQ(first.claim(base + "a"), Claim::First) << first.errorText();
  SingleInstance later;
  EXPECT_EQ(later.claim(base + "b"), Claim::OtherRunning) << later.errorText();
  EXPECT_TRUE(first.takeRaiseRequests());
}

} // namespace

// SDL shows its message box in a forked copy of the process: the copy is no
// running program, and a later start must not take it for one once the
// holder has let the name go, however long the copy lives on.
TEST(SingleInstance, ForkedCopyOfTheHolderHoldsNothing) {
  const std::string name = uniqueName("forked");
  int release[2], started[2];
  ASSERT_EQ(pipe(release), 0);
  ASSERT_EQ(pipe(started), 0);
  pid_t copy = -1;
  {
    SingleInstance first;
    ASSERT_EQ(first.claim(name), Claim::First) << first.errorText();
    copy = fork();
    if (copy == 0) {
      // Says it runs, then lives until the test lets it go.
      (void)!write(started[1], "s", 1);
      char done = 0;
      (void)!read(release[0], &done, 1);
      _exit(0);
    }
    ASSERT_GT(copy, 0);
    char running = 0;
    ASSERT_EQ(read(started[0], &running, 1), 1);
    SingleInstance later;
    EXPECT_EQ(later.claim(name), Claim::OtherRunning) << "the holder keeps the name while its copy runs";
    EXPECT_TRUE(first.takeRaiseRequests());
  }
  SingleInstance next;
  EXPECT_EQ(next.claim(name), Claim::First) << next.errorText();
  (void)!write(release[1], "x", 1);
  waitpid(copy, nullptr, 0);
  for (int fd : {release[0], release[1], started[0], started[1]}) close(fd);
}
