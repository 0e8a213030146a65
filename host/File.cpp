// POSIX file calls with the retry rule of the engine's streams.
#include "host/File.h"

#include <cerrno>
#include <cstdio>    // rename
#include <fcntl.h>   // open, O_* flags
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

} // namespace host
