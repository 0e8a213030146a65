// Bitmap fonts: files made by the asset writer load back as written, glyph
// lookup follows the ranges' last characters, and every malformed file is
// refused with the font's error text.
#include "engine/platform/Font.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/FileSystem.h"
#include "host/Utf.h"
#include "support/AssetWriter.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"
#include "support/ThrownText.h"

namespace {

using Engine::cFont;
using test::FontGlyph;
using test::FontRange;

// The default path matters to the malformed-file test, whose expected error text quotes it.
std::unique_ptr<cFont> fromBytes(const std::string& bytes, const std::string& path = "fonts/main.fnt") {
  return std::make_unique<cFont>(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

using test::thrownText;

// Glyph i has left = i, so a lookup shows which record it found.
std::vector<FontGlyph> numberedGlyphs(size_t count) {
  std::vector<FontGlyph> glyphs(count);
  // The fractions are exact in binary, so the round-trip test can compare floats with plain
  // equality: glyph 7 has left 7.0 and right 7.5.
  for (size_t i = 0; i < count; ++i) glyphs[i] = {float(i), 0.75f, float(i) + 0.5f, 0.25f, 0.125f};
  return glyphs;
}

// A-Z at 0..25 and a-z at 26..51.
std::string lettersFont() { return test::fontFile({{65, 90, 0}, {97, 122, 26}}, numberedGlyphs(52)); }

TEST(Font, RoundTripKeepsRangesAndGlyphRecords) {
  // Bytes after the last glyph record must be accepted; only missing bytes make a file malformed.
  auto font = fromBytes(lettersFont() + "ignored tail");
  EXPECT_EQ(font->getType(), Engine::eResourceFont);
  const auto& ranges = font->getRanges();
  ASSERT_EQ(ranges.size(), 2u);
  // Ranges are keyed by their last character, so 122 ('z') finds the range that starts at 97.
  EXPECT_EQ(ranges.at(122).first, 97);
  EXPECT_EQ(ranges.at(122).base, 26);
  ASSERT_EQ(font->getGlyphs().size(), 52u);
  const cFont::Glyph& g = font->getGlyphs()[7];
  EXPECT_EQ(g.left, 7.0f);
  EXPECT_EQ(g.top, 0.75f);
  EXPECT_EQ(g.right, 7.5f);
  EXPECT_EQ(g.bottom, 0.25f);
  EXPECT_EQ(g.advance, 0.125f);
}

// The expected glyph is base + (character - first): 'z' gives 26 + (122 - 97) = 51. For '[' (91)
// the next last character is 122, but that range starts at 97, so there is no glyph.
TEST(Font, LookupUsesTheRangeWithTheNextLastCharacter) {
  auto font = fromBytes(lettersFont());
  struct Case {
    const char* name;
    uint16_t ch;
    int glyph;  // -1: none
  } cases[] = {
      {"first of the first range", 'A', 0},
      {"last of the first range", 'Z', 25},
      {"first of the second range", 'a', 26},
      {"last of the second range", 'z', 51},
      {"between ranges", '[', -1},
      {"below every range", ' ', -1},
      {"above every range", '{', -1},
      {"far above", 0xFFFF, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cFont::Glyph out;
    // No glyph has a negative left, so -9 surviving the call shows that a failed lookup wrote
    // nothing there.
    out.left = -9.0f;
    EXPECT_EQ(font->hasGlyph(c.ch), c.glyph >= 0);
    EXPECT_EQ(font->getGlyph(c.ch, out), c.glyph >= 0);
    EXPECT_EQ(out.left, c.glyph >= 0 ? float(c.glyph) : -9.0f);  // untouched without a glyph
  }
}

TEST(Font, LaterRangeWithTheSameLastCharacterReplacesTheEarlier) {
  // Both ranges end at 90, so they share one key. The second needs glyphs 30 to 40, hence 41
  // records; under the first range 'P' would have given 15 instead of 30.
  auto font = fromBytes(test::fontFile({{65, 90, 0}, {80, 90, 30}}, numberedGlyphs(41)));
  cFont::Glyph out;
  EXPECT_FALSE(font->hasGlyph('A'));  // the later range starts at P
  ASSERT_TRUE(font->getGlyph('P', out));
  EXPECT_EQ(out.left, 30.0f);
}

TEST(Font, RangeStartingAboveItsEndCoversNothing) {
  // Its base would lie far outside the table, but no character ever reaches it.
  auto font = fromBytes(test::fontFile({{90, 65, 5000}, {97, 97, 0}}, numberedGlyphs(1)));
  // The loop runs past both bounds, 65 and 90, so neither end of the reversed range may match, nor
  // anything between them.
  for (uint16_t ch = 60; ch <= 95; ++ch) EXPECT_FALSE(font->hasGlyph(ch)) << ch;
  EXPECT_TRUE(font->hasGlyph('a'));
}

using test::withU32At;

TEST(Font, MalformedFilesAreRefusedAsNotFonts) {
  // Two ranges fill 12 bytes, 6 each, so the cut at 15 falls one byte into the second. With a
  // count of 0xFFFFFFFF, 8 + count * 6 would wrap to 2 in 32 bits, so a size check done that way
  // would let the file through.
  const std::string good = lettersFont();  // R at 4, ranges 8..20, G at 20, glyphs from 24
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"cut inside the tag", "tno"},
      {"wrong tag", "font" + good.substr(4)},
      {"cut at the range count", good.substr(0, 6)},
      {"cut inside the ranges", good.substr(0, 15)},
      {"range count beyond the file", withU32At(good, 4, 0xFFFFFFFFu)},
      {"cut at the glyph count", good.substr(0, 22)},
      {"cut inside the glyphs", good.substr(0, good.size() - 1)},
      {"glyph count beyond the file", withU32At(good, 20, 0xFFFFFFFFu)},
      {"no glyphs", test::fontFile({}, {})},
      {"range ending one past the table", test::fontFile({{65, 90, 1}}, numberedGlyphs(26))},
      {"base past the table", test::fontFile({{65, 65, 3}}, numberedGlyphs(3))},
      {"bad range later replaced", test::fontFile({{65, 90, 40}, {65, 90, 0}}, numberedGlyphs(26))},
  };
  // The range rows turn on the last glyph index: 65 to 90 with base 1 ends at 26, while 26 glyphs
  // stop at 25. A bad range is refused even when a later one with the same last character would
  // replace it, so checking only the surviving ranges is not enough.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(thrownText([&] { fromBytes(c.bytes); }), "Specified resourse (fonts/main.fnt) is not font.");
  }
  // The control case: the same letters with base 0 end exactly at glyph 25 and must load.
  EXPECT_EQ(thrownText([&] { fromBytes(test::fontFile({{65, 90, 0}}, numberedGlyphs(26))); }), "(no exception)");
}

TEST(Font, LoadsThroughTheFileSystem) {
  test::ScopedDataHome home;
  test::TempDir dir;
  test::writeConstants(dir.file("Data"));
  dir.write("Data/fonts/main.fnt", lettersFont());
  // Four bytes end the file right where the range count should begin.
  dir.write("Data/fonts/cut.fnt", "tnof");
  // The fonts below are given only a path, so the file system has to exist before the first of
  // them is constructed.
  Engine::cFileSystem files(host::utf8ToWide(dir.file("Data")), "pack");
  cFont font("fonts/main.fnt");
  EXPECT_TRUE(font.hasGlyph('q'));
  EXPECT_EQ(thrownText([] { cFont("fonts/cut.fnt"); }), "Specified resourse (fonts/cut.fnt) is not font.");
  // A missing file keeps its own message and is not reported as a bad font.
  EXPECT_EQ(thrownText([] { cFont("fonts/none.fnt"); }), "File \"fonts/none.fnt\" not found.");
}

} // namespace
