// The incoming packet: frame receive steps over a local stream socket (length
// bytes one at a time, the body in pieces, the peer closing between or inside
// frames) and reads that never leave the frame.
#include "engine/platform/NetPacketIn.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Engine::cNetPacketIn;

// Each test gets its own socket pair and one packet bound to the reading end. The descriptors
// belong to the fixture: shut() closes whatever is still open, even when a test has failed
// halfway.
class NetPacketIn : public testing::Test {
protected:
  void SetUp() override { open(); }
  void TearDown() override { shut(); }
  // A fresh local connection; the packet reads from fds[0], the test writes to fds[1].
  void open() {
    // Both ends must be non-blocking: with nothing to read, a step has to come back with 0, where
    // a blocking socket would hang the test.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
    // The same packet object serves several connections within one test, so frame state from the
    // last connection is cleared before the new socket is bound. reset() alone keeps the old
    // socket.
    packet.reset();
    packet.setSocket(Engine::cSocket::adopt(fds[0]));
  }
  void shut() {
    // The -1 mark lets shut() run after closePeer() or twice in a row. Closing a stale number
    // again could hit an unrelated descriptor that has since been given the same number.
    for (int& fd : fds) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
  }
  // A short write counts as a failure, so a test can rely on all its bytes being in the socket.
  void send(const std::string& bytes) { ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void closePeer() {
    close(fds[1]);
    fds[1] = -1;
  }
  // Steps until a step returns something other than 0, at most limit steps.
  int stepUntilDone(int limit = 100) {
    // The limit turns a frame that never completes into a result of 0, so the test fails and does
    // not loop forever.
    for (int i = 0; i < limit; ++i) {
      const int result = packet.receive();
      if (result != 0) return result;
    }
    return 0;
  }
  std::string body() { return std::string(reinterpret_cast<const char*>(packet.data()), size_t(packet.size())); }

  int fds[2] = {-1, -1};
  cNetPacketIn packet;
};

TEST_F(NetPacketIn, LengthIsSixteenBitLittleEndianEvenWhenItArrivesByteByByte) {
  std::string payload(300, '\0');
  // Seven is odd, so the pattern runs through 256 different bytes before it repeats; a piece
  // stored at the wrong offset shows up in the comparison.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
  // 300 is 0x012C, so the low byte 0x2C goes first and 0x01 second. Read the other way round, the
  // length would be 0x2C01, or 11265.
  send(std::string("\x2C", 1));
  EXPECT_EQ(packet.receive(), 0);
  EXPECT_TRUE(packet.isPartial());
  EXPECT_EQ(packet.receive(), 0) << "would block: the second length byte is not there";
  EXPECT_EQ(packet.lastError(), host::net::kErrorWouldBlock);
  send(std::string("\x01", 1));
  EXPECT_EQ(packet.receive(), 0) << "the step that completes the length";
  // The size is known as soon as the length is complete, before a single body byte has been sent,
  // so it says nothing about how much has arrived.
  EXPECT_EQ(packet.size(), 300);
  send(payload.substr(0, 100));
  EXPECT_EQ(packet.receive(), 0);
  send(payload.substr(100));
  EXPECT_EQ(packet.receive(), 1);
  EXPECT_EQ(packet.completion(), cNetPacketIn::kFrameReceived);
  EXPECT_FALSE(packet.isPartial());
  EXPECT_EQ(packet.position(), 0);
  EXPECT_EQ(body(), payload);
}

TEST_F(NetPacketIn, ReadsStopAtTheFrameEnd) {
  // Ten bytes hold two whole frames, 2 + 4 and 2 + 2. The count is spelled out because of the zero
  // bytes, and the literals are split so that the hex escapes do not swallow the letters after
  // them.
  send(std::string("\x04\x00" "abcd" "\x02\x00" "ef", 10));
  ASSERT_EQ(stepUntilDone(), 1);
  char out[16] = {};
  EXPECT_EQ(packet.read(out, 3), 3);
  EXPECT_EQ(packet.completion(), cNetPacketIn::kFrameReceived);
  // Three of four bytes are read, so a request for ten gets one and leaves the second frame alone.
  EXPECT_EQ(packet.transfer(out + 3, 10), 1) << "cut to the frame";
  EXPECT_EQ(std::string(out, 4), "abcd");
  EXPECT_TRUE(packet.atEnd());
  EXPECT_EQ(packet.completion(), cNetPacketIn::kFrameRead);
  EXPECT_EQ(packet.read(out, 1), 0);

  const struct {
    const char* name;
    int set;
    int position;
    int readable;
  } cases[] = {
      {"inside", 2, 2, 2}, {"at the length", 4, 3, 1}, {"far past", 1000, 3, 1}, {"negative", -5, -5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A position at or past the size falls back to the last byte: with size 4, both 4 and 1000
    // become 3, leaving one byte. A negative one is kept as it is and reads nothing.
    packet.setPosition(c.set);
    EXPECT_EQ(packet.position(), c.position);
    EXPECT_EQ(packet.read(out, 16), c.readable);
  }

  // The last case left the position at -5; receiving the next frame starts afresh regardless.
  ASSERT_EQ(stepUntilDone(), 1) << "the next frame follows at once";
  EXPECT_EQ(body(), "ef");
}

TEST_F(NetPacketIn, EmptyFrameReadsNothingWhereverThePositionIsSet) {
  send(std::string("\x00\x00", 2));
  ASSERT_EQ(stepUntilDone(), 1);
  EXPECT_EQ(packet.size(), 0);
  EXPECT_TRUE(packet.atEnd());
  packet.setPosition(0);
  // The fallback to the last byte is size - 1, which gives -1 for size 0. atEnd() is then false
  // although no byte can be read, so a reader must also look at the count that read() returns.
  EXPECT_EQ(packet.position(), -1) << "the last byte of nothing";
  EXPECT_FALSE(packet.atEnd());
  char out[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(packet.read(out, 4), 0);
  EXPECT_EQ(std::string(out, 4), "xxxx");
}

TEST_F(NetPacketIn, PeerClosingBetweenFramesCompletesAnEmptyFrame) {
  send(std::string("\x01\x00" "k", 3));
  ASSERT_EQ(stepUntilDone(), 1);
  closePeer();
  // End of stream at a frame boundary counts as a finished frame of size 0 with no error. The
  // caller sees the same result as for a sent length of zero.
  EXPECT_EQ(packet.receive(), 1);
  EXPECT_EQ(packet.size(), 0);
  EXPECT_EQ(packet.lastError(), 0);
}

TEST_F(NetPacketIn, PeerClosingInsideAFrameIsAnErrorNotAnAnswer) {
  const struct {
    const char* name;
    std::string sent;
  } cases[] = {
      {"one length byte", std::string("\x05", 1)},
      {"length only", std::string("\x05\x00", 2)},
      {"part of the body", std::string("\x05\x00" "abc", 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp() has already opened a pair; without this, open() would overwrite the descriptors and
    // leak them.
    shut();
    open();
    send(c.sent);
    // Bytes written before the close can still be read, so the packet takes in the partial frame
    // first and meets the end of the stream inside it.
    closePeer();
    EXPECT_EQ(stepUntilDone(), -1);
    EXPECT_EQ(packet.lastError(), host::net::kErrorConnectionReset);
    EXPECT_NE(packet.completion(), cNetPacketIn::kFrameReceived);
    EXPECT_FALSE(packet.isPartial()) << "the partial frame is dropped";
    EXPECT_EQ(packet.receive(), 1) << "what is left is the closed connection";
    EXPECT_EQ(packet.size(), 0);
  }
}

TEST_F(NetPacketIn, LargestFrameFitsAndResetStartsOver) {
  const std::string payload(65535, 'm');
  send(std::string("\xFF\xFF", 2));
  ASSERT_EQ(packet.receive(), 0);
  int result = 0;
  // The body goes out in 16 pieces, fifteen of 4096 bytes and one of 4095, and is drained after
  // each one. Written in one go, it could overfill the socket buffer, and send() would fail on the
  // short write.
  for (size_t sent = 0; sent < payload.size() && result == 0; sent += 4096) {
    send(payload.substr(sent, 4096));
    result = stepUntilDone(3);
  }
  ASSERT_EQ(result, 1);
  EXPECT_EQ(body(), payload);

  packet.reset();
  EXPECT_EQ(packet.size(), 0);
  EXPECT_EQ(packet.position(), 0);
  EXPECT_EQ(packet.completion(), 0);
  EXPECT_TRUE(packet.hasSocket());
  packet.unbind();
  EXPECT_FALSE(packet.hasSocket());
}

} // namespace
