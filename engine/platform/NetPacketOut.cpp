// Outgoing packet: buffer growth rules and resumable nonblocking sending.
#include "engine/platform/NetPacketOut.h"

#include <climits>
#include <cstring>

namespace Engine {
namespace {

// Room added whenever the buffer must grow, so byte-by-byte writes stay cheap.
constexpr int kSlack = 256;
// No position or end may pass this, so position + count + slack fits an int.
constexpr int kLimit = INT_MAX - kSlack;

} // namespace

int cNetPacketOut::write(const void* data, int count) {
  if (count <= 0 || data == nullptr) return 0;
  if (count > kLimit - position_) return 0;
  const int end = position_ + count;
  if (static_cast<size_t>(end) > buffer_.size()) buffer_.resize(static_cast<size_t>(end) + kSlack);
  if (end > size_) size_ = end;
  std::memcpy(buffer_.data() + position_, data, static_cast<size_t>(count));
  position_ = end;
  return count;
}

void cNetPacketOut::setPosition(int position) {
  if (position < 0 || position > kLimit) return;
  if (static_cast<size_t>(position) >= buffer_.size()) buffer_.resize(static_cast<size_t>(position) + kSlack);
  position_ = position;
}

void cNetPacketOut::setSocket(const cSocket& socket) {
  socket_ = socket;
  sent_ = 0;
}

int cNetPacketOut::send() {
  while (sent_ < size_) {
    const int result = socket_.send(buffer_.data() + sent_, static_cast<size_t>(size_ - sent_));
    if (result > 0) {
      sent_ += result;
      continue;
    }
    if (result == 0) return 0;
    const int error = socket_.lastError();
    return error == host::net::kErrorNotConnected || error == host::net::kErrorConnectionReset ? -1 : 0;
  }
  return 1;
}

} // namespace Engine
