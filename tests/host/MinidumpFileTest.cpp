// The minidump file layout: the header and directory written last over the
// streams, strings as length-prefixed UTF-16LE, and a failed write that sticks.
#include "host/MinidumpFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "host/FaultGuard.h"
#include "support/MinidumpReader.h"
#include "support/TempDir.h"

namespace {

// Four streams of different kinds go in and are read back by type from the finished file: a fixed
// record, plain bytes, readable memory and memory that is gone.
TEST(MinidumpFile, StreamsAreFoundThroughTheDirectory) {
  test::TempDir temp;
  const std::string path = temp.file("streams.dmp");
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  {
    host::MinidumpFile file(fd, 4);
    host::DumpRecord<4> record;
    // The four bytes differ so that their order shows: the value must lie in the file as 04 03 02
    // 01, lowest byte first.
    record.u32(0, 0x01020304);
    file.addStream(0x10, file.append(record));
    const char text[] = "tail";
    // A length of 4 leaves out the terminating zero of the five-byte array.
    file.addStream(0x20, file.append(text, 4));
    // Memory is copied as it lies; memory that faults reads as zeros, and the file goes on.
    host::FaultGuard guard;
    const uint8_t here[3] = {7, 8, 9};
    file.addStream(0x30, file.appendMemory(guard, reinterpret_cast<uintptr_t>(here), 3));
    // Mapping a page, writing to it and unmapping it gives an address that was valid a moment ago
    // and now faults. The 0xab written first means that zeros read later cannot be the page's old
    // first byte.
    void* gone = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(gone, MAP_FAILED);
    static_cast<uint8_t*>(gone)[0] = 0xab;
    ASSERT_EQ(munmap(gone, 4096), 0);
    file.addStream(0x40, file.appendMemory(guard, reinterpret_cast<uintptr_t>(gone), 16));
    EXPECT_TRUE(file.finish(1234));
  }
  close(fd);

  const test::MinidumpReader dump = test::MinidumpReader::fromFile(path);
  EXPECT_EQ(dump.signature(), 0x504d444du);
  EXPECT_EQ(dump.version(), 0xa793u);
  EXPECT_EQ(dump.streamTypes(), (std::vector<uint32_t>{0x10, 0x20, 0x30, 0x40}));
  const auto [recordAt, recordSize] = dump.streamPlace(0x10);
  EXPECT_EQ(dump.bytesAt(recordAt, recordSize), std::string("\x04\x03\x02\x01", 4));
  const auto [textAt, textSize] = dump.streamPlace(0x20);
  // The stream before this one is only 4 bytes long, so the start of the text has to be padded up
  // to a multiple of 8.
  EXPECT_EQ(textAt % 8, 0u);
  EXPECT_EQ(dump.bytesAt(textAt, textSize), "tail");
  const auto [memoryAt, memorySize] = dump.streamPlace(0x30);
  EXPECT_EQ(dump.bytesAt(memoryAt, memorySize), "\x07\x08\x09");
  const auto [goneAt, goneSize] = dump.streamPlace(0x40);
  EXPECT_EQ(dump.bytesAt(goneAt, goneSize), std::string(16, '\0'));
}

TEST(MinidumpFile, StringsAreCountedUtf16WithATerminator) {
  const struct {
    const char* name;
    std::string utf8;
    // Includes the two zero bytes of the terminator. The pair for U+1F600 is D83D DE00, stored as
    // 3d d8 00 de.
    std::string utf16;   // the bytes after the length
    // Differs from utf8 only in the ill-formed case, where a bad byte comes back as U+FFFD (ef bf
    // bd).
    std::string readBack;
  } cases[] = {
      {"ASCII", "/lib/a.so", std::string("/\0l\0i\0b\0/\0a\0.\0s\0o\0\0\0", 20), "/lib/a.so"},
      {"two-byte", "K\xc3\xa4se", std::string("K\0\xe4\0s\0e\0\0\0", 10), "K\xc3\xa4se"},
      {"surrogate pair", "\xf0\x9f\x98\x80", std::string("\x3d\xd8\x00\xde\0\0", 6), "\xf0\x9f\x98\x80"},
      {"ill-formed", "a\xff" "b\xc3", std::string("a\0\xfd\xff" "b\0\xfd\xff\0\0", 10),
       "a\xef\xbf\xbd" "b\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir temp;
    const std::string path = temp.file("string.dmp");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    host::MinidumpFile file(fd, 1);
    const host::MinidumpFile::Location where = file.appendString(c.utf8.data(), c.utf8.size());
    file.addStream(1, where);
    ASSERT_TRUE(file.finish(0));
    close(fd);
    const test::MinidumpReader dump = test::MinidumpReader::fromFile(path);
    // The stored length counts bytes without the terminator: "/lib/a.so" has 9 characters, so 18,
    // and the whole string takes 4 + 18 + 2 = 24 bytes.
    const uint32_t count = uint32_t(c.utf16.size() - 2);
    EXPECT_EQ(where.size, 4 + count + 2);
    EXPECT_EQ(dump.bytesAt(where.offset, 4), std::string(reinterpret_cast<const char*>(&count), 4));
    EXPECT_EQ(dump.bytesAt(where.offset + 4, uint32_t(c.utf16.size())), c.utf16);
    EXPECT_EQ(dump.stringAt(where.offset), c.readBack);
  }
}

TEST(MinidumpFile, AFailedWriteIsReported) {
  test::TempDir temp;
  const std::string path = temp.write("read-only.dmp", "");
  // Opened for reading only, so a write to this descriptor fails with EBADF.
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  host::MinidumpFile file(fd, 1);
  EXPECT_TRUE(file.failed());
  file.addStream(1, file.append("x", 1));
  // Cleared so that the EBADF checked below must have been set during finish, not left over from
  // an earlier write.
  errno = 0;
  EXPECT_FALSE(file.finish(0));
  EXPECT_EQ(errno, EBADF);
  close(fd);
}

} // namespace
