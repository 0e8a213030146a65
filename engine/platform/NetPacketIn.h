#pragma once
// Engine::cNetPacketIn: one received frame. On the wire a frame is a 16-bit
// little-endian body length followed by that many body bytes, so a frame holds at
// most 65,535 bytes. receive() takes one nonblocking step; reads never go past the
// frame.

#include <cstdint>

#include "engine/platform/NetPacket.h"
#include "engine/platform/Socket.h"

namespace Engine {

class cNetPacketIn : public cNetPacket {
public:
  // Completion states.
  static constexpr int kFrameReceived = 1;
  static constexpr int kFrameRead = 2;

  cNetPacketIn() { reset(); }

  // transfer(data, count) reads up to count bytes into data.
  int transfer(void* data, int count) override { return read(data, count); }
  // Copies up to count bytes from the read position, never past the frame's end;
  // returns the count copied (0 when the read position is not inside the frame).
  // Reaching the end sets the completion state to kFrameRead.
  int read(void* data, int count);
  // The read position.
  int position() const override { return readPosition_; }
  // The frame's body length.
  int size() const override { return frameLength_; }
  // Read position p when p is below the frame length, otherwise the last byte
  // (frame length - 1, which is -1 for an empty frame: nothing can be read then).
  void setPosition(int position) override;

  // Ready for a new frame: buffer of 1,024 bytes, nothing received, length 0,
  // read position 0, completion state 0.
  void reset();

  // Binds the packet to a connection.
  void setSocket(const cSocket& socket) { socket_ = socket; }
  // Forgets the connection (the socket is not closed) and drops any frame in progress.
  void unbind();
  bool hasSocket() const { return socket_.isValid(); }
  const cSocket& socket() const { return socket_; }
  // The error of the last receive step (Winsock number), 0 when it succeeded;
  // 10054 when the peer closed the connection in the middle of a frame.
  int lastError() const { return lastError_; }

  // One receive call. Returns 1 when a frame has been completed (read position 0,
  // completion state kFrameReceived); 0 when more is to come, or on an error that
  // may pass (would block); -1 when the connection was reset by the peer. A peer
  // that closes the connection with nothing pending completes an empty frame
  // (length 0); one that closes in the middle of a frame gives -1 (10054) and the
  // partial frame is dropped.
  int receive();

  // 0 while no frame has been completed, then kFrameReceived or kFrameRead.
  int completion() const { return completion_; }
  // True while a frame has begun (a length byte has arrived) and is not complete.
  bool isPartial() const { return headerCount_ > 0; }
  // The frame body; size() bytes.
  const uint8_t* data() const { return buffer_.data(); }

private:
  // The peer closed the connection or the call failed: the step's result.
  int ended(int result);
  int completeFrame();

  uint8_t header_[2] = {0, 0};
  int headerCount_ = 0;
  int received_ = 0;
  int frameLength_ = 0;
  int readPosition_ = 0;
  int completion_ = 0;
  int lastError_ = 0;
  cSocket socket_;
};

} // namespace Engine
