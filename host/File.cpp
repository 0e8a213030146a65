// POSIX file calls with the retry rule of the engine's streams.
#include "host/File.h"

#include <cerrno>
#include <fcntl.h>   // open, O_* flags
#include <sys/stat.h> // fstat
#include <unistd.h>  // read, write, lseek, close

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

} // namespace host
