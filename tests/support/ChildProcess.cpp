// A program in a process of its own for tests; see ChildProcess.h.
#include "support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/Sys.h"

namespace test {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::optional<std::string>>& env) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // Everything the child needs is made before the fork: after it, in a process
  // that may have threads, only async-signal-safe calls are allowed.
  std::vector<std::string> copies;
  copies.push_back(program);
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::map<std::string, std::string> variables;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const size_t equals = entry.find('=');
    if (equals != std::string::npos) variables[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  for (const auto& [name, value] : env) {
    if (value)
      variables[name] = *value;
    else
      variables.erase(name);
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t test = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // Where Yama allows ptrace only down the process tree, the test's gdb (a
    // sibling of this process) may attach as if the test did. The declaration
    // lasts through execve; without Yama the call fails and nothing is needed.
    prctl(PR_SET_PTRACER, static_cast<unsigned long>(test), 0, 0, 0);
    dup2(fds[1], STDOUT_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(fds[1]);
  out_ = fds[0];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !waited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
}

bool ChildProcess::takeBufferedLine(std::string& line) {
  const size_t newline = buffer_.find('\n');
  if (newline == std::string::npos) return false;
  line = buffer_.substr(0, newline);
  buffer_.erase(0, newline + 1);
  lastRead_ = line;
  return true;
}

std::string ChildProcess::readLine(int timeoutMs) {
  std::string line;
  // A line already read needs no look at the process's times.
  if (takeBufferedLine(line)) return line;
  // Taken for hung: what it has written, and no second guard's wait.
  if (hung_) {
    takeWaitingOutput();
    takeBufferedLine(line);
    return line;
  }
  RenewingWait guard(pid_, timeoutMs);
  for (;;) {
    if (takeBufferedLine(line)) return line;
    if (out_ < 0) return "";
    // Polled at least once: a starved test may find its time gone before it
    // looks, with the line there all along.
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, guard.leftMs()) <= 0) {
      if (guard.renew()) continue;
      noteGaveUp("a line", guard, timeoutMs);
      return "";
    }
    char chunk[256];
    const ssize_t got = read(out_, chunk, sizeof chunk);
    if (got <= 0) {
      outputEnded_ = got == 0 || errno != EINTR;
      return "";
    }
    buffer_.append(chunk, static_cast<size_t>(got));
  }
}

bool ChildProcess::readUntil(const std::function<bool(const std::string&)>& wanted, std::string& seen,
                             int silentMs) {
  for (std::string line = readLine(silentMs); !line.empty(); line = readLine(silentMs)) {
    seen += line + "\n";
    if (wanted(line)) return true;
  }
  return false;
}

bool ChildProcess::readUntil(const std::string& wanted, std::string& seen, int silentMs) {
  return readUntil([&](const std::string& line) { return line == wanted; }, seen, silentMs);
}

std::string ChildProcess::readRest(int silentMs) {
  std::string rest;
  readUntil([](const std::string&) { return false; }, rest, silentMs);
  return rest;
}

int ChildProcess::wait(int timeoutMs) {
  if (pid_ <= 0 || waited_) return -1;
  RenewingWait guard(pid_, timeoutMs);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      waited_ = true;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (hung_) return -1;  // taken for hung: ended or not, no second guard's wait
    if (guard.leftMs() == 0 && !guard.renew()) {
      noteGaveUp("its end", guard, timeoutMs);
      return -1;
    }
    host::sleepMs(5);
  }
}

bool ChildProcess::running() const {
  if (pid_ <= 0 || waited_) return false;
  // WNOWAIT leaves an ended child to wait() for its exit code.
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  return info.si_pid == 0;
}

bool ChildProcess::signal(int sig) { return pid_ > 0 && !waited_ && kill(pid_, sig) == 0; }

void ChildProcess::noteGaveUp(const std::string& what, const RenewingWait& guard, int timeoutMs) {
  const double waitedMs = guard.waitedMs();
  std::string times = "its times on a core cannot be read";
  if (const std::optional<std::string> how = guard.howItWasSpent())
    times = *how;
  else if (!running())
    times = "it has ended";
  takeWaitingOutput();
  gaveUp_ = "waited " + secondsText(waitedMs) + " for " + what + "; " + times + "; the last line it printed: \"" +
            lastLine() + "\"";
  if (timeoutMs < kHangGuardMs) return;
  hung_ = true;
  std::fprintf(stderr, "ChildProcess %d: %s\n", int(pid_), gaveUp_.c_str());
}

void ChildProcess::takeWaitingOutput() {
  char chunk[256];
  pollfd p{out_, POLLIN, 0};
  while (out_ >= 0 && poll(&p, 1, 0) > 0) {
    const ssize_t got = read(out_, chunk, sizeof chunk);
    if (got <= 0) return;
    buffer_.append(chunk, static_cast<size_t>(got));
  }
}

std::string ChildProcess::lastLine() const {
  const size_t end = buffer_.rfind('\n');
  if (end == std::string::npos) return lastRead_;
  const size_t previous = end == 0 ? std::string::npos : buffer_.rfind('\n', end - 1);
  const size_t start = previous == std::string::npos ? 0 : previous + 1;
  return buffer_.substr(start, end - start);
}

std::string ChildProcess::whereItStands() {
  if (!running()) return "the process has ended";
  takeWaitingOutput();
  std::string where = "the last line it printed: \"" + lastLine() + "\"\n";
  const std::optional<ProcFile::CoreTimes> core = ProcFile::coreTimes(pid_);
  if (core)
    where += "since its start it ran " + secondsText(double(core->runNs) / 1e6) + " on a core and waited " +
             secondsText(double(core->waitNs) / 1e6) + " for one\n";
  return where + stacksOf(pid_);
}

std::string ChildProcess::stacksOf(pid_t pid) {
  // gdb stops the process while it reads the stacks and lets it go on after.
  ChildProcess gdb("/bin/sh", {"-c", "exec gdb -p " + std::to_string(pid) +
                                         " -batch -nx -ex 'thread apply all bt' </dev/null 2>&1"});
  std::string stacks, refusal;
  for (;;) {
    const std::string line = gdb.readLine();
    if (line.empty() && (gdb.outputEnded_ || !gdb.gaveUp_.empty() || gdb.out_ < 0)) break;
    if (line.rfind("Thread ", 0) == 0 || line.rfind("#", 0) == 0) stacks += line + "\n";
    // gdb ends with 0 when it could not attach, saying why on this line.
    if (line.rfind("ptrace: ", 0) == 0) refusal = line;
  }
  const int code = gdb.wait();
  if (!stacks.empty()) return "its threads' stacks:\n" + stacks;
  if (!refusal.empty()) return "its stacks cannot be read: gdb may not attach to it (" + refusal + ")\n";
  if (code == 127) return "its stacks cannot be read: there is no gdb\n";
  return "its stacks cannot be read: gdb ended with " + std::to_string(code) + " and printed none\n";
}

} // namespace test
