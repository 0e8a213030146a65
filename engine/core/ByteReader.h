#pragma once
// Engine::cByteReader: a cursor over bytes held in memory, reading the engine's
// little-endian binary files (meshes, animations, fonts). Every read checks that
// its bytes lie wholly inside the buffer first; a read that does not throws the
// narrow text "Unexpected end of source" (const char*) and moves nothing.

#include <cstddef>
#include <cstdint>

namespace Engine {

class cByteReader {
public:
  // The reader does not own data, which must outlive it.
  cByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t position() const { return position_; }
  size_t remaining() const { return size_ - position_; }
  // True when count more bytes lie inside the buffer. 64-bit so that a count
  // computed from file fields (count x record size) cannot wrap before the test.
  bool has(uint64_t count) const { return count <= remaining(); }

  uint16_t readU16();
  uint32_t readU32();
  int32_t readI32();
  float readF32();
  // Copies count bytes to out.
  void read(void* out, size_t count);
  // The address of the next count bytes, then moves past them.
  const uint8_t* take(size_t count);
  // True when the next four bytes are tag (read little-endian as a u32); moves past
  // them either way.
  bool readTag(uint32_t tag);

private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

} // namespace Engine
