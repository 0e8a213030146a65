// Calls in a forked child; see ForkedCall.h.
#include "support/ForkedCall.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

int exitCodeInChild(const std::function<int()>& call) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    // Stays 125 if call throws; catching here keeps the exception from unwinding into the child's
    // copy of the test runner.
    int code = 125;
    try {
      code = call();
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // Only the low eight bits of an exit code survive: 256 arrives as 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace test
