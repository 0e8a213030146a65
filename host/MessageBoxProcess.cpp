// The message box's process: a fresh start of the program's own executable; see MessageBoxProcess.h.
#include "host/MessageBoxProcess.h"

#include "host/File.h"
#include "host/MessageBoxChild.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>    // memfd_create
#include <sys/prctl.h>   // PR_SET_PDEATHSIG
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

extern char** environ;

namespace host {
namespace {

// The box's title, a NUL and its text, read by the box's process from this
// descriptor: a file in memory has no size limit and never blocks the writer.
// Sealed whole once written: a descriptor 3 something else left open is no
// request.
constexpr int kTextFd = 3;
constexpr int kSeals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

std::string systemText(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

// The text file for the box's process; -1 with why in error.
int requestFile(const std::string& title, const std::string& text, std::string& error) {
  const int file = ::memfd_create("message box", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (file < 0) {
    error = systemText("memfd_create");
    return -1;
  }
  const std::string bytes = title + '\0' + text;
  if (writeFile(file, bytes.data(), bytes.size()) != bytes.size()) {
    error = systemText("write");
  } else if (::fcntl(file, F_ADD_SEALS, kSeals) != 0) {
    error = systemText("fcntl(F_ADD_SEALS)");
  } else {
    return file;
  }
  ::close(file);
  return -1;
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
  std::vector<std::string> argTexts{"/proc/self/exe", MessageBoxProcess::REQUEST_ARGUMENT,
                                    std::to_string(::getpid())};
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) argTexts[0].assign(path, static_cast<size_t>(length));
  std::vector<char*> argv = pointersTo(argTexts);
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
  const int failed = ::posix_spawn(&box, "/proc/self/exe", &files, &attributes, argv.data(), environ);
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
  const int textFd = requestFile(title, text, error);
  if (textFd < 0) return -1;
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

bool MessageBoxProcess::takeRequest(int argc, char** argv, std::string& title, std::string& text) {
  if (argc != 3 || argv == nullptr || std::strcmp(argv[1], REQUEST_ARGUMENT) != 0) return false;
  auto endEarly = [&](const std::string& why) {
    std::fprintf(stderr, "%s: %s; no box is shown.\n", argv[0], why.c_str());
    std::fflush(stderr);
    ::_exit(NO_BOX_EXIT_CODE);
  };
  if (::fcntl(kTextFd, F_GET_SEALS) != kSeals)
    endEarly(std::string("started with ") + REQUEST_ARGUMENT +
             ", which only the game's message box gets, without the box's text");
  // Ended with the process that started it; that one may have ended already.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (std::to_string(::getppid()) != argv[2])
    endEarly(std::string("the game that asked for this message box (process ") + argv[2] + ") has ended");
  const std::string bytes = readWholeFile(kTextFd);
  ::close(kTextFd);
  const size_t end = bytes.find('\0');
  title = bytes.substr(0, end);
  text = end == std::string::npos ? std::string() : bytes.substr(end + 1);
  return true;
}

} // namespace host
