// POSIX sockets behind the Winsock-shaped socket of the network client. Readiness
// is tested with poll(), which has no FD_SETSIZE limit on descriptor numbers.
#include "host/Socket.h"

#include <arpa/inet.h>   // inet_aton
#include <cerrno>
#include <climits>       // INT_MAX
#include <fcntl.h>       // fcntl, O_NONBLOCK
#include <netinet/in.h>  // sockaddr_in, IPPROTO_TCP
#include <netinet/tcp.h> // TCP_NODELAY
#include <poll.h>        // poll
#include <sys/socket.h>  // socket, connect, send, recv, getsockopt
#include <unistd.h>      // close

namespace host {
namespace net {
namespace {

// One call moves at most this much, so the count fits the int result.
constexpr size_t kMaxTransfer = static_cast<size_t>(INT_MAX);

} // namespace

int winsockError(int errnoValue) {
  switch (errnoValue) {
  case 0: return 0;
  case EINTR: return kErrorInterrupted;
  case EBADF: return 10009;
  case EACCES: return 10013;
  case EFAULT: return 10014;
  case EINVAL: return 10022;
  case EMFILE: return 10024;
  case EAGAIN:
#if EWOULDBLOCK != EAGAIN
  case EWOULDBLOCK:
#endif
  case EINPROGRESS: return kErrorWouldBlock;
  case EALREADY: return 10037;
  case ENOTSOCK: return kErrorBadHandle;
  case EDESTADDRREQ: return 10039;
  case EMSGSIZE: return 10040;
  case EPROTOTYPE: return 10041;
  case ENOPROTOOPT: return 10042;
  case EPROTONOSUPPORT: return 10043;
  case ESOCKTNOSUPPORT: return 10044;
  case EOPNOTSUPP: return 10045;
  case EPFNOSUPPORT: return 10046;
  case EAFNOSUPPORT: return 10047;
  case EADDRINUSE: return 10048;
  case EADDRNOTAVAIL: return 10049;
  case ENETDOWN: return kErrorNetworkDown;
  case ENETUNREACH: return 10051;
  case ENETRESET: return kErrorNetworkReset;
  case ECONNABORTED: return kErrorConnectionAborted;
  case ECONNRESET:
  case EPIPE: return kErrorConnectionReset;
  case ENOBUFS: return 10055;
  case EISCONN: return 10056;
  case ENOTCONN: return kErrorNotConnected;
  case ESHUTDOWN: return kErrorShutdown;
  case ETOOMANYREFS: return 10059;
  case ETIMEDOUT: return kErrorTimedOut;
  case ECONNREFUSED: return kErrorConnectionRefused;
  case ELOOP: return 10062;
  case ENAMETOOLONG: return 10063;
  case EHOSTDOWN: return 10064;
  case EHOSTUNREACH: return 10065;
  default: return kErrorSystemCall;
  }
}

bool parseNumericIPv4(const char* text, uint32_t& address) {
  if (text == nullptr) return false;
  in_addr parsed{};
  if (::inet_aton(text, &parsed) == 0) return false;
  if (parsed.s_addr == 0xFFFFFFFFu) return false;
  address = parsed.s_addr;
  return true;
}

Socket Socket::adopt(int descriptor) {
  Socket socket;
  socket.handle_ = descriptor < 0 ? -1 : descriptor;
  return socket;
}

bool Socket::create() {
  handle_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  connecting_ = false;
  lastError_ = handle_ < 0 ? winsockError(errno) : 0;
  return lastError_ == 0;
}

void Socket::close() {
  if (handle_ >= 0) {
    // On Linux the descriptor is released even when close reports EINTR, so it is
    // never closed twice.
    ::close(handle_);
  }
  handle_ = -1;
  connecting_ = false;
  lastError_ = 0;
}

void Socket::reset() {
  handle_ = -1;
  connecting_ = false;
  lastError_ = 0;
}

bool Socket::connect(uint32_t address, uint16_t port) {
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  target.sin_addr.s_addr = address;
  int result;
  do {
    result = ::connect(handle_, reinterpret_cast<const sockaddr*>(&target), sizeof target);
  } while (result != 0 && errno == EINTR);
  lastError_ = result == 0 ? 0 : winsockError(errno);
  // Anything but an immediate success leaves the outcome to writable(); a refusal
  // reported at once then shows as a socket that never becomes writable.
  connecting_ = result != 0;
  return lastError_ == 0;
}

bool Socket::setNonBlocking() {
  const int flags = ::fcntl(handle_, F_GETFL, 0);
  const bool ok = flags >= 0 && ::fcntl(handle_, F_SETFL, flags | O_NONBLOCK) == 0;
  lastError_ = ok ? 0 : winsockError(errno);
  return ok;
}

bool Socket::setNoDelay() {
  const int on = 1;
  const bool ok = ::setsockopt(handle_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
  lastError_ = ok ? 0 : winsockError(errno);
  return ok;
}

int Socket::send(const void* data, size_t count) {
  if (count > kMaxTransfer) count = kMaxTransfer;
  // MSG_NOSIGNAL: a reset peer gives EPIPE here instead of killing the process.
  const ssize_t sent = ::send(handle_, data, count, MSG_NOSIGNAL);
  if (sent < 0) {
    lastError_ = winsockError(errno);
    return -1;
  }
  lastError_ = 0;
  return static_cast<int>(sent);
}

int Socket::recv(void* data, size_t count) {
  if (count > kMaxTransfer) count = kMaxTransfer;
  const ssize_t got = ::recv(handle_, data, count, 0);
  if (got < 0) {
    lastError_ = winsockError(errno);
    return -1;
  }
  lastError_ = 0;
  return static_cast<int>(got);
}

int Socket::pollFor(short events, int waitMs) {
  if (handle_ < 0) {
    lastError_ = kErrorBadHandle;
    return -1;
  }
  pollfd entry{handle_, events, 0};
  const int result = ::poll(&entry, 1, waitMs);
  if (result < 0) {
    lastError_ = winsockError(errno);
    return -1;
  }
  lastError_ = 0;
  if (entry.revents & POLLNVAL) {
    lastError_ = kErrorBadHandle;
    return -1;
  }
  return result == 0 ? 0 : entry.revents;
}

void Socket::takeConnectError() {
  int pending = 0;
  socklen_t length = sizeof pending;
  if (::getsockopt(handle_, SOL_SOCKET, SO_ERROR, &pending, &length) != 0) pending = errno;
  // Once the pending error has been read the socket only says "not connected".
  lastError_ = pending != 0 ? winsockError(pending) : kErrorNotConnected;
}

bool Socket::readable() {
  const int events = pollFor(POLLIN, 0);
  if (events <= 0) return false;
  if (connecting_ && (events & (POLLERR | POLLHUP))) {
    takeConnectError();
    return false;
  }
  return (events & (POLLIN | POLLERR | POLLHUP)) != 0;
}

bool Socket::writable(long microseconds, long seconds) {
  if (microseconds < 0) microseconds = 0;
  if (seconds < 0) seconds = 0;
  // Rounded up to whole milliseconds so a short wait is never turned into none.
  long long waitMs = static_cast<long long>(seconds) * 1000 + (microseconds + 999) / 1000;
  if (waitMs > INT_MAX) waitMs = INT_MAX;
  const int events = pollFor(POLLOUT, static_cast<int>(waitMs));
  if (events <= 0) return false;
  if (connecting_) {
    if (events & (POLLERR | POLLHUP)) {
      takeConnectError();
      return false;
    }
    connecting_ = false;
  }
  return (events & POLLOUT) != 0;
}

} // namespace net
} // namespace host
