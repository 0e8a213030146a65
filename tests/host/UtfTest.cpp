// The codec's round trips, byte for byte.
#include "host/Utf.h"

#include <gtest/gtest.h>

namespace {

// One text in three forms. wide holds one wchar_t per code point, even beyond the BMP, and utf16le
// holds raw bytes, low byte first.
struct Case {
  const char* name;
  std::wstring wide;
  std::string utf8;
  std::string utf16le;
};

TEST(Utf, ConvertsEveryFormBothWays) {
  // Strings with zero bytes need an explicit length, or they would end at the first zero. For
  // U+1F600, 0xF600 remains after subtracting 0x10000; its upper bits 0x3D give 0xD83D and its
  // lower ten bits 0x200 give 0xDE00, stored as 3d d8 00 de.
  const Case cases[] = {
      {"empty", L"", "", ""},
      {"ascii", L"Ab", "Ab", std::string("A\0b\0", 4)},
      {"latin1", L"\u00e9", "\xc3\xa9", std::string("\xe9\x00", 2)},
      {"bmp", L"\u20ac", "\xe2\x82\xac", "\xac\x20"},
      {"beyond bmp", L"\U0001F600", "\xf0\x9f\x98\x80", std::string("\x3d\xd8\x00\xde", 4)},
      {"lone high surrogate", std::wstring(1, wchar_t(0xD800)), "\xed\xa0\x80", std::string("\x00\xd8", 2)},
      {"lone low surrogate", std::wstring(1, wchar_t(0xDC01)), "\xed\xb0\x81", "\x01\xdc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host::wideToUtf8(c.wide), c.utf8);
    EXPECT_EQ(host::utf8ToWide(c.utf8), c.wide);
    EXPECT_EQ(host::wideToUtf16le(c.wide), c.utf16le);
    // The length is counted in 16-bit units, so the four bytes of "Ab" are passed as 2.
    EXPECT_EQ(host::utf16leToWide(c.utf16le.data(), c.utf16le.size() / 2), c.wide);
  }
}

TEST(Utf, BomIsWrittenOnRequest) {
  // The literal is split because A is a hex digit and would otherwise be read into the \xfe
  // escape.
  EXPECT_EQ(host::wideToUtf16le(L"A", true), std::string("\xff\xfe" "A\0", 4));
}

TEST(Utf, MalformedUtf8BecomesReplacementPerByte) {
  EXPECT_EQ(host::utf8ToWide(std::string("a\xff" "b")), L"a\uFFFDb");
  EXPECT_EQ(host::utf8ToWide(std::string("\xc3")), L"\uFFFD");            // truncated sequence
  EXPECT_EQ(host::utf8ToWide(std::string("\xc0\x80")), L"\uFFFD\uFFFD");  // overlong
}

TEST(Utf, UnpairedSurrogatesInUtf16SurviveRoundTrip) {
  // No high surrogate is directly followed by a low one here, so none may be joined; the last also
  // ends the input where its partner would stand.
  const std::u16string units = {0xDC00, 0xD800, u'x', 0xD83D};
  EXPECT_EQ(host::wideToUtf16(host::utf16ToWide(units)), units);
}

} // namespace
