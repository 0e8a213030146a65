// The minidump file layout; see MinidumpFile.h.
#include "host/MinidumpFile.h"

#include <cerrno>
#include <unistd.h>  // write, lseek

#include "host/FaultGuard.h"

namespace host {
namespace {

constexpr uint32_t kSignature = 0x504d444d;  // "MDMP"
constexpr uint32_t kVersion = 0xa793;
constexpr size_t kHeaderSize = 32;
constexpr size_t kDirectoryEntrySize = 12;
// Offsets are 32-bit: a dump stops growing before it would pass them.
constexpr uint64_t kMaxFileSize = 0xffffffffull;

// Decodes one UTF-8 sequence at text[i]; advances i. Ill-formed input gives U+FFFD.
uint32_t nextCodePoint(const char* text, size_t size, size_t& i) {
  const unsigned char lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  const int more = lead >= 0xc2 && lead < 0xe0 ? 1 : lead >= 0xe0 && lead < 0xf0 ? 2 : lead >= 0xf0 && lead < 0xf5 ? 3 : -1;
  if (more < 0) return 0xfffd;
  uint32_t code = lead & (0x3f >> more);
  for (int k = 0; k < more; ++k) {
    if (i >= size || (static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) return 0xfffd;
    code = code << 6 | (static_cast<unsigned char>(text[i++]) & 0x3f);
  }
  const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
  if (code < least[more] || code > 0x10ffff || (code >= 0xd800 && code < 0xe000)) return 0xfffd;
  return code;
}

} // namespace

MinidumpFile::MinidumpFile(int descriptor, uint32_t streamCount)
    : fd_(descriptor), streamCount_(streamCount < kMaxStreams ? streamCount : kMaxStreams) {
  // Header and directory first as zeros, so the streams follow them directly.
  static const uint8_t zeros[kHeaderSize + kDirectoryEntrySize * kMaxStreams] = {};
  writeAll(zeros, kHeaderSize + kDirectoryEntrySize * streamCount_);
}

void MinidumpFile::writeAll(const void* bytes, size_t size) {
  if (error_ != 0) return;
  if (offset_ + size > kMaxFileSize) {
    error_ = EFBIG;
    return;
  }
  const char* p = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t done = write(fd_, p, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      error_ = done < 0 ? errno : ENOSPC;
      return;
    }
    p += done;
    size -= size_t(done);
    offset_ += uint64_t(done);
  }
}

void MinidumpFile::pad() {
  static const uint8_t zeros[8] = {};
  if (offset_ % 8 != 0) writeAll(zeros, 8 - offset_ % 8);
}

MinidumpFile::Location MinidumpFile::append(const void* bytes, size_t size) {
  pad();
  Location where{uint32_t(size), uint32_t(offset_)};
  writeAll(bytes, size);
  return where;
}

MinidumpFile::Location MinidumpFile::appendString(const char* utf8, size_t size) {
  // The length comes first, so the text is decoded twice: once to count.
  uint32_t bytes = 0;
  for (size_t i = 0; i < size;) bytes += nextCodePoint(utf8, size, i) >= 0x10000 ? 4 : 2;
  DumpRecord<4> length;
  length.u32(0, bytes);
  const Location where = append(length);
  // Written in small pieces: the text may be long and the storage is fixed.
  uint8_t units[256];
  size_t used = 0;
  auto put = [&](uint32_t unit) {
    if (used + 2 > sizeof units) {
      writeAll(units, used);
      used = 0;
    }
    units[used++] = uint8_t(unit);
    units[used++] = uint8_t(unit >> 8);
  };
  for (size_t i = 0; i < size;) {
    const uint32_t code = nextCodePoint(utf8, size, i);
    if (code >= 0x10000) {
      put(0xd800 + ((code - 0x10000) >> 10));
      put(0xdc00 + ((code - 0x10000) & 0x3ff));
    } else {
      put(code);
    }
  }
  put(0);  // the terminator, not counted in the length
  writeAll(units, used);
  return Location{4 + bytes + 2, where.offset};
}

MinidumpFile::Location MinidumpFile::appendMemory(FaultGuard& guard, uint64_t address, size_t size) {
  static uint8_t chunk[64 * 1024];
  pad();
  Location where{uint32_t(size), uint32_t(offset_)};
  while (size > 0 && error_ == 0) {
    const size_t here = size < sizeof chunk ? size : sizeof chunk;
    if (!guard.copy(chunk, reinterpret_cast<const void*>(address), here)) {
      for (size_t i = 0; i < here; ++i) chunk[i] = 0;
    }
    writeAll(chunk, here);
    address += here;
    size -= here;
  }
  return where;
}

void MinidumpFile::addStream(uint32_t type, Location where) {
  if (entries_ >= streamCount_) return;
  DumpRecord<12>& entry = directory_[entries_++];
  entry.u32(0, type);
  entry.u32(4, where.size);
  entry.u32(8, where.offset);
}

bool MinidumpFile::finish(uint32_t timeStamp) {
  DumpRecord<kHeaderSize> header;
  header.u32(0, kSignature);
  header.u32(4, kVersion);
  header.u32(8, entries_);
  header.u32(12, kHeaderSize);
  header.u32(16, 0);  // no checksum
  header.u32(20, timeStamp);
  header.u64(24, 0);  // the normal kind of dump
  if (error_ == 0 && lseek(fd_, 0, SEEK_SET) != 0) error_ = errno;
  offset_ = 0;
  writeAll(header.bytes, kHeaderSize);
  for (uint32_t i = 0; i < entries_; ++i) writeAll(directory_[i].bytes, kDirectoryEntrySize);
  if (error_ != 0) errno = error_;
  return error_ == 0;
}

} // namespace host
