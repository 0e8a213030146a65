// Engine::cString: conversions, the int constructor, lower-casing and the inherited search/replace.
#include "engine/core/String.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Narrow text must survive whole however long it gets, through the free functions and through the
// static members of both string forms.
TEST(String, NarrowConversionIsNotCutAtAnyLength) {
  // A deep UTF-8 path under a home folder runs well past 255 bytes.
  std::wstring path = L"/home/\u00e9l\u00e8ve/.local/share/quillmoor/";
  while (path.size() < 600) path += L"\u043f\u0430\u043f\u043a\u0430/";
  // One character beyond U+FFFF ends the path, so the longest UTF-8 form, four bytes, is covered
  // along with the two-byte letters.
  path += L"\U0001F600.xml";
  const std::string narrow = Engine::toNarrow(path);
  EXPECT_GT(narrow.size(), 255u);
  EXPECT_EQ(Engine::toWide(narrow), path);
  EXPECT_EQ(Engine::cString<std::string>::toNarrow(path), narrow);
  EXPECT_EQ(Engine::cString<std::wstring>::toWide(narrow), path);
}

TEST(String, NarrowFormConvertsWideTextAndIsThrowable) {
  EXPECT_EQ(Engine::cString<std::string>(L"Caf\u00e9"), "Caf\xc3\xa9");
  // A null wide pointer gives empty text instead of failing; the cast says which pointer type is
  // meant.
  EXPECT_EQ(Engine::cString<std::string>(static_cast<const wchar_t*>(nullptr)), "");
  try {
    throw Engine::cString<std::string>(L"Aim not found.");
  } catch (const Engine::cString<std::string>& e) {
    EXPECT_EQ(e, "Aim not found.");
  }
}

TEST(String, WideFormFromIntIsPlainDecimal) {
  const struct {
    int value;
    const wchar_t* text;
  } cases[] = {{0, L"0"}, {7, L"7"}, {-42, L"-42"}, {1234567, L"1234567"},
               {INT_MAX, L"2147483647"}, {INT_MIN, L"-2147483648"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // INT_MIN is the delicate value: its magnitude does not fit an int, so a conversion that
    // negates first would overflow.
    EXPECT_EQ(Engine::cString<std::wstring>(c.value), c.text);
  }
}

// Some results leave the block of their input: U+0130 becomes a plain i and U+0178 becomes U+00FF.
// Capitals in unmapped blocks, such as U+0531 and the full-width U+FF21, must come back untouched.
TEST(String, ToLowerUsesOneFixedMapping) {
  const struct {
    const char* name;
    std::wstring input;
    std::wstring expected;
  } cases[] = {
      {"ascii", L"Zandrel_GAME.EXE", L"zandrel_game.exe"},
      {"latin1 letters", L"\u00c0\u00c9\u00d6\u00d8\u00de", L"\u00e0\u00e9\u00f6\u00f8\u00fe"},
      {"latin1 non-letters", L"\u00d7\u00df\u00f7\u00ff", L"\u00d7\u00df\u00f7\u00ff"},
      {"latin extended-a", L"\u0100\u0130\u0141\u0152\u0178\u017d", L"\u0101i\u0142\u0153\u00ff\u017e"},
      {"greek", L"\u0391\u03a3\u03a9\u0386\u038f", L"\u03b1\u03c3\u03c9\u03ac\u03ce"},
      {"cyrillic", L"\u041f\u0420\u0418\u0412\u0415\u0422 \u0401\u0407", L"\u043f\u0440\u0438\u0432\u0435\u0442 \u0451\u0457"},
      {"cyrillic pairs", L"\u0462\u04c0\u04c1\u04d0\u052e", L"\u0463\u04cf\u04c2\u04d1\u052f"},
      {"already lower", L"\u0430\u0431\u0432abc", L"\u0430\u0431\u0432abc"},
      {"outside the mapped blocks", L"\u4e2d\u0531\U0001F600\uff21", L"\u4e2d\u0531\U0001F600\uff21"},
      {"empty", L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::cString<std::wstring> text(c.input);
    Engine::cString<std::wstring>& result = text.toLower();
    // The text is changed in place and the same object is returned, so calls can be chained.
    EXPECT_EQ(&result, &text);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(String, WideFormSearchesAndReplacesLikeTheStandardString) {
  Engine::cString<std::wstring> text(L"Units/Icons/Mill.jpg");
  // The slash at index 5 lies before the start position, so the search finds the next one, at 11.
  EXPECT_EQ(text.find(L"/", 6), 11u);
  EXPECT_EQ(text.find(L"png"), std::wstring::npos);
  text.replace(text.find(L".jpg"), 4, L".png");
  EXPECT_EQ(text, L"Units/Icons/Mill.png");
}

} // namespace
