#pragma once
// Engine::cStream: a plain byte stream handed out by the file system. The caller
// owns it; destruction closes it. After close() every operation returns 0.
// Values are raw little-endian bytes; the helpers below read and write them.

#include <cstdint>

namespace Engine {

class cStream {
public:
  virtual ~cStream() = default;
  // Total length in bytes.
  virtual long size() = 0;
  // origin 0 = start, 1 = current, 2 = end; returns the new position.
  virtual long seek(long offset, int origin) = 0;
  virtual int read(void* buffer, unsigned count) = 0;
  virtual int write(const void* buffer, unsigned count) = 0;
  virtual void close() = 0;

  // Little-endian helpers; a short read leaves the remaining bytes of value as they were.
  cStream& read1(uint8_t& value);
  cStream& read4(uint32_t& value);
  cStream& read8(uint64_t& value);
  cStream& write1(uint8_t value);
  cStream& write4(uint32_t value);
  cStream& write8(uint64_t value);
};

} // namespace Engine
