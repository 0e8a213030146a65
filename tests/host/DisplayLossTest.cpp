// The end of a program whose display went away, without a display: each case
// runs in a forked process of its own, which installs the handler, sets a
// saver that reports on a pipe, and meets the loss as the handler would. (The
// real X server going away: see tests/programs/DisplayLossTest.cpp.)
#include "host/DisplayLoss.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

namespace {

struct ChildRun {
  int exitCode = -1;     // -1: ended by a signal
  std::string reported;  // what the saver and the case wrote to the pipe
};

// Runs body in a forked process whose standard error is dropped; body gets the
// pipe's writing end.
ChildRun inChild(const std::function<void(int)>& body) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return ChildRun{};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) dup2(devNull, STDERR_FILENO);
    body(pipeEnds[1]);
    _exit(99);
  }
  close(pipeEnds[1]);
  ChildRun run;
  char chunk[64];
  for (ssize_t got; (got = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) run.reported.append(chunk, size_t(got));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

void say(int fd, const char* text) { (void)!write(fd, text, std::char_traits<char>::length(text)); }

TEST(DisplayLoss, EndsWithItsCodeAfterTheSaverOfItsOwnProcessAndThread) {
  struct Case {
    const char* name;
    std::function<void(int)> body;
    int exitCode;
    const char* reported;
  };
  constexpr int kLost = host::DISPLAY_LOST_EXIT_CODE;
  const Case cases[] = {
      {"the saver runs once, then the end",
       [](int fd) {
         host::catchDisplayLoss();
         host::setDisplayLossSaver([fd] { say(fd, "saved;"); });
         host::endForLostDisplay();
       },
       kLost, "saved;"},
      {"no saver",
       [](int) {
         host::catchDisplayLoss();
         host::endForLostDisplay();
       },
       kLost, ""},
      {"a loss met while saving ends at once",
       [](int fd) {
         host::catchDisplayLoss();
         host::setDisplayLossSaver([fd] {
           say(fd, "saving;");
           host::endForLostDisplay();
           say(fd, "went on;");
         });
         host::endForLostDisplay();
       },
       kLost, "saving;"},
      {"a saver that throws",
       [](int fd) {
         host::catchDisplayLoss();
         host::setDisplayLossSaver([fd] {
           say(fd, "saving;");
           throw "disk full";
         });
         host::endForLostDisplay();
       },
       kLost, "saving;"},
      {"a forked copy (the message box) saves nothing",
       [](int fd) {
         host::catchDisplayLoss();
         host::setDisplayLossSaver([fd] { say(fd, "saved;"); });
         const pid_t copy = fork();
         if (copy == 0) host::endForLostDisplay();
         int status = 0;
         waitpid(copy, &status, 0);
         if (WIFEXITED(status)) say(fd, ("copy " + std::to_string(WEXITSTATUS(status)) + ";").c_str());
         _exit(0);
       },
       0, "copy 3;"},
      {"a loss met on another thread saves nothing",
       [](int fd) {
         host::catchDisplayLoss();
         host::setDisplayLossSaver([fd] { say(fd, "saved;"); });
         std::thread([] { host::endForLostDisplay(); }).join();
       },
       kLost, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildRun run = inChild(c.body);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.reported, c.reported);
  }
}

} // namespace
