// Incoming packet: the receive steps of a length-prefixed frame and bounded reads.
#include "engine/platform/NetPacketIn.h"

#include <cstring>

namespace Engine {

int cNetPacketIn::read(void* data, int count) {
  if (count <= 0 || data == nullptr || readPosition_ < 0 || readPosition_ >= frameLength_) return 0;
  if (count > frameLength_ - readPosition_) count = frameLength_ - readPosition_;
  std::memcpy(data, buffer_.data() + readPosition_, static_cast<size_t>(count));
  readPosition_ += count;
  if (readPosition_ == frameLength_) completion_ = kFrameRead;
  return count;
}

void cNetPacketIn::setPosition(int position) {
  readPosition_ = position < frameLength_ ? position : frameLength_ - 1;
}

void cNetPacketIn::reset() {
  buffer_.assign(1024, 0);
  headerCount_ = 0;
  received_ = 0;
  frameLength_ = 0;
  readPosition_ = 0;
  completion_ = 0;
}

void cNetPacketIn::unbind() {
  socket_.reset();
  reset();
}

int cNetPacketIn::completeFrame() {
  readPosition_ = 0;
  received_ = 0;
  headerCount_ = 0;
  completion_ = kFrameReceived;
  return 1;
}

int cNetPacketIn::ended(int result) {
  if (result == 0) {
    lastError_ = 0;
    if (headerCount_ == 0) {
      // The peer closed between frames: an empty frame tells the caller.
      frameLength_ = 0;
      return completeFrame();
    }
    // The peer closed before the announced length arrived. The partial frame is
    // dropped, so a later step sees only the closed connection.
    reset();
    lastError_ = host::net::kErrorConnectionReset;
    return -1;
  }
  lastError_ = socket_.lastError();
  return lastError_ == host::net::kErrorConnectionReset ? -1 : 0;
}

int cNetPacketIn::receive() {
  if (headerCount_ < 2) {
    const int got = socket_.recv(header_ + headerCount_, static_cast<size_t>(2 - headerCount_));
    if (got <= 0) return ended(got);
    lastError_ = 0;
    headerCount_ += got;
    if (headerCount_ == 2) {
      frameLength_ = header_[0] | (header_[1] << 8);
      buffer_.assign(static_cast<size_t>(frameLength_), 0);
      received_ = 0;
      readPosition_ = 0;
      completion_ = 0;
    }
    return 0;
  }
  if (received_ < frameLength_) {
    const int got = socket_.recv(buffer_.data() + received_, static_cast<size_t>(frameLength_ - received_));
    if (got <= 0) return ended(got);
    lastError_ = 0;
    received_ += got;
    if (received_ < frameLength_) return 0;
  }
  return completeFrame();
}

} // namespace Engine
