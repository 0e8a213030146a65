// Feeds arbitrary bytes, as a peer would send them, to the network client's frame
// reader over a local stream socket, in pieces whose size the first byte picks, then
// closes the peer. Every completed frame must equal the one parsed independently
// here, reads must stay inside the frame, and the stream must end as an empty frame
// (clean close) or a connection error (close inside a frame).
#include "engine/platform/NetPacketIn.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

struct Expected {
  std::vector<std::string> frames;
  bool truncated = false;
};

// The frames of stream: 16-bit little-endian length, then the body.
Expected parse(const uint8_t* stream, size_t size) {
  Expected expected;
  size_t at = 0;
  while (at < size) {
    if (size - at < 2) {
      expected.truncated = true;
      break;
    }
    const size_t length = stream[at] | (stream[at + 1] << 8);
    if (size - at - 2 < length) {
      expected.truncated = true;
      break;
    }
    expected.frames.emplace_back(reinterpret_cast<const char*>(stream + at + 2), length);
    at += 2 + length;
  }
  return expected;
}

// Reads the frame in pieces and from odd positions; returns the whole body.
std::string readChecked(Engine::cNetPacketIn& packet, const std::string& body, uint32_t seed) {
  const int size = packet.size();
  check(size == static_cast<int>(body.size()));
  check(size <= 0xFFFF);
  char buffer[70000];
  const int positions[] = {-3, -1, 0, size - 1, size, size + 5, static_cast<int>(seed % 70000)};
  for (const int position : positions) {
    packet.setPosition(position);
    const int at = packet.position();
    check(at < size || (size == 0 && at == -1));
    const int want = static_cast<int>((seed >>= 1) % 70000);
    const int got = packet.read(buffer, want);
    check(got >= 0 && got <= want);
    if (at < 0 || at >= size) {
      check(got == 0);
    } else {
      check(got == (want < size - at ? want : size - at));
      check(std::memcmp(buffer, body.data() + at, static_cast<size_t>(got)) == 0);
      check(packet.position() == at + got);
    }
  }
  std::string whole;
  if (size > 0) {
    packet.setPosition(0);
    int got;
    while ((got = packet.transfer(buffer, static_cast<int>(1 + seed % 97))) > 0) whole.append(buffer, size_t(got));
    check(packet.atEnd());
    check(packet.completion() == Engine::cNetPacketIn::kFrameRead);
  }
  return whole;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t chunk = 1 + data[0] % 64;
  const uint8_t* stream = data + 1;
  const size_t streamSize = size - 1;
  const Expected expected = parse(stream, streamSize);

  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) return 0;
  Engine::cNetPacketIn packet;
  packet.setSocket(Engine::cSocket::adopt(fds[0]));

  size_t written = 0;
  bool closed = false;
  size_t frame = 0;
  bool ended = false;
  const size_t limit = 4 * streamSize + 64;
  for (size_t step = 0; step < limit && !ended; ++step) {
    if (!closed) {
      if (written < streamSize) {
        const size_t piece = streamSize - written < chunk ? streamSize - written : chunk;
        const ssize_t put = send(fds[1], stream + written, piece, MSG_NOSIGNAL);
        if (put > 0) written += static_cast<size_t>(put);
      } else {
        close(fds[1]);
        closed = true;
      }
    }
    const int result = packet.receive();
    if (result == 1) {
      if (frame < expected.frames.size()) {
        const std::string& body = expected.frames[frame++];
        check(readChecked(packet, body, static_cast<uint32_t>(frame * 2654435761u + size)) == body);
        packet.reset();
      } else {
        // Only the peer's close can complete a frame beyond the stream.
        check(closed && !expected.truncated && packet.size() == 0);
        ended = true;
      }
    } else if (result == -1) {
      check(closed && expected.truncated && frame == expected.frames.size());
      check(packet.lastError() == host::net::kErrorConnectionReset && !packet.isPartial());
      ended = true;
    } else {
      check(result == 0);
    }
  }
  check(ended);
  close(fds[0]);
  if (!closed) close(fds[1]);
  return 0;
}
