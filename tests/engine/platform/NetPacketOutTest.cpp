// The outgoing packet: buffer growth and write-position rules, and resumable
// sending over a local stream socket, including a peer that has gone away.
#include "engine/platform/NetPacketOut.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Engine::cNetPacketOut;

// Built with an explicit size, so zero bytes inside the packet take part in the comparison.
std::string contents(const cNetPacketOut& packet) {
  return std::string(reinterpret_cast<const char*>(packet.data()), static_cast<size_t>(packet.size()));
}

TEST(NetPacketOut, WritesGrowTheBufferAndSizeIsTheHighestEnd) {
  cNetPacketOut packet;
  EXPECT_EQ(packet.size(), 0);
  EXPECT_TRUE(packet.atEnd());
  EXPECT_EQ(packet.write("hello", 5), 5);
  EXPECT_EQ(packet.position(), 5);
  EXPECT_EQ(packet.size(), 5);

  // Writing one byte at 1 moves the position to 2, while the size stays at 5, the highest end
  // reached so far.
  packet.setPosition(1);
  EXPECT_FALSE(packet.atEnd());
  char a = 'A';
  EXPECT_EQ(packet.transfer(&a, 1), 1);
  EXPECT_EQ(packet.size(), 5) << "overwriting inside keeps the size";
  EXPECT_EQ(contents(packet), "hAllo");

  // The position may go beyond the size. Writing at 8 with size 5 fills bytes 5 to 7 with zeros
  // and makes the size 9.
  packet.setPosition(8);
  EXPECT_EQ(packet.write("!", 1), 1);
  EXPECT_EQ(contents(packet), std::string("hAllo\0\0\0!", 9)) << "a gap is zero bytes";

  const std::string big(5000, 'z');
  // The write continues from position 9, so the size becomes 9 + 5000 = 5009.
  EXPECT_EQ(packet.write(big.data(), static_cast<int>(big.size())), 5000);
  EXPECT_EQ(packet.size(), 5009);
  EXPECT_TRUE(packet.atEnd());
}

TEST(NetPacketOut, RefusedPositionsAndCountsChangeNothing) {
  cNetPacketOut packet;
  packet.write("abc", 3);
  packet.setPosition(-1);
  EXPECT_EQ(packet.position(), 3);
  EXPECT_EQ(packet.write("x", 0), 0);
  EXPECT_EQ(packet.write("x", -4), 0);
  EXPECT_EQ(packet.write(nullptr, 2), 0);
  // This value still fits in an int, being INT_MAX - 15, yet it is refused. The old position
  // stays, and the refusal does not mark the packet as bad.
  packet.setPosition(0x7FFFFFF0);
  EXPECT_EQ(packet.position(), 3) << "past the 2 GiB limit";
  EXPECT_EQ(packet.size(), 3);
  EXPECT_FALSE(packet.bad());
}

TEST(NetPacketOut, SendDeliversEverythingAndRestartsWhenBoundAgain) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
  cNetPacketOut packet;
  // No socket is bound yet, so an empty packet is done before one is needed.
  EXPECT_EQ(packet.send(), 1) << "nothing to send is done at once";
  packet.write("frame", 5);
  packet.setSocket(Engine::cSocket::adopt(fds[0]));
  EXPECT_EQ(packet.send(), 1);
  EXPECT_EQ(packet.sentBytes(), 5);
  EXPECT_EQ(packet.send(), 1) << "sent bytes are not sent twice";

  // Binding restarts the sent count even for the same descriptor, but keeps the contents. The five
  // bytes go out again, and the peer finds 5 + 5 = 10.
  packet.setSocket(Engine::cSocket::adopt(fds[0]));
  EXPECT_EQ(packet.sentBytes(), 0);
  EXPECT_EQ(packet.send(), 1);
  char bytes[16] = {};
  EXPECT_EQ(read(fds[1], bytes, sizeof bytes), 10);
  EXPECT_EQ(std::string(bytes, 10), "frameframe");
  close(fds[0]);
  close(fds[1]);
}

TEST(NetPacketOut, SendWaitsOnAFullPeerAndFailsOnAGoneOne) {
  // The default action is set explicitly because an inherited ignore would hide a signal raised by
  // send(). The previous handler goes back at the end for the tests that follow.
  const auto previous = std::signal(SIGPIPE, SIG_DFL); // a SIGPIPE would end the test
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
  cNetPacketOut packet;
  const std::string big(8 << 20, 'b');
  packet.write(big.data(), static_cast<int>(big.size()));
  packet.setSocket(Engine::cSocket::adopt(fds[0]));
  EXPECT_EQ(packet.send(), 0) << "the peer's buffer fills long before 8 MiB";
  EXPECT_EQ(packet.lastError(), host::net::kErrorWouldBlock);
  // The peer reads nothing, so this count is what the socket took before it was full. It must be
  // above zero and below the whole, or there would be nothing left to resume.
  const int partly = packet.sentBytes();
  EXPECT_GT(partly, 0);

  close(fds[1]);
  // The failed call sends nothing more, so the count stays at what the earlier call reached.
  EXPECT_EQ(packet.send(), -1);
  EXPECT_EQ(packet.lastError(), host::net::kErrorConnectionReset);
  EXPECT_EQ(packet.sentBytes(), partly);
  close(fds[0]);
  std::signal(SIGPIPE, previous);
}

} // namespace
