#pragma once
// A program started by a test in a process of its own, with its standard output
// on a pipe the test reads line by line, and extra environment variables. The
// process is killed (SIGKILL) and reaped when the object goes, unless the test
// has waited for its end already. The process lets the test's own gdb read
// its stacks (see whereItStands) where ptrace is limited to a tracer's
// descendants (Yama's ptrace_scope 1).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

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
  // at the end of the output.
  std::string readLine(int timeoutMs = 20000);
  // Reads lines, each appended to seen with its line break, up to the first
  // that wanted accepts (true); false when the output ends or stays silent for
  // silentMs first.
  bool readUntil(const std::function<bool(const std::string&)>& wanted, std::string& seen, int silentMs = 20000);
  // Up to the line that equals wanted.
  bool readUntil(const std::string& wanted, std::string& seen, int silentMs = 20000);
  // Every line up to the output's end or a silence of silentMs.
  std::string readRest(int silentMs = 20000);
  // The exit code, or -1 when the process was ended by a signal or did not end
  // within timeoutMs (it then keeps running).
  int wait(int timeoutMs = 20000);
  // True while the process has not ended (it is not reaped here).
  bool running() const;
  // Sends sig to the process; false once it has been reaped.
  bool signal(int sig);
  // Where a process that has not ended stands, for the failure message of a
  // test that gives up on it before the kill: the last line it printed and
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
  // The last line it printed: the last whole one read, or still unread.
  std::string lastLine() const;
  // Appends the output there is now to buffer_, waiting for none.
  void takeWaitingOutput();
  std::string buffer_;
  std::string lastRead_;
  bool outputEnded_ = false;  // its output's end read
};

} // namespace test
