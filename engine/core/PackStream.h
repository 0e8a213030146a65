#pragma once
// Engine::cPackStream: a read-only byte stream over one entry of a zip pack. Streams
// over one cPackArchive share its open handle while they take turns, and any number
// may be open at once.
// Construction either succeeds or stores the failure as the last-error text and
// throws it as an Engine::cString (narrow).

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/PackPosition.h"
#include "engine/core/Stream.h"

namespace Engine {

class cPackArchive;

class cPackStream : public cStream {
public:
  // entryKey only names the entry in failure messages; position locates it.
  cPackStream(const std::wstring& packPath, const std::string& entryKey,
              const cPackPosition& position);
  // The same over a pack the caller keeps open.
  cPackStream(std::shared_ptr<cPackArchive> pack, const std::string& entryKey,
              const cPackPosition& position);
  ~cPackStream() override;
  cPackStream(const cPackStream&) = delete;
  cPackStream& operator=(const cPackStream&) = delete;

  // Uncompressed length of the entry.
  long size() override;
  // Moves the read position inside the entry: forward by reading and dropping,
  // backward by reopening the entry and reading forward to the target.
  // origin 1 = current, 2 = end, every other value = start. A target past the end
  // stops at the end; a negative target gives -1 and moves nothing. Returns the
  // new position (short of the target only when the entry's data is damaged).
  long seek(long offset, int origin) override;
  // Inflated bytes delivered; 0 at the end, on damaged data and once closed.
  int read(void* buffer, unsigned count) override;
  // Packs are never written: always 0.
  int write(const void* buffer, unsigned count) override;
  void close() override;

private:
  void openEntry(const std::string& entryKey, const cPackPosition& position);
  bool reopenEntry();
  void skip(long count);

  std::shared_ptr<cPackArchive> pack_;
  void* zip_ = nullptr;  // the minizip handle borrowed from pack_; null once closed
  uint32_t size_ = 0;    // uncompressed size of the entry
  long position_ = 0;    // read position inside the entry
};

} // namespace Engine
