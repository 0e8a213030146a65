#pragma once
// host::net: a nonblocking IPv4 TCP socket handle for the engine's network client.
// Every operation stores the error it met in lastError() as a Winsock error number
// (10035 would block, 10054 reset by the peer, ...), or 0; the engine's rules are
// written against those numbers. Nothing here throws and nothing raises SIGPIPE.

#include <cstddef> // size_t
#include <cstdint> // uint16_t, uint32_t

namespace host {
namespace net {

// Winsock error numbers that the engine tests for.
constexpr int kErrorInterrupted = 10004;     // WSAEINTR
constexpr int kErrorBadHandle = 10038;       // WSAENOTSOCK
constexpr int kErrorWouldBlock = 10035;      // WSAEWOULDBLOCK (also a connect in progress)
constexpr int kErrorNetworkDown = 10050;     // WSAENETDOWN
constexpr int kErrorNetworkReset = 10052;    // WSAENETRESET
constexpr int kErrorConnectionAborted = 10053; // WSAECONNABORTED
constexpr int kErrorConnectionReset = 10054; // WSAECONNRESET
constexpr int kErrorNotConnected = 10057;    // WSAENOTCONN
constexpr int kErrorShutdown = 10058;        // WSAESHUTDOWN
constexpr int kErrorTimedOut = 10060;        // WSAETIMEDOUT
constexpr int kErrorConnectionRefused = 10061; // WSAECONNREFUSED
constexpr int kErrorSystemCall = 10107;     // WSASYSCALLFAILURE

// The Winsock number for a system errno value: 0 for 0; each socket errno becomes
// its Winsock counterpart (EAGAIN and EINPROGRESS both 10035, EPIPE 10054 since the
// connection is gone); any other value becomes 10107 (WSASYSCALLFAILURE).
int winsockError(int errnoValue);

// The dotted IPv4 text as the system's classic parser reads it ("127.0.0.1", also
// the short forms "127.1" and octal parts such as "010.0.0.1"). Returns false, and
// leaves address alone, for text the parser refuses and for 255.255.255.255, which
// the classic parser cannot tell from a failure. address is in network byte order.
bool parseNumericIPv4(const char* text, uint32_t& address);

// A socket handle and the error of its last operation. A plain value: copies share
// the one system socket and each keeps its own lastError; close() closes the socket
// for every copy, so only the owner closes it.
class Socket {
public:
  // An invalid handle (nothing open).
  Socket() = default;
  // Wraps a descriptor that is already open (a connected stream socket); the
  // descriptor is closed only through close().
  static Socket adopt(int descriptor);

  // Opens an IPv4 stream socket (close-on-exec). Any socket held before is not
  // closed: call close() first.
  bool create();
  // Closes the socket; the handle becomes invalid. Does nothing when invalid.
  void close();
  // Forgets the handle without closing it: invalid handle, lastError 0.
  void reset();

  // Starts a connection to address (network byte order) and port (host byte order).
  // On a nonblocking socket the usual outcome is false with lastError 10035: the
  // connection completes later and writable() tells when.
  bool connect(uint32_t address, uint16_t port);
  bool setNonBlocking();
  // TCP_NODELAY on: small frames go out at once.
  bool setNoDelay();

  // Sends up to count bytes; returns the count sent, or -1. A peer that has reset
  // the connection gives -1 with 10054, never a SIGPIPE.
  int send(const void* data, size_t count);
  // Receives up to count bytes; returns the count, 0 when the peer has closed its
  // side (or count is 0), or -1. lastError is 0 after every call that did not fail.
  int recv(void* data, size_t count);

  // Whether a recv would not block, waiting no time: data, the peer's close or an
  // error is waiting. A connection attempt that failed is not readable.
  bool readable();
  // Whether a send would not block, waiting at most seconds + microseconds. While a
  // connection attempt runs, true once it has succeeded; an attempt that failed is
  // never writable and leaves its error (10061 refused, ...) in lastError, as on the
  // system the engine was made for. An established connection that the peer has
  // reset stays writable, so that the next send reports the reset.
  bool writable(long microseconds, long seconds);

  bool isValid() const { return handle_ >= 0; }
  int handle() const { return handle_; }
  int lastError() const { return lastError_; }

private:
  // Polls for events with a wait in milliseconds; returns the events seen, 0 when
  // none, or -1 (lastError set).
  int pollFor(short events, int waitMs);
  // Records the pending socket error (SO_ERROR) of a failed connection attempt.
  void takeConnectError();

  int handle_ = -1;
  int lastError_ = 0;
  // A connection attempt was started and has not yet been seen to succeed.
  bool connecting_ = false;
};

} // namespace net
} // namespace host
