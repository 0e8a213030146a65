#pragma once
// A TCP server on 127.0.0.1 at an ephemeral port, for the network client's tests.
// Single-threaded: the test drives it between client ticks. Every wait is bounded
// (by the hang guard, support/HangGuard.h, unless given), and the listener and the peer connection close when
// the object goes out of scope, so the server stops by itself.

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/HangGuard.h"

namespace test {

class LoopbackServer {
public:
  // backlog 0 lets one connection wait unaccepted; further ones are not answered.
  explicit LoopbackServer(int backlog = 8);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  uint16_t port() const { return port_; }

  // Waits for a connection; true when one was accepted. It becomes the peer (an
  // earlier peer is closed).
  bool accept(int waitMs = kHangGuardMs);
  // Reads until count bytes arrived, the peer closed, or the wait ran out; returns
  // what arrived.
  std::string read(size_t count, int waitMs = kHangGuardMs);
  // True when nothing at all arrives from the peer within waitMs.
  bool silent(int waitMs = 50);
  // Writes every byte (waiting while the peer's buffers are full); false on failure.
  bool write(const std::string& bytes, int waitMs = kHangGuardMs);
  // Closes the peer connection in order (the client reads the end of the stream).
  void closePeer();
  // Aborts the peer connection: the client's next call fails with "reset by peer".
  void resetPeer();

  // A frame as the client reads it: 16-bit little-endian body length, then the
  // body (the kind byte followed by payload).
  static std::string frame(uint8_t kind, const std::string& payload);

private:
  int listener_ = -1;
  int peer_ = -1;
  uint16_t port_ = 0;
};

// Makes an IPv4 TCP port on 127.0.0.1 that nothing listens on (connections to it
// are refused), valid until something binds it again.
uint16_t unusedLoopbackPort();

} // namespace test
