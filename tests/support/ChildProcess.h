#pragma once
// A program started by a test in a process of its own, with its standard output
// on a pipe the test reads line by line, and extra environment variables. The
// process is killed (SIGKILL) and reaped when the object goes, unless the test
// has waited for its end already.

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
  // The exit code, or -1 when the process was ended by a signal or did not end
  // within timeoutMs (it then keeps running).
  int wait(int timeoutMs = 20000);
  // True while the process has not ended (it is not reaped here).
  bool running() const;
  // Sends sig to the process; false once it has been reaped.
  bool signal(int sig);
  // The process id (-1 when it could not be started).
  pid_t pid() const { return pid_; }

private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool waited_ = false;
  std::string buffer_;
};

} // namespace test
