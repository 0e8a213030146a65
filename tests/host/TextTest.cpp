// System-font lines: properties of the rendered bitmap (extent, ink, the
// monospace fallback for a face the system lacks), not exact glyph shapes,
// which depend on the fonts installed.
#include "host/Text.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

const char* const kFace = "Curier New";  // no such face anywhere: the fallback chain decides
const int kPixels = 13;                  // 10 points at 96 DPI

bool hasInk(const host::text::Line& line) {
  return std::any_of(line.grey.begin(), line.grey.end(), [](uint8_t g) { return g > 0; });
}

TEST(Text, TenPointsAtNinetySixDotsPerInchAreThirteenPixels) {
  EXPECT_EQ(host::text::pointsToPixels(10), 13);
  EXPECT_EQ(host::text::pointsToPixels(12), 16);
  EXPECT_EQ(host::text::pointsToPixels(0), 0);
}

TEST(Text, LineHasTheExtentOfItsGlyphsAndInk) {
  const host::text::Line line = host::text::renderLine(L"Quillmoor", kFace, kPixels, true);
  ASSERT_GT(line.width, 0);
  ASSERT_GT(line.height, 0);
  EXPECT_GE(line.height, kPixels);  // ascent and descent together span at least the em
  EXPECT_LT(line.height, 3 * kPixels);
  EXPECT_EQ(line.grey.size(), size_t(line.width) * size_t(line.height));
  EXPECT_TRUE(hasInk(line));
  EXPECT_TRUE(std::any_of(line.grey.begin(), line.grey.end(), [](uint8_t g) { return g == 0; }));
  // Anti-aliased: some edge pixels are neither background nor full ink.
  EXPECT_TRUE(std::any_of(line.grey.begin(), line.grey.end(), [](uint8_t g) { return g > 0 && g < 255; }));
}

TEST(Text, MissingFaceFallsBackToAMonospaceFace) {
  const auto narrow = host::text::renderLine(L"iiiiiiii", kFace, kPixels, true);
  const auto wide = host::text::renderLine(L"MMMMMMMM", kFace, kPixels, true);
  ASSERT_GT(narrow.width, 0);
  EXPECT_EQ(narrow.width, wide.width);
  // Twice the characters, twice the advance.
  EXPECT_EQ(host::text::renderLine(L"iiiiiiiiiiiiiiii", kFace, kPixels, true).width, 2 * narrow.width);
}

TEST(Text, LargerSizesGiveLargerLines) {
  const auto small = host::text::renderLine(L"Abc", kFace, kPixels, false);
  const auto large = host::text::renderLine(L"Abc", kFace, 3 * kPixels, false);
  EXPECT_GT(large.width, 2 * small.width);
  EXPECT_GT(large.height, 2 * small.height);
}

TEST(Text, EmptyTextHasTheFaceHeightAndNoPixels) {
  const auto line = host::text::renderLine(L"", kFace, kPixels, true);
  EXPECT_EQ(line.width, 0);
  EXPECT_GT(line.height, 0);
  EXPECT_TRUE(line.grey.empty());
}

TEST(Text, NoSizeGivesAnEmptyLine) {
  const auto line = host::text::renderLine(L"text", kFace, 0, true);
  EXPECT_EQ(line.width, 0);
  EXPECT_EQ(line.height, 0);
  EXPECT_TRUE(line.grey.empty());
}

// Characters no face has, control characters, lone surrogates and values past
// Unicode all take a box's room instead of failing.
TEST(Text, UnusualCharactersStillTakeRoom) {
  const std::wstring odd = {wchar_t(0x0A), wchar_t(0xD800), wchar_t(0x10FFFF), wchar_t(0x7FFFFFFF), L'x'};
  const auto line = host::text::renderLine(odd, kFace, kPixels, false);
  EXPECT_GT(line.width, host::text::renderLine(L"x", kFace, kPixels, false).width);
  EXPECT_EQ(line.grey.size(), size_t(line.width) * size_t(line.height));
}

TEST(Text, VeryLongLinesAreCutAtTheMaximumWidth) {
  const auto line = host::text::renderLine(std::wstring(4000, L'W'), kFace, kPixels, false);
  EXPECT_EQ(line.width, host::text::kMaxLineWidth);
  EXPECT_EQ(line.grey.size(), size_t(line.width) * size_t(line.height));
}

} // namespace
