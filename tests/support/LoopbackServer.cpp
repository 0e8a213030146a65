// Loopback test server: nonblocking POSIX sockets with bounded poll() waits.
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace test {
namespace {

using Clock = std::chrono::steady_clock;

// The result stops at 0 once the deadline has passed, because poll() takes a negative timeout as a
// wait without end.
int remainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// True also when the connection ended or failed, since poll() reports those unasked; the caller's
// next socket call then tells which it was. A timeout and a failed poll() both give false.
bool waitFor(int fd, short events, int waitMs) {
  pollfd entry{fd, events, 0};
  return ::poll(&entry, 1, waitMs) > 0;
}

sockaddr_in loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Binds fd to 127.0.0.1 at a port the system picks; returns that port.
uint16_t bindEphemeral(int fd) {
  sockaddr_in address = loopback(0);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("LoopbackServer: bind failed");
  // bind() with port 0 leaves address as it was, so the chosen port has to be asked for.
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

} // namespace

LoopbackServer::LoopbackServer(int backlog) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener_ < 0) throw std::runtime_error("LoopbackServer: socket failed");
  port_ = bindEphemeral(listener_);
  if (::listen(listener_, backlog) != 0) throw std::runtime_error("LoopbackServer: listen failed");
}

LoopbackServer::~LoopbackServer() {
  if (peer_ >= 0) ::close(peer_);
  if (listener_ >= 0) ::close(listener_);
}

bool LoopbackServer::accept(int waitMs) {
  if (!waitFor(listener_, POLLIN, waitMs)) return false;
  const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return false;
  // The earlier peer is closed only once a new connection is in hand; a timeout or a failed accept
  // leaves it in use.
  if (peer_ >= 0) ::close(peer_);
  peer_ = fd;
  return true;
}

std::string LoopbackServer::read(size_t count, int waitMs) {
  std::string bytes;
  // One deadline covers the whole call, so bytes that trickle in don't prolong the wait.
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  char chunk[65536];
  while (peer_ >= 0 && bytes.size() < count) {
    if (!waitFor(peer_, POLLIN, remainingMs(deadline))) break;
    // Asking for no more than is still missing leaves later bytes in the socket for the next read.
    // For a count of 70000, the first request is for 65536 bytes, and 4464 remain if it is filled.
    const size_t want = count - bytes.size() < sizeof chunk ? count - bytes.size() : sizeof chunk;
    const ssize_t got = ::recv(peer_, chunk, want, 0);
    if (got > 0) bytes.append(chunk, static_cast<size_t>(got));
    else if (got == 0 || (errno != EAGAIN && errno != EINTR)) break;
  }
  return bytes;
}

bool LoopbackServer::silent(int waitMs) {
  if (peer_ < 0 || !waitFor(peer_, POLLIN, waitMs)) return true;
  char byte;
  // MSG_PEEK leaves the byte in place for a later read(). The end of the stream or an error also
  // wakes poll(), but counts as silence because no byte came.
  return ::recv(peer_, &byte, 1, MSG_PEEK) <= 0;
}

bool LoopbackServer::write(const std::string& bytes, int waitMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  size_t done = 0;
  while (peer_ >= 0 && done < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would end the test process. send() may take only part, so done moves on by what it took.
    const ssize_t put = ::send(peer_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (put > 0) {
      done += static_cast<size_t>(put);
      continue;
    }
    if (put < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (!waitFor(peer_, POLLOUT, remainingMs(deadline))) return false;
  }
  // Without a peer the loop never runs: the result is then false, except for empty bytes, where
  // there was nothing to send.
  return done == bytes.size();
}

void LoopbackServer::closePeer() {
  if (peer_ >= 0) ::close(peer_);
  peer_ = -1;
}

void LoopbackServer::resetPeer() {
  if (peer_ < 0) return;
  // Lingering switched on with a time of 0 makes close() send a reset instead of the normal end of
  // stream, so it must be set before the close.
  const linger abort{1, 0};
  ::setsockopt(peer_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  ::close(peer_);
  peer_ = -1;
}

std::string LoopbackServer::frame(uint8_t kind, const std::string& payload) {
  // The length counts the kind byte too: payload "abc" gives 4, so the frame starts 04 00, then
  // the kind, then the text. The longest payload is 65534 bytes.
  const size_t length = payload.size() + 1;
  if (length > 0xFFFF) throw std::length_error("LoopbackServer::frame: body over 65535 bytes");
  std::string bytes;
  bytes += static_cast<char>(length & 0xFF);
  bytes += static_cast<char>(length >> 8);
  bytes += static_cast<char>(kind);
  bytes += payload;
  return bytes;
}

uint16_t unusedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const uint16_t port = bindEphemeral(fd);
  ::close(fd);
  return port;
}

} // namespace test
