#pragma once
// Engine::cNetPacket: the common face of the network client's outgoing and incoming
// packets: a byte buffer with a position, a size and byte transfer. Positions and
// sizes are byte counts; -1 is the one invalid position.

#include <cstdint>
#include <vector>

namespace Engine {

class cNetPacket {
public:
  virtual ~cNetPacket() = default;

  // Moves up to count bytes between data and the packet at the current position
  // (an outgoing packet takes them from data, an incoming one copies them into
  // data) and advances the position; returns the count moved. A count of 1 moves a
  // one-byte value.
  virtual int transfer(void* data, int count) = 0;
  virtual int position() const = 0;
  virtual int size() const = 0;
  virtual void setPosition(int position) = 0;

  // True when the position is valid (not -1) and at least the size.
  bool atEnd() const {
    const int at = position();
    return at != -1 && at >= size();
  }
  // The state word's bad bit (4); nothing in the client sets it.
  bool bad() const { return (state_ & 4u) != 0; }

protected:
  cNetPacket() = default;
  cNetPacket(const cNetPacket&) = default;
  cNetPacket& operator=(const cNetPacket&) = default;

  uint32_t state_ = 0;
  std::vector<uint8_t> buffer_;
};

} // namespace Engine
