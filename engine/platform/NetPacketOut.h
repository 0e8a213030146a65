#pragma once
// Engine::cNetPacketOut: the bytes of one request, written by the caller and sent
// as they are (the caller produces whatever framing the server expects). Sending
// is nonblocking and resumes where it stopped on each call.

#include <cstdint>

#include "engine/platform/NetPacket.h"
#include "engine/platform/Socket.h"

namespace Engine {

class cNetPacketOut : public cNetPacket {
public:
  // transfer(data, count) writes count bytes from data.
  int transfer(void* data, int count) override { return write(data, count); }
  // Writes count bytes at the write position, growing the buffer as needed; the
  // size becomes the highest byte written. Returns count, or 0 for a count that is
  // not positive or that would take the packet past 2 GiB.
  int write(const void* data, int count);
  // The write position.
  int position() const override { return position_; }
  // Bytes to send: the highest write end.
  int size() const override { return size_; }
  // Moves the write position (a later write leaves zero bytes in any gap); a
  // negative position or one past 2 GiB is ignored.
  void setPosition(int position) override;

  // Binds the packet to a connection; sending starts again from the first byte.
  void setSocket(const cSocket& socket);
  bool hasSocket() const { return socket_.isValid(); }
  const cSocket& socket() const { return socket_; }
  // The error of the last send (Winsock number), 0 when it succeeded.
  int lastError() const { return socket_.lastError(); }

  // Sends what is left: 1 when everything has been sent (also when there was
  // nothing to send), 0 when the rest must wait (would block, or an error that
  // may pass), -1 when the connection is gone (not connected or reset).
  int send();
  int sentBytes() const { return sent_; }
  // The first byte to send; size() bytes follow.
  const uint8_t* data() const { return buffer_.data(); }

private:
  int position_ = 0;
  int sent_ = 0;
  int size_ = 0;
  cSocket socket_;
};

} // namespace Engine
