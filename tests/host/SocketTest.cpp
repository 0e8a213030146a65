// The host socket: Winsock numbering of system errors, numeric address parsing,
// and the readiness rules of a nonblocking connection on 127.0.0.1 (in progress,
// refused, established, reset by the peer, closed by the peer).
#include "host/Socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <string>

#include "support/LoopbackServer.h"

namespace {

using host::net::Socket;


// Runs the test with the default SIGPIPE action, so a send that raised it would
// end the test program instead of passing unnoticed.
class DefaultSigpipe {
public:
  // std::signal returns the handler it replaces, which the destructor puts back, so the default
  // action lasts only as long as the object's scope.
  DefaultSigpipe() { previous_ = std::signal(SIGPIPE, SIG_DFL); }
  ~DefaultSigpipe() { std::signal(SIGPIPE, previous_); }

private:
  void (*previous_)(int) = SIG_DFL;
};

// A nonblocking socket connecting to 127.0.0.1:port.
Socket startConnect(uint16_t port) {
  Socket socket;
  EXPECT_TRUE(socket.create());
  EXPECT_TRUE(socket.setNonBlocking());
  EXPECT_TRUE(socket.setNoDelay());
  // The result is not checked: a nonblocking connect normally returns before the connection
  // stands. Callers read lastError() or wait with writable() to learn how it went.
  socket.connect(htonl(0x7F000001u), port);
  return socket;
}

// Several system errors share one number: EAGAIN and EINPROGRESS are both 10035, as Winsock
// reports a pending connect as would-block, and EPIPE joins ECONNRESET at 10054. Errors without an
// entry become 10107, while 0 stays 0.
TEST(Socket, SystemErrorsGetTheirWinsockNumbers) {
  const struct {
    const char* name;
    int errnoValue;
    int expected;
  } cases[] = {
      {"none", 0, 0},
      {"would block", EAGAIN, 10035},
      {"connect in progress", EINPROGRESS, 10035},
      {"interrupted", EINTR, 10004},
      {"not a socket", ENOTSOCK, 10038},
      {"network down", ENETDOWN, 10050},
      {"network reset", ENETRESET, 10052},
      {"aborted", ECONNABORTED, 10053},
      {"reset", ECONNRESET, 10054},
      {"broken pipe counts as reset", EPIPE, 10054},
      {"not connected", ENOTCONN, 10057},
      {"shut down", ESHUTDOWN, 10058},
      {"timed out", ETIMEDOUT, 10060},
      {"refused", ECONNREFUSED, 10061},
      {"host unreachable", EHOSTUNREACH, 10065},
      {"no socket counterpart", ENOENT, 10107},
      {"deadlock is not would block", EDEADLK, 10107},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host::net::winsockError(c.errnoValue), c.expected);
  }
}

TEST(Socket, NumericAddressesParseAsTheClassicParserReadsThem) {
  const struct {
    const char* text;
    bool accepted;
    uint32_t hostOrder;
  } cases[] = {
      {"127.0.0.1", true, 0x7F000001u},
      {"10.1.2.3", true, 0x0A010203u},
      {"127.1", true, 0x7F000001u},
      {"010.0.0.1", true, 0x08000001u},
      {"0.0.0.0", true, 0},
      {"255.255.255.255", false, 0},
      {"256.0.0.1", false, 0},
      {"1.2.3.4.5", false, 0},
      {"", false, 0},
      {"localhost", false, 0},
      {"1.2.3.4x", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A marker value: after a refusal it must still be there, so the output is written only on
    // success.
    uint32_t address = 0xDEADBEEFu;
    EXPECT_EQ(host::net::parseNumericIPv4(c.text, address), c.accepted);
    EXPECT_EQ(address, c.accepted ? htonl(c.hostOrder) : 0xDEADBEEFu);
  }
  uint32_t address = 7;
  EXPECT_FALSE(host::net::parseNumericIPv4(nullptr, address));
}

TEST(Socket, NonblockingConnectWouldBlockThenBecomesWritable) {
  test::LoopbackServer server;
  Socket socket = startConnect(server.port());
  EXPECT_EQ(socket.lastError(), host::net::kErrorWouldBlock);
  EXPECT_TRUE(socket.writable(0, 2)) << "loopback connects well within the wait";
  // A successful wait clears the earlier would-block error.
  EXPECT_EQ(socket.lastError(), 0);
  ASSERT_TRUE(server.accept());

  EXPECT_FALSE(socket.readable());
  ASSERT_TRUE(server.write("ab"));
  ASSERT_TRUE(socket.writable(0, 0));
  // Bytes take a moment to arrive even on loopback, so the test looks up to 200 times; the recv
  // below decides whether they came.
  for (int i = 0; i < 200 && !socket.readable(); ++i) socket.writable(1000, 0);
  char bytes[4] = {};
  EXPECT_EQ(socket.recv(bytes, sizeof bytes), 2);
  EXPECT_EQ(std::string(bytes, 2), "ab");
  EXPECT_EQ(socket.send("xyz", 3), 3);
  EXPECT_EQ(server.read(3), "xyz");

  // An open connection with nothing to read gives -1 and would-block. After the peer's close the
  // same call gives 0 without an error, and callers tell the two apart this way.
  EXPECT_EQ(socket.recv(bytes, sizeof bytes), -1);
  EXPECT_EQ(socket.lastError(), host::net::kErrorWouldBlock);
  server.closePeer();
  for (int i = 0; i < 200 && !socket.readable(); ++i) socket.writable(1000, 0);
  EXPECT_EQ(socket.recv(bytes, sizeof bytes), 0) << "the peer's orderly close";
  EXPECT_EQ(socket.lastError(), 0);
  socket.close();
  EXPECT_FALSE(socket.isValid());
}

TEST(Socket, RefusedConnectionIsNeverWritableAndKeepsItsError) {
  Socket socket = startConnect(test::unusedLoopbackPort());
  bool writable = true;
  // Ends once the refusal shows in lastError(); writable then holds the answer of that same round.
  for (int i = 0; i < 200 && socket.lastError() != host::net::kErrorConnectionRefused; ++i)
    writable = socket.writable(10000, 0);
  EXPECT_FALSE(writable);
  EXPECT_EQ(socket.lastError(), host::net::kErrorConnectionRefused);
  // Reading a socket's pending error clears it, so the second look finds no refusal, only a socket
  // that is not connected.
  EXPECT_FALSE(socket.writable(0, 0)) << "still not writable once the error was read";
  EXPECT_EQ(socket.lastError(), host::net::kErrorNotConnected);
  EXPECT_FALSE(socket.readable());
  socket.close();
}

TEST(Socket, SendToAResetPeerFailsWithoutSigpipe) {
  DefaultSigpipe sigpipe;
  test::LoopbackServer server;
  Socket socket = startConnect(server.port());
  ASSERT_TRUE(socket.writable(0, 2));
  ASSERT_TRUE(server.accept());
  server.resetPeer();

  // The reset shows as readable. Sending before it arrived could succeed and miss the failure
  // under test.
  for (int i = 0; i < 200 && !socket.readable(); ++i) socket.writable(1000, 0);
  EXPECT_TRUE(socket.writable(0, 0)) << "an established connection stays writable so the send tells";
  const std::string bytes(1000, 'x');
  EXPECT_EQ(socket.send(bytes.data(), bytes.size()), -1);
  EXPECT_EQ(socket.lastError(), host::net::kErrorConnectionReset);
  // The first send uses up the reset; this one meets EPIPE, which would raise SIGPIPE and end the
  // program if the send did not suppress it.
  EXPECT_EQ(socket.send(bytes.data(), bytes.size()), -1) << "again, now a broken pipe";
  EXPECT_EQ(socket.lastError(), host::net::kErrorConnectionReset);
  socket.close();
}

TEST(Socket, CopiesShareTheConnectionButKeepTheirOwnError) {
  test::LoopbackServer server;
  Socket socket = startConnect(server.port());
  ASSERT_TRUE(socket.writable(0, 2));
  ASSERT_TRUE(server.accept());
  // Both objects now use one descriptor, but each records the errors of its own calls: the failed
  // recv on the copy leaves the original at 0.
  Socket copy = socket;
  char byte;
  EXPECT_EQ(copy.recv(&byte, 1), -1);
  EXPECT_EQ(copy.lastError(), host::net::kErrorWouldBlock);
  EXPECT_EQ(socket.lastError(), 0);
  EXPECT_EQ(copy.send("q", 1), 1);
  EXPECT_EQ(server.read(1), "q");

  copy.reset();
  EXPECT_FALSE(copy.isValid());
  EXPECT_TRUE(socket.writable(0, 0)) << "reset forgets the handle without closing it";
  socket.close();
}

TEST(Socket, InvalidHandleReportsErrorsAndNeverTouchesADescriptor) {
  Socket socket;
  EXPECT_FALSE(socket.isValid());
  EXPECT_FALSE(socket.readable());
  EXPECT_EQ(socket.lastError(), host::net::kErrorBadHandle);
  EXPECT_FALSE(socket.writable(0, 0));
  EXPECT_EQ(socket.lastError(), host::net::kErrorBadHandle);
  char byte = 0;
  EXPECT_EQ(socket.send(&byte, 1), -1);
  // For send and recv only some error is required, while readable and writable must name the bad
  // handle.
  EXPECT_NE(socket.lastError(), 0);
  EXPECT_EQ(socket.recv(&byte, 1), -1);
  EXPECT_NE(socket.lastError(), 0);
  socket.close(); // nothing to close, no failure
  EXPECT_EQ(socket.lastError(), 0);
}

} // namespace
