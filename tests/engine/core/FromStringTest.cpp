// Engine::fromString: every value type, with the caller's default kept on failure.
#include "engine/core/FromString.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using Engine::fromString;

// Parses text into a copy of start and returns the result.
template <class T>
T parsed(T start, const wchar_t* text) {
  // The result is ignored because the parse writes through the reference. When it fails, start
  // still holds the caller's default, and that is what comes back.
  fromString(start, text);
  return start;
}

// One table row. It stays an aggregate so the tables can brace-initialise it, and name goes to
// SCOPED_TRACE so that a failure inside the loop says which row it came from.
template <class T>
struct Case {
  const char* name;
  const wchar_t* text;
  T expected;
};

TEST(FromString, IntKeepsDefaultUnlessTextStartsWithANumber) {
  // The loop parses over a default of 5, a value no successful row produces, so an expected 5 can
  // only mean the default was kept. Trailing text is no failure: "12ab" gives 12 and "3.9" gives
  // 3.
  const Case<int> cases[] = {
      {"empty", L"", 5},
      {"plain", L"42", 42},
      {"negative", L"-17", -17},
      {"leading blanks", L"  \t8", 8},
      {"digits then letters", L"12ab", 12},
      {"letter first", L"a12", 5},
      {"blanks only", L"   ", 5},
      {"sign only", L"-", 5},
      {"int32 limits", L"-2147483648", INT_MIN},
      {"above int32", L"2147483648", 5},
      {"far too long", L"99999999999999999999", 5},
      {"decimal point stops", L"3.9", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parsed(5, c.text), c.expected);
  }
}

TEST(FromString, BoolTakesOnlyTheDigitsZeroAndOne) {
  // Starting from false, a rejected text and a parsed "0" look the same. The checks after the loop
  // start from true to tell them apart.
  const Case<bool> fromFalse[] = {
      {"one", L"1", true},   {"zero", L"0", false},   {"two", L"2", false},
      {"word", L"true", false}, {"minus one", L"-1", false}, {"empty", L"", false},
      {"one then text", L"1x", true},
  };
  for (const auto& c : fromFalse) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parsed(false, c.text), c.expected);
  }
  // A default of true survives everything but "0".
  EXPECT_TRUE(parsed(true, L"2"));
  EXPECT_TRUE(parsed(true, L"false"));
  EXPECT_FALSE(parsed(true, L"0"));
}

TEST(FromString, FloatingPointUsesThePointAndKeepsDefaultOnFailure) {
  // Reading stops at the first character that doesn't fit: "1,5" gives 1 and "0x10" gives the 0
  // before the x. "1e999" does start with a number but overflows, so the 9 stays.
  const Case<float> floats[] = {
      {"plain", L"2.5", 2.5f},
      {"leading point", L".5", 0.5f},
      {"exponent", L"1e3", 1000.0f},
      {"negative", L"-0.25", -0.25f},
      {"comma is not a decimal point", L"1,5", 1.0f},
      {"letters", L"abc", 9.0f},
      {"out of range", L"1e999", 9.0f},
      {"hex is not read", L"0x10", 0.0f},
  };
  for (const auto& c : floats) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parsed(9.0f, c.text), c.expected);
  }
  // Exact equality needs a parse in double precision; 0.1 read as a float and widened would
  // differ.
  EXPECT_EQ(parsed(9.0, L"0.1"), 0.1);
  EXPECT_EQ(parsed(9.0, L"x"), 9.0);
}

TEST(FromString, UnsignedTypesCheckTheirRange) {
  // Each limit is paired with the value one past it, which must keep the 7 rather than wrap or
  // clamp.
  EXPECT_EQ(parsed(7u, L"4294967295"), 4294967295u);
  EXPECT_EQ(parsed(7u, L"4294967296"), 7u);
  EXPECT_EQ(parsed(7u, L"q"), 7u);
  EXPECT_EQ(parsed<unsigned short>(7, L"65535"), 65535);
  EXPECT_EQ(parsed<unsigned short>(7, L"65536"), 7);
  EXPECT_EQ(parsed(7LL, L"-9223372036854775808"), LLONG_MIN);
  EXPECT_EQ(parsed(7LL, L"9223372036854775808"), 7LL);
}

TEST(FromString, LongIsRangeCheckedToThirtyTwoBits) {
  // Where long has 64 bits, 2147483648 would fit, yet the default must still be kept, so the
  // result doesn't depend on the platform's long.
  const Case<long> cases[] = {
      {"in range", L"-2147483648", -2147483648L},
      {"above int32", L"2147483648", 5L},
      {"below int32", L"-2147483649", 5L},
      {"empty", L"", 5L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parsed(5L, c.text), c.expected);
  }
}

TEST(FromString, UnsignedLongReadsHexOnlyAfterLowerCaseZeroX) {
  // Once "0x" is seen, hex digits must follow: "0x" and "0xg" keep the 5 instead of yielding their
  // leading zero. "0X1F" is read as decimal and stops at the X, giving 0.
  const Case<unsigned long> cases[] = {
      {"hex", L"0x1F", 31UL},
      {"upper-case X reads the zero", L"0X1F", 0UL},
      {"decimal", L"31", 31UL},
      {"hex with upper-case digits", L"0xFFFFFFFF", 0xFFFFFFFFUL},
      {"above 32 bits hex", L"0x100000000", 5UL},
      {"above 32 bits decimal", L"4294967296", 5UL},
      {"prefix without digits", L"0x", 5UL},
      {"prefix then non-hex", L"0xg", 5UL},
      {"empty", L"", 5UL},
      {"render type", L"0x200", 0x200UL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parsed(5UL, c.text), c.expected);
  }
}

TEST(FromString, ColourSixDigitsKeepAlphaEightDigitsSetIt) {
  // Channels are bytes scaled by 1/255, so 80 hex is 128 * k. The text's length, prefix included,
  // picks the form: "1FF8000" has seven characters and reads as 01FF8000, alpha 1, while
  // "0xFF8000" has eight and gets alpha 0.
  const float k = 1.0f / 255.0f;
  const Engine::cColor start(0.1f, 0.2f, 0.3f, 0.4f);
  const struct {
    const char* name;
    const wchar_t* text;
    Engine::cColor expected;
  } cases[] = {
      {"rrggbb", L"FF8000", {1.0f, 128 * k, 0.0f, 0.4f}},
      {"aarrggbb", L"80FF8000", {1.0f, 128 * k, 0.0f, 128 * k}},
      {"lower-case digits", L"00ff00", {0.0f, 1.0f, 0.0f, 0.4f}},
      {"short text is rgb", L"FF", {0.0f, 0.0f, 1.0f, 0.4f}},
      {"seven characters count as argb", L"1FF8000", {1.0f, 128 * k, 0.0f, 1 * k}},
      {"prefixed six digits are argb with alpha 0", L"0xFF8000", {1.0f, 128 * k, 0.0f, 0.0f}},
      {"no hex digit keeps the colour", L"zz", start},
      {"empty keeps the colour", L"", start},
      {"more than 32 bits keeps the colour", L"1FFFFFFFF", start},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Engine::cColor got = parsed(start, c.text);
    EXPECT_EQ(got.r, c.expected.r);
    EXPECT_EQ(got.g, c.expected.g);
    EXPECT_EQ(got.b, c.expected.b);
    EXPECT_EQ(got.a, c.expected.a);
  }
}

TEST(FromString, VectorTakesAnyOneSeparator) {
  const Engine::cVector2 start(7.0f, 8.0f);
  // After the first number one separator is consumed, and blanks before the next number are still
  // allowed. So "10, 20.5" works, but in "3 ,4" the blank is the separator and the comma then
  // blocks y.
  const Case<Engine::cVector2> cases[] = {
      {"blank", L"10 20.5", {10.0f, 20.5f}},
      {"comma", L"10,20.5", {10.0f, 20.5f}},
      {"comma and blank", L"10, 20.5", {10.0f, 20.5f}},
      {"single number sets x", L"3", {3.0f, 8.0f}},
      {"two separators fail y", L"3 ,4", {3.0f, 8.0f}},
      {"bad first keeps both", L"x 4", start},
      {"empty", L"", start},
      {"negative", L"-1.5 -2", {-1.5f, -2.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parsed(start, c.text), c.expected);
  }
}

TEST(FromString, PairOfIntsStopsAtTheFirstFailure) {
  const std::pair<int, int> start(1, 2);
  // 4294967296 cut to 32 bits would be 0, so the expected 2 shows that the second number is range
  // checked, not truncated.
  const Case<std::pair<int, int>> cases[] = {
      {"blank", L"30 40", {30, 40}},
      {"x separator", L"30x40", {30, 40}},
      {"first only", L"30", {30, 2}},
      {"bad second", L"30 b", {30, 2}},
      {"bad first", L"a 40", start},
      {"second above int32", L"1 4294967296", {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parsed(start, c.text), c.expected);
  }
}

TEST(FromString, ThreeAndFourFloatsSetComponentsUpToTheFirstFailure) {
  // Arrays can't be passed or returned by value, so these calls skip parsed and fill the array in
  // place.
  float three[3] = {9, 9, 9};
  fromString(three, L"1 2,3");
  EXPECT_EQ(three[0], 1.0f);
  EXPECT_EQ(three[1], 2.0f);
  EXPECT_EQ(three[2], 3.0f);

  float four[4] = {9, 9, 9, 9};
  // The x ends the parse for good: the 4 after it is not stored in the last component.
  fromString(four, L"0.5 0.25 x 4");
  EXPECT_EQ(four[0], 0.5f);
  EXPECT_EQ(four[1], 0.25f);
  EXPECT_EQ(four[2], 9.0f);
  EXPECT_EQ(four[3], 9.0f);

  // Here the type is named explicitly instead of deduced. The last element was still 9, so reading
  // 4 proves the whole array was written.
  fromString<Engine::FloatQuad>(four, L"1 2 3 4");
  EXPECT_EQ(four[3], 4.0f);
}

TEST(FromString, NarrowStringIsTheFirstWordInUtf8) {
  // The no-break space row splits its expected literal because a b directly after \xa0 would be
  // taken as another hex digit of the escape.
  const Case<std::string> cases[] = {
      {"two words", L"Units/Mill.png Units/Other.png", "Units/Mill.png"},
      {"leading blanks", L"  word", "word"},
      {"non-ascii", L"\u00e9t\u00e9 \u043b\u0435\u0442\u043e", "\xc3\xa9t\xc3\xa9"},
      {"no-break space is not a separator", L"a\u00a0b", "a\xc2\xa0" "b"},
      {"empty", L"", "default"},
      {"blanks only", L" \t ", "default"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parsed(std::string("default"), c.text), c.expected);
  }
}

TEST(FromString, WideStringIsCopiedWhole) {
  // Unlike the narrow overload, outer blanks and later words are kept.
  EXPECT_EQ(parsed(std::wstring(L"d"), L" two words "), L" two words ");
  EXPECT_EQ(parsed(std::wstring(L"d"), L""), L"d");
}

TEST(FromString, ReturnsTheCallersValue) {
  int value = 1;
  // Comparing addresses shows that the caller's own object is returned, not a copy, so a call can
  // be used directly as an expression.
  EXPECT_EQ(&fromString(value, L"2"), &value);
  EXPECT_EQ(fromString<int>(value, L"3"), 3);
}

} // namespace
