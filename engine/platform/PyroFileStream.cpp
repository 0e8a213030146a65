// Effect-file stream adapter: forwards the particle kit's reads to an engine stream.
#include "engine/platform/PyroFileStream.h"

#include <climits>

namespace Engine {

namespace {

// Positions and sizes beyond what the kit's 32-bit interface can carry.
int32_t narrowed(long value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

} // namespace

cPyroFileStream::cPyroFileStream(cStream* stream) : stream_(stream) {}

cPyroFileStream::~cPyroFileStream() {
  if (!stream_) return;
  // The kit's loader may have left the stream anywhere; closing must not throw out.
  try {
    stream_->close();
  } catch (...) {
  }
  delete stream_;
}

int32_t cPyroFileStream::read(void* buffer, int32_t count) {
  if (!stream_ || count < 0) return 0;
  return stream_->read(buffer, static_cast<unsigned>(count));
}

int32_t cPyroFileStream::write(const void* buffer, int32_t count) {
  if (!stream_ || count < 0) return 0;
  return stream_->write(buffer, static_cast<unsigned>(count));
}

int32_t cPyroFileStream::seek(int32_t offset, int32_t origin) {
  if (!stream_) return 0;
  return narrowed(stream_->seek(offset, origin));
}

int32_t cPyroFileStream::size() {
  if (!stream_) return 0;
  return narrowed(stream_->size());
}

} // namespace Engine
