// The level save's memory stream: exact reads or a save-format error, counts
// checked against the bytes left, writes that grow the bytes.
#include "game/model/SaveStream.h"

#include <gtest/gtest.h>

#include "game/model/SaveFormatError.h"
#include "support/ThrownText.h"

// Drives cSaveStream through its static field readers and writers and its raw read and seek, which
// all share one position. A write leaves the position behind the new bytes, so the tests seek back
// to 0 before reading.
TEST(SaveStream, ReadsExactlyOrThrowsWithoutMoving) {
  cSaveStream stream({1, 0, 0, 0, 0xFF, 0x80, 0x3F}, "profiles/00000002.save");
  EXPECT_EQ(7, stream.size());
  EXPECT_EQ(1, cSaveStream::readInt(stream));
  EXPECT_TRUE(cSaveStream::readBool(stream));
  // Five of the seven bytes are used, so the four-byte read finds only two. The seek by 0 from the
  // current position then has to report 5, which shows that the failed read consumed nothing.
  const std::string error = test::thrownAs<cSaveFormatError>([&] { cSaveStream::readInt(stream); });
  EXPECT_NE(std::string::npos, error.find("profiles/00000002.save")) << error;
  EXPECT_EQ(5, stream.seek(0, 1));
  uint8_t two[2] = {};
  EXPECT_EQ(2, stream.read(two, 2));
  EXPECT_EQ(0x3F, two[1]);
  EXPECT_EQ(0, stream.read(two, 0));
  EXPECT_THROW(stream.read(two, 1), cSaveFormatError);
}

TEST(SaveStream, SeeksWithinTheBytes) {
  cSaveStream stream({1, 2, 3, 4});
  EXPECT_EQ(4, stream.seek(0, 2));
  // Past the end the position stops at the size, while 4 - 5 falls before the start and gives -1.
  EXPECT_EQ(4, stream.seek(10, 0));
  EXPECT_EQ(-1, stream.seek(-5, 1));
  EXPECT_EQ(1, stream.seek(-3, 2));
  stream.close();
  EXPECT_EQ(0, stream.size());
  uint8_t byte = 0;
  // After close a read returns 0 instead of throwing.
  EXPECT_EQ(0, stream.read(&byte, 1));
}

TEST(SaveStream, WritesFieldsLittleEndianAndReadsThemBack) {
  cSaveStream stream;
  cSaveStream::writeInt(stream, -2);
  cSaveStream::writeFloat(stream, 1.0f);
  cSaveStream::writeBool(stream, true);
  EXPECT_EQ(std::vector<uint8_t>({0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0x80, 0x3F, 1}), stream.bytes());
  stream.seek(0, 0);
  EXPECT_EQ(-2, cSaveStream::readInt(stream));
  EXPECT_EQ(1.0f, cSaveStream::readFloat(stream));
  EXPECT_TRUE(cSaveStream::readBool(stream));
  stream.seek(1, 0);
  // Replaces bytes 1 to 4, so the size stays 9.
  cSaveStream::writeInt(stream, 0);  // overwrites in place, grows past the end
  EXPECT_EQ(9u, stream.bytes().size());
  EXPECT_EQ(0xFE, stream.bytes()[0]);
  EXPECT_EQ(0, stream.bytes()[4]);
}

TEST(SaveStream, CountsMustFitTheBytesLeft) {
  struct Case {
    const char* name;
    int32_t count;
    size_t bytesAfter;
    uint32_t entryBytes;
    bool accepted;
  };
  // 2 entries of 8 bytes need exactly the 16 left, 3 need 24. The last product is just below 2^63,
  // so it must not be computed in 32 bits.
  const Case cases[] = {
      {"fits exactly", 2, 16, 8, true},  {"zero", 0, 0, 8, true},
      {"one too many", 3, 16, 8, false}, {"negative", -1, 100, 8, false},
      {"huge", 0x7FFFFFFF, 64, 8, false}, {"huge with big entries", 0x7FFFFFFF, 64, 0xFFFFFFFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cSaveStream stream;
    cSaveStream::writeInt(stream, c.count);
    for (size_t n = 0; n < c.bytesAfter; ++n) cSaveStream::writeBool(stream, false);
    stream.seek(0, 0);
    if (c.accepted) {
      EXPECT_EQ(c.count, cSaveStream::readCount(stream, c.entryBytes));
    } else {
      EXPECT_THROW(cSaveStream::readCount(stream, c.entryBytes), cSaveFormatError);
    }
  }
}
