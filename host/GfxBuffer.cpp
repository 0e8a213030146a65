// Buffer memory and its lock protocol; see GfxBuffer.h.
#include "host/GfxBuffer.h"

namespace host {
namespace gfx {

// Keeps a buffer's bytes in a vector that starts zeroed and is never resized, so the pointer from
// lock stays valid for the buffer's lifetime.
Buffer::Buffer(uint64_t deviceSerial, uint64_t id, uint32_t size, uint32_t usage, Pool pool)
    : deviceSerial_(deviceSerial), id_(id), usage_(usage), pool_(pool), bytes_(size, 0) {}

Buffer::~Buffer() = default;

Result Buffer::lock(uint32_t offset, uint32_t size, uint32_t, void*& out) {
  if (locked_) return Result::InvalidCall;
  const uint64_t total = bytes_.size();
  if (offset > total) return Result::InvalidCall;
  const uint64_t length = size == 0 ? total - offset : size;
  // Summed in 64 bits, so offset 16 with size 0xFFFFFFF8 is refused instead of wrapping to 8.
  if (uint64_t(offset) + length > total) return Result::InvalidCall;
  locked_ = true;
  out = bytes_.data() + offset;
  return Result::Ok;
}

Result Buffer::unlock() {
  if (!locked_) return Result::InvalidCall;
  locked_ = false;
  return Result::Ok;
}

} // namespace gfx
} // namespace host
