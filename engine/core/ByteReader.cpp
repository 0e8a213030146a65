// cByteReader: bounds-checked little-endian reads.
#include "engine/core/ByteReader.h"

#include <cstring>

namespace Engine {

// The bounds check comes before the address is formed, so a throw leaves position_ where it was. A
// count of 0 passes even at the end of the buffer.
const uint8_t* cByteReader::take(size_t count) {
  if (!has(count)) throw "Unexpected end of source";
  const uint8_t* at = data_ + position_;
  position_ += count;
  return at;
}

void cByteReader::read(void* out, size_t count) {
  const uint8_t* at = take(count);
  // An empty reader may hold a null data_, which memcpy must not be given even for 0 bytes.
  if (count != 0) std::memcpy(out, at, count);
}

uint16_t cByteReader::readU16() {
  const uint8_t* b = take(2);
  return uint16_t(b[0] | (b[1] << 8));
}

uint32_t cByteReader::readU32() {
  const uint8_t* b = take(4);
  // Each byte is widened before its shift: 0x80 << 24 would not fit a signed int. Bytes 78 56 34
  // 12 give 0x12345678.
  return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

int32_t cByteReader::readI32() { return int32_t(readU32()); }

float cByteReader::readF32() {
  const uint32_t bits = readU32();
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

bool cByteReader::readTag(uint32_t tag) { return readU32() == tag; }

} // namespace Engine
