// Arrival routes: the save form byte for byte and damaged bytes.
#include "game/model/Route.h"

#include <gtest/gtest.h>

#include "game/model/SaveFormatError.h"
#include "game/model/SaveStream.h"

// Saves a cRoute into a memory stream, compares the bytes, then loads them into a second route and
// saves that one, so a field that load drops or misreads shows up as a byte difference. Damaged
// copies of a good save must make load throw before it changes the target.
TEST(cRoute, SaveFormRoundTripsByteForByte) {
  cRoute route;
  route.point = Engine::cVector2(1.5f, -2.0f);
  route.wayPoints.push_back({Engine::cVector2(3.0f, 4.0f), 90.0f});
  cSaveStream stream;
  route.save(stream);
  const std::vector<uint8_t> expected = {
      0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0,  // point
      0x01, 0x00, 0x00, 0x00,                          // one way point
      0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0xB4, 0x42};
  EXPECT_EQ(expected, stream.bytes());

  stream.seek(0, 0);
  cRoute read;
  read.load(stream);
  cSaveStream again;
  read.save(again);
  EXPECT_EQ(expected, again.bytes());
}

TEST(cRoute, DamagedBytesAreRefusedAndChangeNothing) {
  cRoute route;
  route.wayPoints.resize(2);
  cSaveStream whole;
  route.save(whole);
  std::vector<std::vector<uint8_t>> damaged;
  damaged.emplace_back(whole.bytes().begin(), whole.bytes().end() - 1);  // cut short
  std::vector<uint8_t> huge = whole.bytes();
  // Byte 8 is the low byte of the count, right after the 8 bytes of the point: 2 becomes 255 while
  // only 24 bytes of way points follow.
  huge[8] = 0xFF;  // a count far beyond the bytes
  damaged.push_back(huge);
  std::vector<uint8_t> negative = whole.bytes();
  // Byte 11 is the count's top byte, so 0x80 sets the sign bit.
  negative[11] = 0x80;
  damaged.push_back(negative);
  for (const auto& bytes : damaged) {
    cSaveStream stream(bytes);
    cRoute read;
    read.point = Engine::cVector2(7.0f, 7.0f);
    EXPECT_THROW(read.load(stream), cSaveFormatError);
    EXPECT_EQ(7.0f, read.point.x);
    EXPECT_TRUE(read.wayPoints.empty());
  }
}
