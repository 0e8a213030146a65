// Reading other processes' /proc files; see ProcFile.h.
#include "support/ProcFile.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace test {

ProcFile::ProcFile(pid_t pid, const std::string& name) {
  const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

ProcFile::~ProcFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> ProcFile::read() const {
  if (fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) != 0) return std::nullopt;
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(fd_, chunk, sizeof chunk);
    if (got == 0) return text;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;  // ESRCH: it ended after the opening
    text.append(chunk, static_cast<size_t>(got));
  }
}

std::optional<std::string> ProcFile::contents(pid_t pid, const std::string& name) {
  return ProcFile(pid, name).read();
}

std::optional<ProcFile::Stat> ProcFile::parseStat(const std::string& text) {
  // "pid (command) state parent ...": the command may hold spaces and ')'.
  const size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return std::nullopt;
  std::istringstream fields(text.substr(close + 2));
  Stat stat;
  long long parent = 0;
  if (!(fields >> stat.state >> parent)) return std::nullopt;
  stat.parent = static_cast<pid_t>(parent);
  // Fields 5 to 13 lie between the parent and the CPU times (14 and 15).
  std::string skipped;
  for (int field = 5; field <= 13; ++field)
    if (!(fields >> skipped)) return stat;
  fields >> stat.userTicks >> stat.systemTicks;
  return stat;
}

std::optional<ProcFile::Stat> ProcFile::stat(pid_t pid) {
  const std::optional<std::string> text = contents(pid, "stat");
  return text ? parseStat(*text) : std::nullopt;
}

namespace {

// Adds the threads of pid to sum and returns pid's children, which the kernel
// lists per thread in task/<tid>/children; false in any when none was read.
std::vector<pid_t> addThreadTimes(pid_t pid, ProcFile::CoreTimes& sum, bool& any) {
  std::vector<pid_t> children;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* folder = ::opendir(tasks.c_str());
  if (folder == nullptr) return children;
  while (const dirent* entry = ::readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    const std::string task = std::string("task/") + entry->d_name + "/";
    // "<ns on a core> <ns waiting on a run queue> <time slices>"
    std::istringstream fields(ProcFile::contents(pid, task + "schedstat").value_or(""));
    unsigned long long run = 0, wait = 0;
    if (!(fields >> run >> wait)) continue;
    sum.runNs += run;
    sum.waitNs += wait;
    any = true;
    const std::optional<ProcFile::Stat> state = ProcFile::parseStat(ProcFile::contents(pid, task + "stat").value_or(""));
    if (state && state->state == 'R') sum.ready = true;
    std::istringstream listed(ProcFile::contents(pid, task + "children").value_or(""));
    for (pid_t child = 0; listed >> child;) children.push_back(child);
  }
  ::closedir(folder);
  return children;
}

} // namespace

std::optional<ProcFile::CoreTimes> ProcFile::coreTimes(pid_t pid) {
  CoreTimes sum;
  bool any = false;
  std::vector<pid_t> below = addThreadTimes(pid, sum, any);
  if (!any) return std::nullopt;
  // A bound, in case the listing changes under us into a loop.
  for (size_t seen = 0; !below.empty() && seen < 4096; ++seen) {
    const pid_t next = below.back();
    below.pop_back();
    for (pid_t child : addThreadTimes(next, sum, any)) below.push_back(child);
  }
  return sum;
}

bool ProcFile::alive(pid_t pid) {
  const std::optional<Stat> now = stat(pid);
  return now && now->state != 'Z' && now->state != 'X';
}

std::vector<pid_t> ProcFile::childrenOf(pid_t pid) {
  std::vector<pid_t> found;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return found;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long id = std::strtol(entry->d_name, &end, 10);
    if (id <= 0 || *end != '\0') continue;
    const std::optional<Stat> child = stat(static_cast<pid_t>(id));
    if (child && child->parent == pid) found.push_back(static_cast<pid_t>(id));
  }
  ::closedir(proc);
  return found;
}

std::optional<long> ProcFile::statusValue(pid_t pid, const std::string& key) {
  const std::optional<std::string> text = contents(pid, "status");
  if (!text) return std::nullopt;
  std::istringstream lines(*text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
  return std::nullopt;
}

} // namespace test
