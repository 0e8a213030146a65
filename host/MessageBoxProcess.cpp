// The message box's process: a fresh start of the program's own executable; see MessageBoxProcess.h.
#include "host/MessageBoxProcess.h"

#include "host/MessageBoxChild.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>    // memfd_create
#include <sys/prctl.h>   // PR_SET_PDEATHSIG
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace host {
namespace {

// Set in the box's process to the id of the process that started it.
constexpr char kVariable[] = "QUILLMOOR_MESSAGE_BOX_FOR";
// The box's title, a NUL and its text, read by the box's process from this
// descriptor: a file in memory has no size limit and never blocks the writer.
constexpr int kTextFd = 3;

std::string systemText(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

bool writeAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

std::string readAll(int fd) {
  std::string bytes;
  char chunk[65536];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, chunk, sizeof chunk, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return bytes;
    bytes.append(chunk, static_cast<size_t>(got));
    at += got;
  }
}

// This process's environment with the request's variable naming it.
std::vector<std::string> boxEnvironment() {
  std::vector<std::string> entries;
  const std::string prefix = std::string(kVariable) + "=";
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0) entries.emplace_back(*entry);
  }
  entries.push_back(prefix + std::to_string(::getpid()));
  return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the box's process with textFd as its kTextFd and no other descriptor
// of this process beyond the standard ones; its id, or -1 with why in error.
pid_t spawnBox(int textFd, std::string& error) {
  // Everything the new process gets is built here, before the start.
  std::vector<std::string> argTexts{"/proc/self/exe"};
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) argTexts[0].assign(path, static_cast<size_t>(length));
  std::vector<std::string> envTexts = boxEnvironment();
  std::vector<char*> argv = pointersTo(argTexts);
  std::vector<char*> envp = pointersTo(envTexts);

  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&files);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&files, textFd, kTextFd);
  // The single-instance name and anything else this process holds stay here.
  posix_spawn_file_actions_addclosefrom_np(&files, kTextFd + 1);
  // A stop signal must reach the box whatever this thread blocks; a signal
  // this process ignores stays ignored there, as exec keeps it.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t box = -1;
  const int failed = ::posix_spawn(&box, "/proc/self/exe", &files, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  if (failed != 0) {
    errno = failed;
    error = systemText("posix_spawn");
    return -1;
  }
  return box;
}

} // namespace

int MessageBoxProcess::run(const std::string& title, const std::string& text, std::string& error) {
  const int textFd = ::memfd_create("message box", MFD_CLOEXEC);
  if (textFd < 0) {
    error = systemText("memfd_create");
    return -1;
  }
  if (!writeAll(textFd, title + '\0' + text)) {
    error = systemText("write");
    ::close(textFd);
    return -1;
  }
  // Before the start: a SIGTERM from here on ends the box too.
  MessageBoxChild stops{MessageBoxChild::Spawned{}};
  const pid_t box = spawnBox(textFd, error);
  ::close(textFd);
  if (box < 0) return -1;
  stops.adopt(box);
  int status = 0;
  while (::waitpid(box, &status, 0) < 0) {
    if (errno != EINTR) {
      error = systemText("waitpid");
      return -1;
    }
  }
  return status;
}

bool MessageBoxProcess::takeRequest(std::string& title, std::string& text) {
  const char* starter = std::getenv(kVariable);
  if (starter == nullptr) return false;
  // Ended with the process that started it; that one may have ended already.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != static_cast<pid_t>(std::atol(starter))) ::_exit(1);
  const std::string bytes = readAll(kTextFd);
  ::close(kTextFd);
  const size_t end = bytes.find('\0');
  title = bytes.substr(0, end);
  text = end == std::string::npos ? std::string() : bytes.substr(end + 1);
  return true;
}

} // namespace host
