// The host file calls' notion of a process's start: what decides that a file
// was written before this process began.
#include "host/File.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/mman.h>  // memfd_create
#include <time.h>
#include <unistd.h>

#include "support/ForkedCall.h"

namespace {

double realtimeNow() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace

// A process started now tells a start no later than its real one and at most
// a clock tick (10 ms) before it: a file written a moment before it began is
// known as older, not only one written in an earlier second.
TEST(ProcessStartTime, IsTheStartToAClockTick) {
  for (int run = 0; run < 5; ++run) {
    const double before = realtimeNow();
    // Exit code 0: the start lies in the window; 1 before it; 2 after.
    const int code = test::exitCodeInChild([before] {
      const double started = host::processStartTime();
      if (started < before - 0.011) return 1;
      return started > realtimeNow() ? 2 : 0;
    });
    EXPECT_EQ(0, code) << "run " << run;
  }
}

// A file in memory handed to another process is read whole wherever its
// shared position stands (after the writes: at the end), and the position is
// left there.
TEST(ReadWholeFile, ReadsFromTheStartAndLeavesThePosition) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string large;
  for (size_t i = 0; i < 2 * 65536 + 7; ++i) large += static_cast<char>(i * 31 % 251);
  const Case cases[] = {
      {"empty", ""},
      {"a NUL inside", std::string("title\0text", 10)},
      {"more than one read's chunk", large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int file = ::memfd_create("read whole", MFD_CLOEXEC);
    ASSERT_GE(file, 0);
    ASSERT_EQ(host::writeFile(file, c.bytes.data(), c.bytes.size()), c.bytes.size());
    EXPECT_EQ(host::readWholeFile(file), c.bytes);
    EXPECT_EQ(::lseek(file, 0, SEEK_CUR), static_cast<off_t>(c.bytes.size()));
    ::close(file);
  }
}
