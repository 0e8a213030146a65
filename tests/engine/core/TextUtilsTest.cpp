// The name hash and the text utilities.
#include "engine/core/TextUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Straight from the definition, over explicit 32-bit units.
uint32_t referenceHash(std::initializer_list<uint32_t> units) {
  // Starting from zero makes the first step plain: with h at 0 both shifts vanish, so the unit
  // 0x41 alone gives 0x41 + 0x9E3779B9 = 0x9E3779FA.
  uint32_t h = 0;
  // Both shifts read h as it was before the xor, and all sums wrap at 32 bits.
  for (uint32_t u : units) h ^= u + 0x9E3779B9u + (h << 6) + (h >> 2);
  return h;
}

TEST(TextUtils, HashOfEmptyTextIsZeroInEveryForm) {
  EXPECT_EQ(Engine::hashString(L""), 0u);
  EXPECT_EQ(Engine::hashString(std::wstring()), 0u);
  EXPECT_EQ(Engine::hashString(""), 0u);
  EXPECT_EQ(Engine::hashString(std::string()), 0u);
  EXPECT_EQ(Engine::hashStringNoCase(std::string()), 0u);
  // A null pointer counts as empty text in both widths; the cast picks the overload.
  EXPECT_EQ(Engine::hashString(static_cast<const wchar_t*>(nullptr)), 0u);
  EXPECT_EQ(Engine::hashString(static_cast<const char*>(nullptr)), 0u);
}

TEST(TextUtils, HashMatchesKnownVectors) {
  const struct {
    const char* name;
    std::wstring wide;
    uint32_t expected;
  } cases[] = {
      {"one character is u plus the constant", L"A", 0x41u + 0x9E3779B9u},
      {"one non-ascii unit", L"\u00e9", 0xE9u + 0x9E3779B9u},
      {"two characters", L"ab", referenceHash({'a', 'b'})},
      {"a property name", L"CurrentLevel", 0x2183BEF9u},
      {"beyond U+FFFF hashes as its surrogate pair", L"x\U0001F600", referenceHash({'x', 0xD83D, 0xDE00})},
      {"the largest character", L"\U0010FFFF", referenceHash({0xDBFF, 0xDFFF})},
  };
  // The wide text is hashed as UTF-16 units whatever the size of wchar_t: U+1F600 goes in as D83D
  // then DE00. The string and pointer forms must agree on each case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Engine::hashString(c.wide), c.expected);
    EXPECT_EQ(Engine::hashString(c.wide.c_str()), c.expected);
  }
}

TEST(TextUtils, HashOfPointerStopsAtNul) {
  // The explicit length keeps the inner NUL and the two characters after it in the string; without
  // it the constructor would stop at "ab" and the test would prove nothing.
  const std::wstring withNul(L"ab\0cd", 5);
  EXPECT_EQ(Engine::hashString(withNul.c_str()), Engine::hashString(L"ab"));
}

TEST(TextUtils, NarrowAndWideHashAgreeOnlyForAscii) {
  EXPECT_EQ(Engine::hashString("CurrentLevel"), Engine::hashString(L"CurrentLevel"));
  EXPECT_EQ(Engine::hashString(std::string("Units/Mill.xml")), Engine::hashString(L"Units/Mill.xml"));
  // The byte 0xE9 is sign-extended: it adds 0xFFFFFFE9, not 0xE9.
  EXPECT_EQ(Engine::hashString("\xe9"), 0xFFFFFFE9u + 0x9E3779B9u);
  EXPECT_NE(Engine::hashString("\xe9"), Engine::hashString(L"\u00e9"));
  // Bytes above 0x7F enter as negative chars widened to 32 bits, so C3 A9 contributes FFFFFFC3 and
  // FFFFFFA9.
  EXPECT_EQ(Engine::hashString(std::string("a\xc3\xa9")), referenceHash({'a', 0xFFFFFFC3u, 0xFFFFFFA9u}));
}

TEST(TextUtils, NoCaseHashFoldsAsciiLettersOnly) {
  EXPECT_EQ(Engine::hashStringNoCase("Textures/Mill.PNG"), Engine::hashStringNoCase("textures/mill.png"));
  // Folding goes towards lower case, so text that is already lower case hashes the same with both
  // functions. Folding to capitals would break this equality.
  EXPECT_EQ(Engine::hashStringNoCase("textures/mill.png"), Engine::hashString("textures/mill.png"));
  EXPECT_NE(Engine::hashStringNoCase("Textures"), Engine::hashString("Textures"));
  // UTF-8 bytes of non-ASCII letters are not folded.
  EXPECT_NE(Engine::hashStringNoCase("\xc3\x89"), Engine::hashStringNoCase("\xc3\xa9"));
}

TEST(TextUtils, ToLowerCaseChangesOnlyAsciiCapitals) {
  // The characters @ [ ` { sit directly before and after the ranges A-Z and a-z, so a range check
  // that is off by one would show here. The UTF-8 bytes C3 89 must also stay as they are.
  std::string text = "Data/LEVELS/\xc3\x89t\xc3\xa9_01.XML@[`{";
  Engine::toLowerCase(text);
  EXPECT_EQ(text, "data/levels/\xc3\x89t\xc3\xa9_01.xml@[`{");
}

// The extension is what follows the last dot, so "Archive.Tar.GZ" gives "gz", and a leading dot
// counts too: ".hidden" has the extension "hidden". The file name is what follows the last slash,
// which leaves nothing for "folder/".
TEST(TextUtils, ExtensionAndFileNameAreLowerCased) {
  const struct {
    const char* path;
    const char* extension;
    const char* fileName;
  } cases[] = {
      {"Levels/Level01.XML", "xml", "level01.xml"},
      {"readme", "", "readme"},
      {"Archive.Tar.GZ", "gz", "archive.tar.gz"},
      {"folder/", "", ""},
      {"trailing.", "", "trailing."},
      {".hidden", "hidden", ".hidden"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Engine::getExtension(c.path), c.extension);
    EXPECT_EQ(Engine::getFileName(c.path), c.fileName);
  }
}

// Fractions are cut, not rounded: 754.5 is 12 * 60 + 34.5 and shows 12:34. Values from 6000 up,
// infinity included, stay at 99:59; negative values and NaN show 00:00.
TEST(TextUtils, FormatTimeShowsMinutesAndSecondsAndClamps) {
  const struct {
    float seconds;
    const wchar_t* text;
  } cases[] = {
      {0.0f, L"00:00"},
      {59.9f, L"00:59"},
      {60.0f, L"01:00"},
      {754.5f, L"12:34"},
      {3599.0f, L"59:59"},
      {5999.99f, L"99:59"},
      {6000.0f, L"99:59"},
      {1.0e9f, L"99:59"},
      {std::numeric_limits<float>::infinity(), L"99:59"},
      {-0.5f, L"00:00"},
      {-120.0f, L"00:00"},
      {std::nanf(""), L"00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    // The characters are compared, not the pointers.
    EXPECT_STREQ(Engine::formatTime(c.seconds), c.text);
  }
}

TEST(TextUtils, Utf8ConversionsRoundTrip) {
  const std::wstring wide = L"pak/\u00e9\u043f\U0001F600";
  // Both targets start with other text to show that a conversion replaces the content and does not
  // append to it.
  std::string narrow = "unchanged";
  Engine::toUtf8(wide, narrow);
  EXPECT_EQ(narrow, "pak/\xc3\xa9\xd0\xbf\xf0\x9f\x98\x80");
  std::wstring back = L"unchanged";
  Engine::fromUtf8(narrow, back);
  EXPECT_EQ(back, wide);
  // The byte FF can never occur in UTF-8. It turns into U+FFFD and the text before it is kept.
  Engine::fromUtf8("a\xff", back);
  EXPECT_EQ(back, L"a\uFFFD");
}

// Ampersands are escaped without a look at what follows, so "&amp;" becomes "&amp;amp;". Escaping
// a text twice therefore changes it twice.
TEST(TextUtils, EscapeXmlReplacesTheFiveCharacters) {
  const struct {
    const char* name;
    const wchar_t* input;
    const wchar_t* expected;
  } cases[] = {
      {"all five", L"<a href='x' & \"y\">", L"&lt;a href=&apos;x&apos; &amp; &quot;y&quot;&gt;"},
      {"existing entity is escaped again", L"&amp;", L"&amp;amp;"},
      {"nothing to escape", L"Player 1", L"Player 1"},
      {"empty", L"", L""},
      {"only ampersands", L"&&", L"&amp;&amp;"},
      {"non-ascii kept", L"\u00e9<\U0001F600", L"\u00e9&lt;\U0001F600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Engine::escapeXml(c.input), c.expected);
  }
}

// An XML parser turns literal tabs and line breaks inside an attribute into spaces, so they must
// be written as references to survive. Characters XML 1.0 does not allow are left out altogether,
// while 0x7F is allowed and stays.
TEST(TextUtils, EscapeXmlKeepsAttributeValuesReadable) {
  const struct {
    const char* name;
    std::wstring input;
    std::wstring expected;
  } cases[] = {
      {"line breaks and tabs as references", L"a\tb\nc\r\nd", L"a&#9;b&#10;c&#13;&#10;d"},
      {"control characters dropped", std::wstring(L"a\x01" L"b\x08\x0b\x0c\x1f" L"c\x7f"), L"abc\x7f"},
      {"lone surrogates dropped", std::wstring(L"a") + wchar_t(0xD800) + L"b" + wchar_t(0xDFFF), L"ab"},
      {"non-characters dropped", std::wstring(L"a") + wchar_t(0xFFFE) + wchar_t(0xFFFF) + L"b", L"ab"},
      {"beyond unicode dropped", std::wstring(L"a") + wchar_t(0x110000) + L"b", L"ab"},
      {"edges kept", L"\x20\uD7FF\uE000\uFFFD\U00010000\U0010FFFF", L"\x20\uD7FF\uE000\uFFFD\U00010000\U0010FFFF"},
      {"dropped next to an entity", std::wstring(L"&") + wchar_t(0x01) + L"<", L"&amp;&lt;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Engine::escapeXml(c.input), c.expected);
  }
}

// The scan goes on behind each replacement and never looks into it; otherwise replacing "a" by
// "aa" would not end. Matches are taken from the left without overlap, so "aaa" with "aa" to "x"
// gives "xa". An empty search text would match everywhere and is ignored.
TEST(TextUtils, ReplaceAllReplacesEachOriginalOccurrenceOnce) {
  const struct {
    const char* name;
    const wchar_t* text;
    const wchar_t* find;
    const wchar_t* replacement;
    const wchar_t* expected;
  } cases[] = {
      {"replacement contains find", L"a-a", L"a", L"aa", L"aa-aa"},
      {"adjacent occurrences", L"aaaa", L"aa", L"b", L"bb"},
      {"overlapping candidates", L"aaa", L"aa", L"x", L"xa"},
      {"shrinking", L"x--y--z", L"--", L"", L"xyz"},
      {"at both ends", L"%a%", L"%", L"%%", L"%%a%%"},
      {"not found", L"abc", L"d", L"e", L"abc"},
      {"empty find changes nothing", L"abc", L"", L"x", L"abc"},
      {"empty text", L"", L"a", L"b", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The replacement works in place, so each case needs its own copy.
    std::wstring text = c.text;
    Engine::replaceAll(text, c.find, c.replacement);
    EXPECT_EQ(text, c.expected);
  }
}

// Builds the counted form by hand: u32 little-endian unit count, then UTF-16LE units.
std::string counted(std::initializer_list<uint16_t> units, uint32_t count) {
  // The count is passed apart from the units, so that a test can build a header that disagrees
  // with its data.
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((count >> (8 * i)) & 0xFF);
  for (uint16_t u : units) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

TEST(TextUtils, ReadCountedTextReadsUnitsAndReportsBytesConsumed) {
  // The count is in UTF-16 units, not characters: the surrogate pair takes two of the five.
  // Consumed are 4 + 5 * 2 = 14 bytes, and "trailing" is not touched.
  const std::string bytes = counted({'H', 'i', 0xD83D, 0xDE00, 0x044F}, 5) + "trailing";
  std::wstring out = L"previous text, longer";
  EXPECT_EQ(Engine::readCountedText(bytes.data(), out), 14u);
  EXPECT_EQ(out, L"Hi\U0001F600\u044f");

  out = L"kept";
  EXPECT_EQ(Engine::readCountedText(bytes.data(), bytes.size(), out), 14u);
  EXPECT_EQ(out, L"Hi\U0001F600\u044f");
}

// A zero count still consumes its 4 bytes but does not clear the target. A caller that reuses a
// string for several reads has to empty it first.
TEST(TextUtils, ReadCountedTextOfZeroLeavesTargetUnchanged) {
  const std::string bytes = counted({}, 0);
  std::wstring out = L"kept";
  EXPECT_EQ(Engine::readCountedText(bytes.data(), out), 4u);
  EXPECT_EQ(out, L"kept");
  EXPECT_EQ(Engine::readCountedText(bytes.data(), bytes.size(), out), 4u);
  EXPECT_EQ(out, L"kept");
}

// A good read consumes at least the 4 count bytes, so 0 can only mean refusal, and the target then
// keeps its text.
TEST(TextUtils, BoundedReadRefusesTruncatedInput) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"no room for the count", std::string("\x01\x00", 2)},
      {"one unit missing", counted({'a', 'b'}, 3)},
      {"half a unit", counted({'a'}, 1).substr(0, 5)},
      {"huge count", counted({'a'}, 0xFFFFFFFFu)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring out = L"kept";
    // The huge count needs a size check that does not wrap: in 32 bits, 4 + 0xFFFFFFFF * 2 comes
    // out as 2 and would seem to fit.
    EXPECT_EQ(Engine::readCountedText(c.bytes.data(), c.bytes.size(), out), 0u);
    EXPECT_EQ(out, L"kept");
  }
  std::wstring out = L"kept";
  // With size zero the null pointer must not be read at all.
  EXPECT_EQ(Engine::readCountedText(nullptr, 0, out), 0u);
}

TEST(TextUtils, WriteCountedTextRoundTripsIncludingLoneSurrogates) {
  // A low surrogate without its partner has to pass through as a plain unit.
  const std::wstring texts[] = {L"", L"Level 1", L"\u00e9\U0001F600", std::wstring(1, wchar_t(0xDC00)) + L"z"};
  std::string bytes = "prefix";
  for (const std::wstring& text : texts) Engine::writeCountedText(bytes, text);
  // Writing appends behind "prefix", and the empty text leaves just its zero count at bytes 6 to
  // 9.
  EXPECT_EQ(bytes.substr(6, 4), std::string(4, '\0'));
  // "Level 1" follows at byte 10: a count of 7, then the first unit.
  EXPECT_EQ(bytes.substr(10, 6), counted({'L'}, 7).substr(0, 6));
  size_t offset = 6;
  for (const std::wstring& text : texts) {
    std::wstring out = L"sentinel";
    const size_t used = Engine::readCountedText(bytes.data() + offset, bytes.size() - offset, out);
    // A result of zero would leave the offset in place, so the test ends here.
    ASSERT_NE(used, 0u);
    // For the empty text the reader leaves the sentinel standing.
    EXPECT_EQ(out, text.empty() ? L"sentinel" : text);
    offset += used;
  }
  // The four records take 4 + 18 + 10 + 8 bytes, which with the prefix makes 46; nothing may be
  // left over.
  EXPECT_EQ(offset, bytes.size());
}

} // namespace
