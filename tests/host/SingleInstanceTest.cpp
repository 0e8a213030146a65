// The single-instance name within one process: the first claim holds it, a
// later claim of the same name asks the holder to come forward, other names
// are free, and a name given back can be taken again. (Two processes: see the
// application's tests.)
#include "host/SingleInstance.h"

#include <gtest/gtest.h>

#include <string>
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
