#pragma once
// Engine::cPyroFileStream: lends an engine byte stream to the particle kit's
// effect-file loader (host::fx::FileIO). read, write, seek and size go to the
// stream; with no stream each answers 0. The adapter owns the stream: its
// destructor closes and deletes it.

#include <cstdint>

#include "engine/core/Stream.h"
#include "host/FxFileIO.h"

namespace Engine {

class cPyroFileStream : public host::fx::FileIO {
public:
  // stream may be null; it is owned from here on (the file system's open gives
  // the caller a stream to delete, and this is that caller).
  explicit cPyroFileStream(cStream* stream);
  ~cPyroFileStream() override;
  cPyroFileStream(const cPyroFileStream&) = delete;
  cPyroFileStream& operator=(const cPyroFileStream&) = delete;

  // Bytes read, as the stream's read answers; 0 for a negative count.
  int32_t read(void* buffer, int32_t count) override;
  // Bytes written, as the stream's write answers; 0 for a negative count.
  int32_t write(const void* buffer, int32_t count) override;
  // The stream's seek (origin 0 start, 1 current, 2 end): the new position.
  int32_t seek(int32_t offset, int32_t origin) override;
  // The stream's size in bytes.
  int32_t size() override;

private:
  cStream* stream_;
};

} // namespace Engine
