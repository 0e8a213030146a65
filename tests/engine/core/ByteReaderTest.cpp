// The in-memory byte cursor: little-endian values, and reads past the end that
// throw without moving.
#include "engine/core/ByteReader.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(ByteReader, ReadsLittleEndianValuesInOrder) {
  const uint8_t bytes[] = {'v', 'r', 'o', 'q', 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 7};
  Engine::cByteReader reader(bytes, sizeof bytes);
  EXPECT_TRUE(reader.readTag(0x716f7276));
  EXPECT_EQ(reader.readU16(), 0x1234);
  EXPECT_EQ(reader.readI32(), -1);
  EXPECT_EQ(reader.readF32(), 1.0f);
  EXPECT_EQ(reader.position(), 14u);
  EXPECT_EQ(reader.remaining(), 1u);
  uint8_t last = 0;
  reader.read(&last, 1);
  EXPECT_EQ(last, 7);
}

TEST(ByteReader, ShortReadThrowsAndLeavesThePosition) {
  const uint8_t bytes[] = {1, 2, 3};
  Engine::cByteReader reader(bytes, sizeof bytes);
  reader.readU16();
  try {
    reader.readU32();
    FAIL() << "no exception";
  } catch (const char* text) {
    EXPECT_STREQ(text, "Unexpected end of source");
  }
  EXPECT_EQ(reader.position(), 2u);
  // A count far beyond any buffer, as a file's fields can give, is simply "no".
  EXPECT_FALSE(reader.has(uint64_t(0xFFFFFFFFu) * 68));
  EXPECT_TRUE(reader.has(1));
}

} // namespace
