#pragma once
// Lays out a minidump file (the published crash-dump format: a header, a
// directory of streams, and the streams' bytes, all little-endian, located by
// offsets from the file's start) on an open descriptor, appending as it goes
// and writing the header and directory last. Fixed storage and plain write
// calls only, so a signal handler may use it. The first failed write sticks.

#include <cstddef>  // size_t
#include <cstdint>

namespace host {

class FaultGuard;

// A fixed-size record filled field by field at byte offsets, little-endian.
template <size_t N>
struct DumpRecord {
  uint8_t bytes[N] = {};
  void u8(size_t at, uint8_t v) { bytes[at] = v; }
  void u16(size_t at, uint16_t v) { for (size_t i = 0; i < 2; ++i) bytes[at + i] = uint8_t(v >> (8 * i)); }
  void u32(size_t at, uint32_t v) { for (size_t i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i)); }
  void u64(size_t at, uint64_t v) { for (size_t i = 0; i < 8; ++i) bytes[at + i] = uint8_t(v >> (8 * i)); }
  static constexpr size_t size() { return N; }
};

class MinidumpFile {
public:
  // Where a piece lies in the file.
  struct Location {
    uint32_t size = 0;
    uint32_t offset = 0;
  };

  static constexpr size_t kMaxStreams = 16;

  // Starts the file on descriptor (positioned at 0) with room for streamCount
  // directory entries (at most kMaxStreams).
  MinidumpFile(int descriptor, uint32_t streamCount);

  // Appends bytes at the next 8-byte boundary.
  Location append(const void* bytes, size_t size);
  template <size_t N>
  Location append(const DumpRecord<N>& record) { return append(record.bytes, N); }
  // Appends bytes right after the previous ones (entries of a packed list).
  void appendPacked(const void* bytes, size_t size) { writeAll(bytes, size); }
  // Appends the text as a length-prefixed UTF-16LE string with a 0 terminator
  // (ill-formed UTF-8 becomes U+FFFD); returns where the string begins.
  Location appendString(const char* utf8, size_t size);
  // Appends size bytes of this process's memory at address, copied under the
  // guard; bytes that cannot be read are written as zeros.
  Location appendMemory(FaultGuard& guard, uint64_t address, size_t size);

  // Enters a stream into the directory.
  void addStream(uint32_t type, Location where);

  // Writes the header and the directory; false when any write failed (errno
  // then holds the first failure's code).
  bool finish(uint32_t timeStamp);

  bool failed() const { return error_ != 0; }

private:
  void writeAll(const void* bytes, size_t size);
  void pad();

  int fd_;
  uint32_t streamCount_;
  uint32_t entries_ = 0;
  uint64_t offset_ = 0;
  int error_ = 0;
  DumpRecord<12> directory_[kMaxStreams];
};

} // namespace host
