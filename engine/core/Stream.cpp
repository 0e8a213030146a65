// Little-endian value helpers of every stream.
#include "engine/core/Stream.h"

namespace Engine {
namespace {

// Only the bytes that arrived replace those of previous: starting from 0x11223344, a 4-byte read
// that gets the single byte 0xAA yields 0x112233AA. When got is 0 or less the loop does not run
// and previous comes back whole.
template <int N>
uint64_t readLittle(cStream& stream, uint64_t previous) {
  uint8_t bytes[N];
  const int got = stream.read(bytes, N);
  uint64_t value = previous;
  for (int i = 0; i < got; ++i) {
    value &= ~(uint64_t{0xFF} << (8 * i));
    value |= uint64_t{bytes[i]} << (8 * i);
  }
  return value;
}

template <int N>
void writeLittle(cStream& stream, uint64_t value) {
  uint8_t bytes[N];
  // Byte i takes the bits from 8 * i up, so the order written does not depend on the host's own
  // byte order.
  for (int i = 0; i < N; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  stream.write(bytes, N);
}

} // namespace

cStream& cStream::read1(uint8_t& value) { value = static_cast<uint8_t>(readLittle<1>(*this, value)); return *this; }
cStream& cStream::read4(uint32_t& value) { value = static_cast<uint32_t>(readLittle<4>(*this, value)); return *this; }
cStream& cStream::read8(uint64_t& value) { value = readLittle<8>(*this, value); return *this; }
cStream& cStream::write1(uint8_t value) { writeLittle<1>(*this, value); return *this; }
cStream& cStream::write4(uint32_t value) { writeLittle<4>(*this, value); return *this; }
cStream& cStream::write8(uint64_t value) { writeLittle<8>(*this, value); return *this; }

} // namespace Engine
