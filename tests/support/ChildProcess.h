#pragma once
// A program started by a test in a process of its own, with its standard output
// on a pipe the test reads line by line, and extra environment variables. The
// process is killed (SIGKILL) and reaped when the object goes, unless the test
// has waited for its end already. The process lets the test's own gdb read
// its stacks (see whereItStands) where ptrace is limited to a tracer's
// descendants (Yama's ptrace_scope 1).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "support/HangGuard.h"
#include "support/ProcFile.h"
#include "support/RenewingWait.h"

namespace test {

class ChildProcess {
public:
  // Runs program with args (argv[0] is program). Each entry of env sets that
  // variable in the child; an empty value (std::nullopt) removes it. A program
  // that cannot be started ends with exit code 127.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::optional<std::string>>& env = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of output without its line break; empty after timeoutMs or
  // at the end of the output. Every wait here and in wait() that runs out
  // notes where the process stood (see gaveUp). Once a wait of the hang
  // guard's length (kHangGuardMs or more) has run out the process is taken
  // for hung: every later wait on it takes only what is there already, so
  // that a case does not wait out the guard again on each of its steps.
  std::string readLine(int timeoutMs = kHangGuardMs);
  // Reads lines, each appended to seen with its line break, up to the first
  // that wanted accepts (true); false when the output ends or stays silent for
  // silentMs first.
  bool readUntil(const std::function<bool(const std::string&)>& wanted, std::string& seen, int silentMs = kHangGuardMs);
  // Up to the line that equals wanted.
  bool readUntil(const std::string& wanted, std::string& seen, int silentMs = kHangGuardMs);
  // Every line up to the output's end or a silence of silentMs.
  std::string readRest(int silentMs = kHangGuardMs);
  // The exit code, or -1 when the process was ended by a signal or did not end
  // within timeoutMs (it then keeps running).
  int wait(int timeoutMs = kHangGuardMs);
  // Where the process stood when the last wait on it ran out (empty while
  // none has): what was waited for and how long, the last line it printed,
  // and how much of that time it ran on a core and waited for one, which tells
  // a starved machine from a hang. When the wait was the hang guard's, said on
  // standard error too, as the wait ends, so that a test's failure shows it
  // whatever its own message says; a shorter wait is a poll that may well run
  // out, and stays quiet.
  const std::string& gaveUp() const { return gaveUp_; }
  // A wait of the hang guard's length has run out on it (see readLine).
  bool hung() const { return hung_; }
  // True while the process has not ended (it is not reaped here).
  bool running() const;
  // Sends sig to the process; false once it has been reaped.
  bool signal(int sig);
  // Where a process that has not ended stands, for the failure message of a
  // test that gives up on it before the kill: the last line it printed, its
  // time on a core and waiting for one since its start, and
  // every thread's stack (gdb attached for a moment; the process runs on), or
  // why the stacks cannot be read (no gdb, ptrace refused). Says that it has
  // ended once it has. Leaves the unread output to readLine.
  std::string whereItStands();
  // Every thread's stack of the process pid (any process the test may trace),
  // read as whereItStands reads them.
  static std::string stacksOf(pid_t pid);
  // The process id (-1 when it could not be started).
  pid_t pid() const { return pid_; }

private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool waited_ = false;
  bool hung_ = false;  // see hung()
  // The last line it printed: the last whole one read, or still unread.
  std::string lastLine() const;
  // Appends the output there is now to buffer_, waiting for none.
  void takeWaitingOutput();
  // Takes the first whole line already read into line; false when none is.
  bool takeBufferedLine(std::string& line);
  // Sets gaveUp_ for a wait for what under guard that ran out; one of the
  // hang guard's length (timeoutMs) also sets hung_ and says it on stderr.
  void noteGaveUp(const std::string& what, const RenewingWait& guard, int timeoutMs);
  std::string gaveUp_;
  std::string buffer_;
  std::string lastRead_;
  bool outputEnded_ = false;  // its output's end read
};

} // namespace test
