// The single-instance name over an abstract UNIX datagram socket; see SingleInstance.h.
#include "host/SingleInstance.h"

#include <pthread.h>     // pthread_atfork

#include <atomic>
#include <cerrno>
#include <cstddef>       // offsetof
#include <cstring>
#include <sys/socket.h>  // socket, bind, sendto, recvmsg, SO_PASSCRED, SCM_CREDENTIALS
#include <sys/un.h>      // sockaddr_un
#include <unistd.h>      // close, getuid

namespace host {
namespace {

// The request a later copy sends; any other datagram is ignored.
const char kRaise[] = "raise";

// Builds the abstract address ("\0" + name); returns its length for bind/sendto.
socklen_t abstractAddress(const std::string& name, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const size_t room = sizeof address.sun_path - 1;
  const size_t length = name.size() < room ? name.size() : room;
  std::memcpy(address.sun_path + 1, name.data(), length);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

std::string systemText(const char* call) {
  return std::string(call) + ": " + std::strerror(errno);
}

// The sockets of the names held in this process. A forked copy of the process
// (SDL shows its message box in one) is no running program: it lets go of
// them at once, so that only the process that claimed a name holds it.
constexpr int kHolders = 8;
std::atomic<int*> holders[kHolders];

extern "C" void releaseInForkedCopy() {
  for (std::atomic<int*>& slot : holders) {
    int* fd = slot.exchange(nullptr);
    if (fd == nullptr || *fd < 0) continue;
    ::close(*fd);
    *fd = -1;
  }
}

void addHolder(int* fd) {
  static const bool hooked = pthread_atfork(nullptr, nullptr, releaseInForkedCopy) == 0;
  (void)hooked;
  for (std::atomic<int*>& slot : holders) {
    int* empty = nullptr;
    if (slot.compare_exchange_strong(empty, fd)) return;
  }
}

void removeHolder(int* fd) {
  for (std::atomic<int*>& slot : holders) {
    int* held = fd;
    slot.compare_exchange_strong(held, nullptr);
  }
}

} // namespace

SingleInstance::~SingleInstance() {
  removeHolder(&fd_);
  if (fd_ >= 0) ::close(fd_);
}

SingleInstance::Claim SingleInstance::claim(const std::string& name) {
  if (fd_ >= 0) return Claim::First;
  sockaddr_un address;
  const socklen_t length = abstractAddress(name + ":" + std::to_string(::getuid()), address);
  // NOTE: a first copy that is ending lets go of the name between our bind and
  // our send; then the name is free and the next round takes it.
  for (int round = 0; round < 3; ++round) {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      error_ = systemText("socket");
      return Claim::Failed;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
      // The sender's credentials come with each datagram, so requests of other
      // users can be told apart and ignored.
      const int on = 1;
      ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
      fd_ = fd;
      addHolder(&fd_);
      return Claim::First;
    }
    if (errno != EADDRINUSE) {
      error_ = systemText("bind");
      ::close(fd);
      return Claim::Failed;
    }
    const ssize_t sent = ::sendto(fd, kRaise, sizeof kRaise - 1, MSG_DONTWAIT | MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&address), length);
    const int sendError = errno;
    ::close(fd);
    // A full queue means the first copy has requests waiting already.
    if (sent >= 0 || sendError == EAGAIN) return Claim::OtherRunning;
    if (sendError != ECONNREFUSED) {
      errno = sendError;
      error_ = systemText("sendto");
      return Claim::Failed;
    }
  }
  error_ = "SingleInstance::claim(): the name kept changing hands";
  return Claim::Failed;
}

bool SingleInstance::takeRaiseRequests() {
  if (fd_ < 0) return false;
  bool raise = false;
  for (;;) {
    char data[16];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    iovec io{data, sizeof data};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(fd_, &message, MSG_DONTWAIT);
    if (got < 0) {
      if (errno == EINTR) continue;
      break;   // EAGAIN: nothing more waiting
    }
    bool sameUser = false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_CREDENTIALS) continue;
      ucred credentials;
      std::memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
      sameUser = credentials.uid == ::getuid();
    }
    if (sameUser && size_t(got) == sizeof kRaise - 1 && std::memcmp(data, kRaise, size_t(got)) == 0)
      raise = true;
  }
  return raise;
}

} // namespace host
