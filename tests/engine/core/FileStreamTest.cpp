// File streams: open modes and failures, positions, short reads, closed streams.
#include "engine/core/FileStream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "engine/core/String.h"
#include "engine/platform/LastError.h"
#include "support/TempDir.h"

namespace {

using Engine::cFileStream;

// Reads from the start whatever the position was, and leaves the stream at the end. The string is
// cut to the count that was read, so a short read shows as a shorter text instead of trailing
// zeros.
std::string readAll(cFileStream& stream) {
  std::string bytes(size_t(stream.size()), '\0');
  stream.seek(0, 0);
  bytes.resize(size_t(stream.read(&bytes[0], unsigned(bytes.size()))));
  return bytes;
}

TEST(FileStream, SizeKeepsThePosition) {
  test::TempDir dir;
  const std::string path = dir.write("ten.bin", "0123456789");
  cFileStream stream(path, Engine::GENERIC_READ, Engine::OPEN_EXISTING);
  EXPECT_EQ(3, stream.seek(3, 0));
  EXPECT_EQ(10, stream.size());
  char c = 0;
  // Reading '3' shows that the position set by seek survived the call to size, which a size found
  // by seeking to the end could have lost.
  ASSERT_EQ(1, stream.read(&c, 1));
  EXPECT_EQ('3', c);
}

TEST(FileStream, ReadsStopAtTheEnd) {
  test::TempDir dir;
  cFileStream stream(dir.write("five.bin", "abcde"), Engine::GENERIC_READ, Engine::OPEN_EXISTING);
  char buffer[16] = {};
  EXPECT_EQ(2, stream.read(buffer, 2));
  EXPECT_EQ(3, stream.read(buffer, sizeof buffer));  // more than remains: the remainder
  // The second read starts at the front of the buffer again, so its three bytes replace the "ab"
  // of the first.
  EXPECT_EQ("cde", std::string(buffer, 3));
  EXPECT_EQ(0, stream.read(buffer, sizeof buffer));  // at the end
  EXPECT_EQ(0, stream.read(buffer, 0));
}

TEST(FileStream, SeekOrigins) {
  test::TempDir dir;
  cFileStream stream(dir.write("ten.bin", "0123456789"), Engine::GENERIC_READ, Engine::OPEN_EXISTING);
  struct Case {
    const char* name;
    long offset;
    int origin;
    // The cases share one stream and depend on their order: 4 from the start, then 4 + 2 = 6, then
    // 6 - 5 = 1. From the end of the ten bytes, -3 gives 7.
    long expected;
  } cases[] = {
      {"from start", 4, 0, 4},   {"from current", 2, 1, 6},  {"back from current", -5, 1, 1},
      {"from end", -3, 2, 7},    {"end itself", 0, 2, 10},   {"past the end", 5, 2, 15},
      {"unknown origin is start", 2, 7, 2}, {"before the start fails", -1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, stream.seek(c.offset, c.origin));
  }
}

TEST(FileStream, MissingFileThrowsTheExactMessageAndRecordsIt) {
  test::TempDir dir;
  // The folder "gone" is never made, and the name has a letter outside ASCII to test the
  // conversion between the narrow and wide messages.
  const std::string narrow = dir.file("gone/Straße.xml");
  const std::string expected = "Can't open file \"" + narrow + "\".";
  // Write access is tried too, since OPEN_EXISTING must not create a file whatever the access.
  for (uint32_t access : {Engine::GENERIC_READ, Engine::GENERIC_WRITE,
                          Engine::GENERIC_READ | Engine::GENERIC_WRITE}) {
    SCOPED_TRACE(access);
    // Planted so that the check below can pass only if this failure replaced the text.
    Engine::lastErrorMessage() = "stale";
    try {
      cFileStream stream(narrow, access, Engine::OPEN_EXISTING);
      ADD_FAILURE() << "opened a missing file";
    } catch (const std::string& message) {
      EXPECT_EQ(expected, message);
      EXPECT_EQ(expected, Engine::lastErrorMessage());
    }
    Engine::lastErrorMessage() = "stale";
    try {
      cFileStream stream(Engine::toWide(narrow), access, Engine::OPEN_EXISTING);
      // The type of the path chooses the type of the exception: a wide path throws a wide string,
      // while the recorded error stays narrow.
      ADD_FAILURE() << "opened a missing file";
    } catch (const std::wstring& message) {
      EXPECT_EQ(Engine::toWide(expected), message);
      EXPECT_EQ(expected, Engine::lastErrorMessage());  // narrowed as UTF-8
    }
  }
}

TEST(FileStream, WidePathOpensTheUtf8Name) {
  test::TempDir dir;
  // The name has two-byte letters and a character beyond 16 bits that takes four bytes in UTF-8.
  dir.write("Ünïcødé 𝄞.txt", "wide");
  cFileStream stream(Engine::toWide(dir.file("Ünïcødé 𝄞.txt")), Engine::GENERIC_READ,
                     Engine::OPEN_EXISTING);
  EXPECT_EQ("wide", readAll(stream));
}

TEST(FileStream, CreateAlwaysEmptiesAnExistingFile) {
  test::TempDir dir;
  const std::string path = dir.write("old.txt", "previous contents");
  {
    cFileStream stream(path, Engine::GENERIC_WRITE, Engine::CREATE_ALWAYS);
    // The old contents are gone as soon as the stream is open, before the first write.
    EXPECT_EQ(0, stream.size());
    EXPECT_EQ(3, stream.write("new", 3));
  }
  EXPECT_EQ("new", test::TempDir::read(path));
}

TEST(FileStream, NewFilesTakeTheUmask) {
  test::TempDir dir;
  // The mask belongs to the whole process, so it is put back right after the file is made. 0666
  // without the bits of 027 leaves 0640.
  const mode_t previous = umask(027);
  { cFileStream stream(dir.file("fresh.txt"), Engine::GENERIC_WRITE, Engine::CREATE_ALWAYS); }
  umask(previous);
  struct stat info;
  ASSERT_EQ(0, stat(dir.file("fresh.txt").c_str(), &info));
  EXPECT_EQ(0640u, info.st_mode & 0777u);
}

TEST(FileStream, AccessBitsChooseTheOpenMode) {
  test::TempDir dir;
  const std::string path = dir.write("data.bin", "abc");
  char c = 0;
  {
    cFileStream readOnly(path, Engine::GENERIC_READ, Engine::OPEN_EXISTING);
    // Access that was not asked for makes the call return 0 instead of throwing, and the stream
    // stays usable, as the read after it shows.
    EXPECT_EQ(0, readOnly.write("x", 1));
    EXPECT_EQ(1, readOnly.read(&c, 1));
  }
  {
    cFileStream writeOnly(path, Engine::GENERIC_WRITE, Engine::OPEN_EXISTING);
    EXPECT_EQ(0, writeOnly.read(&c, 1));
    // Writes over the first byte in place, so the file holds "Xbc" for the next block.
    EXPECT_EQ(1, writeOnly.write("X", 1));
  }
  {
    cFileStream both(path, Engine::GENERIC_READ | Engine::GENERIC_WRITE, Engine::OPEN_EXISTING);
    // A stream on an existing file starts at its beginning; without this seek the "d" would land
    // on the "X".
    both.seek(0, 2);
    EXPECT_EQ(1, both.write("d", 1));
    EXPECT_EQ("Xbcd", readAll(both));
  }
  // OPEN_EXISTING for writing keeps the contents.
  EXPECT_EQ("Xbcd", test::TempDir::read(path));
}

TEST(FileStream, FolderIsNotAFile) {
  test::TempDir dir;
  dir.write("folder/inside.txt", "x");
  // POSIX lets a folder be opened for reading, so a successful open alone doesn't prove that the
  // path is a file.
  EXPECT_THROW(cFileStream(dir.file("folder"), Engine::GENERIC_READ, Engine::OPEN_EXISTING),
               std::string);
}

TEST(FileStream, ClosedStreamDoesNothing) {
  test::TempDir dir;
  const std::string path = dir.write("data.bin", "abc");
  cFileStream stream(path, Engine::GENERIC_READ | Engine::GENERIC_WRITE, Engine::OPEN_EXISTING);
  stream.close();
  char c = 0;
  EXPECT_EQ(0, stream.size());
  EXPECT_EQ(0, stream.seek(1, 0));
  EXPECT_EQ(0, stream.read(&c, 1));
  EXPECT_EQ(0, stream.write("z", 1));
  // Closing twice has to be harmless, and the destructor still runs on the closed stream
  // afterwards.
  stream.close();
  EXPECT_EQ("abc", test::TempDir::read(path));
}

TEST(FileStream, LittleEndianHelpersRoundTrip) {
  test::TempDir dir;
  const std::string path = dir.file("values.bin");
  {
    cFileStream out(path, Engine::GENERIC_WRITE, Engine::CREATE_ALWAYS);
    out.write1(0xAB).write4(0x01020304u).write8(0x1122334455667788ull);
  }
  // The length 13 = 1 + 4 + 8 is given outright, so the comparison covers the exact size of the
  // file and not just its text. The lowest byte of each value comes first.
  EXPECT_EQ(std::string("\xAB\x04\x03\x02\x01\x88\x77\x66\x55\x44\x33\x22\x11", 13),
            test::TempDir::read(path));
  cFileStream in(path, Engine::GENERIC_READ, Engine::OPEN_EXISTING);
  uint8_t a = 0;
  uint32_t b = 0;
  uint64_t c = 0;
  in.read1(a).read4(b).read8(c);
  EXPECT_EQ(0xAB, a);
  EXPECT_EQ(0x01020304u, b);
  EXPECT_EQ(0x1122334455667788ull, c);
}

} // namespace
