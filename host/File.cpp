// POSIX file calls with the retry rule of the engine's streams.
#include "host/File.h"

#include <cerrno>
#include <cstdio>    // rename
#include <cstdlib>   // strtoull
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <fcntl.h>   // open, O_* flags
#include <sys/file.h> // flock
#include <sys/stat.h> // fstat
#include <time.h>    // clock_gettime
#include <unistd.h>  // read, write, lseek, close, fsync, unlink, getpid

namespace host {
namespace {

bool isTransient(int error) { return error == EINTR || error == EAGAIN; }

// One read/write call moves at most this much, so the result fits ssize_t.
constexpr size_t kMaxChunk = size_t{1} << 30;

// Linux opens a folder read-only without complaint; a file stream over a folder
// would only fail later on every read, so a folder is refused here (EISDIR).
int refuseFolder(int descriptor) {
  struct stat info;
  if (::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(descriptor);
    errno = EISDIR;
    return -1;
  }
  return descriptor;
}

// The writer's mark on a file of createUniqueFile: an exclusive lock that goes
// with the last descriptor of the file's opening, so at the latest with the
// process. False with errno EWOULDBLOCK when another opening holds it; other
// errors mean the file system keeps no such locks.
bool lockFile(int descriptor) {
  for (;;) {
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool isUnlinked(int descriptor) {
  struct stat info;
  return ::fstat(descriptor, &info) == 0 && info.st_nlink == 0;
}

double secondsOf(const struct timespec& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

} // namespace

int openFile(const std::string& path, bool read, bool write, bool createTruncate) {
  int flags = O_RDONLY;
  if (read && write) flags = O_RDWR;
  else if (write) flags = O_WRONLY;
  if (createTruncate) flags |= O_CREAT | O_TRUNC;
  flags |= O_CLOEXEC;
  for (;;) {
    // 0666: the umask takes away what the user does not want others to have.
    const int descriptor = ::open(path.c_str(), flags, 0666);
    if (descriptor >= 0) return refuseFolder(descriptor);
    if (!isTransient(errno)) return -1;
  }
}

size_t readFile(int descriptor, void* buffer, size_t count) {
  size_t done = 0;
  char* bytes = static_cast<char*>(buffer);
  while (done < count) {
    const size_t chunk = count - done < kMaxChunk ? count - done : kMaxChunk;
    const ssize_t got = ::read(descriptor, bytes + done, chunk);
    if (got == 0) break;
    if (got < 0) {
      if (isTransient(errno)) continue;
      break;
    }
    done += static_cast<size_t>(got);
  }
  return done;
}

size_t writeFile(int descriptor, const void* buffer, size_t count) {
  size_t done = 0;
  const char* bytes = static_cast<const char*>(buffer);
  while (done < count) {
    const size_t chunk = count - done < kMaxChunk ? count - done : kMaxChunk;
    const ssize_t put = ::write(descriptor, bytes + done, chunk);
    if (put == 0) break;
    if (put < 0) {
      if (isTransient(errno)) continue;
      break;
    }
    done += static_cast<size_t>(put);
  }
  return done;
}

std::string readWholeFile(int descriptor) {
  std::string bytes;
  char chunk[65536];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(descriptor, chunk, sizeof chunk, at);
    if (got < 0 && isTransient(errno)) continue;
    if (got <= 0) return bytes;
    bytes.append(chunk, static_cast<size_t>(got));
    at += got;
  }
}

long seekFile(int descriptor, long offset, int origin) {
  const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  return static_cast<long>(::lseek(descriptor, static_cast<off_t>(offset), whence));
}

void closeFile(int descriptor) {
  if (descriptor >= 0) ::close(descriptor);
}

bool canOpenForReading(const std::string& path) {
  for (;;) {
    // Non-blocking so that probing a FIFO never waits for a writer.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor >= 0) {
      const int file = refuseFolder(descriptor);
      if (file < 0) return false;
      ::close(file);
      return true;
    }
    if (!isTransient(errno)) return false;
  }
}

int createUniqueFile(const std::string& prefix, std::string& pathOut) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // Names only need to differ from files already there; O_EXCL makes the test
  // and the creation one step, so a clash just moves on to the next name.
  static unsigned long long state = 0;
  if (state == 0) {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    state = (static_cast<unsigned long long>(now.tv_nsec) << 20) ^ static_cast<unsigned long long>(getpid()) ^
            static_cast<unsigned long long>(now.tv_sec);
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    unsigned long long bits = state >> 16;
    std::string path = prefix;
    for (int i = 0; i < 6; ++i, bits /= 62) path += kLetters[bits % 62];
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      // A start's clean-up that came between the creation and the lock took
      // the file for a dead writer's: it holds the lock or has removed the name.
      const bool locked = lockFile(descriptor);
      if ((!locked && errno == EWOULDBLOCK) || isUnlinked(descriptor)) {
        ::close(descriptor);
        continue;
      }
      pathOut = path;
      return descriptor;
    }
    if (errno != EEXIST && !isTransient(errno)) return -1;
  }
  errno = EEXIST;
  return -1;
}

bool syncFile(int descriptor) {
  for (;;) {
    if (::fsync(descriptor) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool renameFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool isFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isOwnFileOlderThan(const std::string& path, double epochSeconds) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) return false;
  return secondsOf(info.st_mtim) < epochSeconds;
}

bool removeAbandonedFile(const std::string& path, double epochSeconds) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return isOwnFileOlderThan(path, epochSeconds) && removeFile(path);
  struct stat held;
  struct stat named;
  bool removed = false;
  if (::fstat(descriptor, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::getuid()) {
    const bool unheld = lockFile(descriptor);
    // Without locks on this file system only the age tells.
    const bool abandoned = unheld || (errno != EWOULDBLOCK && secondsOf(held.st_mtim) < epochSeconds);
    // The name must still be the file examined.
    removed = abandoned && ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
              named.st_ino == held.st_ino && removeFile(path);
  }
  ::close(descriptor);
  return removed;
}

double processStartTime() {
  // The start in clock ticks after boot (rounded down), on the boot's own
  // clock; the boot's moment is now less the time since boot, to the
  // nanosecond, where /proc/stat's "btime" would round it down to a second.
  struct timespec now {};
  struct timespec sinceBoot {};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0 || clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0) return 0.0;
  const double bootTime = secondsOf(now) - secondsOf(sinceBoot);
  std::ifstream self("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(self)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold spaces; the fields after it are plain.
  const size_t close = text.rfind(')');
  const long ticks = ::sysconf(_SC_CLK_TCK);
  if (close == std::string::npos || ticks <= 0) return 0.0;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  // Field 22 of the file is the start time; fields 3.. follow the name.
  for (int index = 3; index <= 22 && fields >> field; ++index) {
    if (index == 22) {
      return bootTime + static_cast<double>(std::strtoull(field.c_str(), nullptr, 10)) / static_cast<double>(ticks);
    }
  }
  return 0.0;
}

} // namespace host
