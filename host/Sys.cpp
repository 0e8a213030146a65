// System services over POSIX and /proc; see Sys.h for the contract.
#include "host/Sys.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>   // Required for: mallopt()
#include <pwd.h>      // Required for: getpwuid_r()
#include <sys/stat.h> // Required for: stat(), mkdir()
#include <unistd.h>   // Required for: readlink(), access(), sysconf()
#include <vector>

namespace host {
namespace {

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  // NOTE: services started without HOME still have an account entry.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return std::string();
}

// An XDG base folder: the variable when it holds an absolute path (the XDG rules
// say relative values are to be ignored), else <home>/<fallback>.
std::string xdgFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') {
    std::string folder = value;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
  }
  std::string home = homeFolder();
  if (home.empty()) return home;
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return (home == "/" ? std::string() : home) + "/" + fallback;
}

bool isDir(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string exePath() {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::string();
    // readlink does not say whether it cut the path: a full buffer means try larger.
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

std::string exeDir() {
  std::string path = exePath();
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string userDataHome() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string userStateHome() { return xdgFolder("XDG_STATE_HOME", ".local/state"); }

std::string lastSystemErrorText() {
  const int code = errno;
  if (code == 0) return std::string();
  char buffer[256];
  // GNU strerror_r returns the text, which need not be in buffer.
  std::string text = strerror_r(code, buffer, sizeof buffer);
  errno = code;
  return text;
}

uint32_t clockMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

void sleepMs(uint32_t ms) {
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void debugOut(const std::string& text) {
  if (std::getenv("QUILLMOOR_DEBUG_OUTPUT") == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

bool isWritableDir(const std::string& path) {
  return !path.empty() && isDir(path) && access(path.c_str(), W_OK | X_OK) == 0;
}

bool makeDirs(const std::string& path, mode_t mode) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  // Create each prefix ending before a "/", then the whole path. A prefix that
  // cannot be made but is already a folder (EEXIST, or EACCES/EROFS on some
  // systems) is fine.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = slash == std::string::npos ? path : path.substr(0, slash);
    if (!prefix.empty() && prefix.back() != '/' && mkdir(prefix.c_str(), mode) != 0) {
      const int code = errno;
      if (!isDir(prefix)) {
        errno = code == EEXIST ? ENOTDIR : code;
        return false;
      }
    }
    if (slash == std::string::npos) break;
  }
  return true;
}

void keepFreedMemory() {
  // Up to the limit, freed memory at the top of the heap stays mapped; the
  // limit still gives back what a level's load left over beyond that.
  constexpr int kKeptBytes = 128 << 20;
  // glibc's highest mapping threshold: blocks below it come from the heap and
  // are kept with it (setting the trim threshold stops glibc raising this one
  // by itself).
  constexpr int kMappedFrom = 32 << 20;
  mallopt(M_TRIM_THRESHOLD, kKeptBytes);
  mallopt(M_MMAP_THRESHOLD, kMappedFrom);
}

} // namespace host
