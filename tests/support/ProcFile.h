#pragma once
// A file the kernel shows of another process under /proc/<pid>/, read so that
// a process that ends at any moment (even between the file's opening and its
// reading, when read() fails with ESRCH) reads as gone. Nothing here throws:
// a test that watches processes must not fail because one of them ended.

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace test {

class ProcFile {
public:
  // Opens /proc/<pid>/<name>; a process that is gone leaves it unopened.
  ProcFile(pid_t pid, const std::string& name);
  ~ProcFile();
  ProcFile(const ProcFile&) = delete;
  ProcFile& operator=(const ProcFile&) = delete;

  // The whole file as it reads now; nullopt when the process has gone or the
  // file cannot be read for any other reason.
  std::optional<std::string> read() const;

  // read() of a file opened now.
  static std::optional<std::string> contents(pid_t pid, const std::string& name);

  // The fields of /proc/<pid>/stat the tests use.
  struct Stat {
    char state = 0;  // 'R', 'S', ... 'Z' for a zombie, 'X' dead
    pid_t parent = 0;
    unsigned long long userTicks = 0, systemTicks = 0;  // CPU time in clock ticks
  };
  // nullopt when the process has gone or the text is not a stat line.
  static std::optional<Stat> parseStat(const std::string& text);
  static std::optional<Stat> stat(pid_t pid);

  // How long the threads of the process and of every process below it (a
  // game waits on its own children, such as a sanitizer's symbolizer) have run
  // on a core and waited for one (ready to run, the core taken), summed over
  // the threads they have now, in nanoseconds, and whether one of them is
  // ready to run now: over a wait that ran out, a starved process has waited
  // for a core most of the time, and a hung one neither ran nor waited.
  // nullopt when it has gone or the kernel keeps no such count.
  struct CoreTimes {
    unsigned long long runNs = 0, waitNs = 0;
    bool ready = false;
  };
  static std::optional<CoreTimes> coreTimes(pid_t pid);

  // True while pid is a process that has not ended (a zombie has).
  static bool alive(pid_t pid);
  // The processes whose parent is pid now.
  static std::vector<pid_t> childrenOf(pid_t pid);
  // The number after "key:" in /proc/<pid>/status ("VmSize" in kB, "Threads");
  // nullopt when the process has gone or has no such line.
  static std::optional<long> statusValue(pid_t pid, const std::string& key);

private:
  int fd_ = -1;
};

} // namespace test
