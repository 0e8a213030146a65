#pragma once
// The byte source the particle kit's loader reads an effect file from. The engine
// lends one over a stream of its file system; the loader only reads it from its
// current position to the end and never takes ownership.

#include <cstdint>   // int32_t

namespace host::fx {

class FileIO {
public:
  virtual ~FileIO() = default;
  // Bytes read into buffer (0 at the end, or when there is nothing to read).
  virtual int32_t read(void* buffer, int32_t count) = 0;
  // Bytes written; the loader never writes.
  virtual int32_t write(const void* buffer, int32_t count) = 0;
  // Moves the position (origin 0 start, 1 current, 2 end); the loader never seeks.
  virtual int32_t seek(int32_t offset, int32_t origin) = 0;
  // Size in bytes when known, else 0; the loader uses it only as a hint.
  virtual int32_t size() = 0;
};

} // namespace host::fx
