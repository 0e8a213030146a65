// The one-line text: glyph layout in multi-sprite mode (alignment, spacing,
// Multiplier, Intersymbol, skipped characters), colours and alpha wherever the
// sprites are rebuilt, translation, right-to-left order, measuring, TrueType
// texts, and texts made in code that draw through glyph quad children (also
// after taking the look of a loaded prototype by assignment).
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Logic.h"
#include "engine/ui/Caret.h"
#include "engine/platform/SystemFont.h"
#include "support/FakeFrameSource.h"
#include "support/TextRig.h"

namespace {

using Engine::cSprite;
using Engine::cText;
using Engine::cVector2;
using test::TextRig;
using test::TextRigOptions;

// The expected coordinates in the tests below start from this position, (100, 50), and from the
// test font. The given attributes are added to the same tag.
std::string textXml(const std::string& attributes) {
  return "<Text Visible=\"1\" position=\"100,50\" " + TextRig::fontAttributes() + " " + attributes + "/>";
}

// The text lives on the heap, so its address stays the same when the pointer is returned. Tests
// rely on that address when they look the text up in the draw set.
std::unique_ptr<cText> loadText(const std::string& attributes) {
  auto text = std::make_unique<cText>();
  text->loadXML(test::layout(textXml(attributes)));
  return text;
}

// Corners 0 and 1 are the left and right ends of the top edge, so their mean is the glyph's
// horizontal centre.
float centreX(const cSprite& s) { return (s.corner[0].x + s.corner[1].x) / 2.0f; }
std::vector<float> centres(const std::vector<cSprite>& records) {
  std::vector<float> xs;
  for (const cSprite& s : records) xs.push_back(centreX(s));
  return xs;
}

// The draw set is keyed by the object's address, so this tells whether the text itself is drawn,
// not whether its glyph children are.
bool inDrawSet(cText* text) { return Engine::getDrawSet().count(text) != 0; }

// Fixture for tests with the default rig: a bitmap font, left-to-right order and no special
// strings. Tests that need other options build their own rig and empty the delete queue
// themselves.
class Text : public ::testing::Test {
protected:
  // Glyph quads dropped by a text wait in a queue. It is emptied here, after the test's own texts
  // are gone but while the rig still exists.
  void TearDown() override { Engine::cView::processDeferredDeletes(); }
  TextRig rig;
};

// Glyph centres and text width for the test font ('a', 'b' advance 16; 16 x 32).
TEST_F(Text, LaysGlyphsOutByAlignmentSpacingAndScale) {
  // The centres hold one entry for each glyph laid out, so spaces, line breaks and characters
  // without a glyph add none.
  struct Case {
    const char* name;
    std::string attributes;
    std::vector<float> centres;
    float width;
  };
  // "ab" is 2 x 16 = 32 wide. Centred on 100 it starts at 84, which puts the glyph centres at 92
  // and 108; ending at 100 it starts at 68, which gives 76 and 92. With Intersymbol 2 each advance
  // is 32 and the glyph is centred within it: 100 + 16 = 116, then 148.
  const Case cases[] = {
      {"centred on the position", "String=\"ab\"", {92, 108}, 32},
      {"starting at the position", "String=\"ab\" Align=\"1\"", {108, 124}, 32},
      {"ending at the position", "String=\"ab\" Align=\"2\"", {76, 92}, 32},
      {"another align value starts at the position", "String=\"ab\" Align=\"7\"", {108, 124}, 32},
      // A space is SpaceWidth before Multiplier on the pen, scaled on the width:
      // 'b' lands 20 points further right than it would without the space.
      {"space and Multiplier", "String=\"a b\" Align=\"1\" SpaceWidth=\"10\" Multiplier=\"2\"", {116, 168}, 84},
      {"Intersymbol spreads the advances", "String=\"ab\" Align=\"1\" Intersymbol=\"2\"", {116, 148}, 64},
      {"characters without glyphs take no room", "String=\"axb\" Align=\"1\"", {108, 124}, 32},
      {"a line break is skipped", "String=\"a/nb\" Align=\"1\"", {108, 124}, 32},
      {"only characters without glyphs", "String=\"xyz\"", {}, 0},
      {"empty string", "String=\"\"", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto text = loadText(c.attributes);
    EXPECT_TRUE(text->isMultiSprites());
    // The vectors are compared exactly, without a tolerance. That works because the expected
    // centres are whole numbers, which a float holds exactly.
    EXPECT_EQ(centres(text->getMultiSprites()), c.centres);
    EXPECT_FLOAT_EQ(text->getTextWidth(), c.width);
  }
}

TEST_F(Text, GlyphQuadTakesItsBoxAndTextureRectangleFromTheFont) {
  auto text = loadText("String=\"c\" Align=\"1\" Multiplier=\"2\"");
  const std::vector<cSprite>& records = text->getMultiSprites();
  ASSERT_EQ(records.size(), 1u);
  const cSprite& s = records[0];
  // 'c' is 16 x 24 at Multiplier 2: 32 x 48, centred at (100 + 2 x 8, 50).
  const float expected[4][2] = {{100, 26}, {132, 26}, {100, 74}, {132, 74}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(s.corner[i].x, expected[i][0]);
    EXPECT_FLOAT_EQ(s.corner[i].y, expected[i][1]);
  }
  // Texture rows count downward from the top: the glyph's top edge (1.0 up) is v 0.
  EXPECT_FLOAT_EQ(s.uStart, 144.0f / 256.0f);
  // The glyph is 16 texels wide in a texture of 256, so it runs from column 144 to 160. Multiplier
  // scales the quad but leaves the texture rectangle alone.
  EXPECT_FLOAT_EQ(s.uEnd, 160.0f / 256.0f);
  EXPECT_FLOAT_EQ(s.vStart, 0.0f);
  EXPECT_FLOAT_EQ(s.vEnd, 24.0f / 128.0f);
  // The height is scaled as well: 24 x 2 = 48.
  EXPECT_FLOAT_EQ(text->getTextHeight(), 48.0f);
  // The render walk draws every glyph with the font's texture.
  EXPECT_EQ(text->getFrame(), rig.frames().findFrame(TextRig::kTexture));
  // In multi-sprite mode the text itself is in the draw set, unlike a text that draws through
  // glyph children.
  EXPECT_TRUE(inDrawSet(text.get()));
}

TEST_F(Text, HeightFollowsTheGlyphsOfTheCurrentString) {
  auto text = loadText("String=\"a\"");
  EXPECT_FLOAT_EQ(text->getTextHeight(), 32.0f);
  // 'a' is 32 high and 'c' is 24, so the height has to shrink with the new string and not keep the
  // largest value seen so far.
  text->setText(L"c");
  EXPECT_FLOAT_EQ(text->getTextHeight(), 24.0f);
}

// Whichever path rebuilds the sprites, the glyphs carry the colour's alpha times
// the screen's fade alpha.
TEST_F(Text, GlyphsCarryTheColourAlphaWhereverTheyAreRebuilt) {
  // The rebuild step is a plain function pointer, which lambdas without captures convert to, so
  // each case can name a different path.
  struct Case {
    const char* name;
    void (*rebuild)(cText&);
  };
  const Case cases[] = {
      {"update", [](cText& t) { t.update(); }},
      {"render walk", [](cText& t) { t.getMultiSprites(); }},
      {"disable", [](cText& t) { t.disable(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto text = loadText("String=\"ab\" Enable=\"1\" Color=\"336699\"");
    // Alpha and string both change before the rebuild, so the path under test has to pick up the
    // two together. Half alpha packs to 0x80, since 0.5 x 255 = 127.5 rounds up to 128, and the
    // colour 336699 stays as loaded.
    text->setAlpha(0.5f);
    text->setText(L"ba");
    c.rebuild(*text);
    const std::vector<cSprite>& records = text->getMultiSprites();
    ASSERT_EQ(records.size(), 2u);
    for (const cSprite& s : records)
      for (const auto& corner : s.corner) EXPECT_EQ(corner.color, 0x80336699u);
    // The records are those of the new string: 'b' first.
    EXPECT_FLOAT_EQ(records[0].uStart, 128.0f / 256.0f);
  }
}

TEST_F(Text, ColourChangesCountOnlyWhenThePackedColourChanges) {
  auto text = loadText("String=\"ab\" Color=\"FF0000\"");
  // Fetching the sprites lays the text out and clears the dirty flag. Without this the checks
  // below could not tell a new change from the one left by loading.
  text->getMultiSprites();
  ASSERT_FALSE(text->isDirty());
  text->setColor(Engine::cColor(1.0f, 0.0001f, 0.0f, 1.0f));  // packs the same
  // A green of 0.0001 x 255 is about 0.03 and packs to 0, so the packed colour is still opaque red
  // and no rebuild is due.
  EXPECT_FALSE(text->isDirty());
  text->setColor(Engine::cColor(0.0f, 1.0f, 0.0f, 1.0f));
  EXPECT_TRUE(text->isDirty());
  // Asking for the sprites is enough to rebuild them in the new colour.
  EXPECT_EQ(text->getMultiSprites()[0].corner[0].color, 0xFF00FF00u);
}

TEST_F(Text, SameStringAgainChangesNothing) {
  auto text = loadText("String=\"ab\" Enable=\"1\"");  // enabled: laid out by its update
  text->getMultiSprites();
  text->setText(L"ab");
  EXPECT_FALSE(text->isDirty());
  text->setText(L"ba");
  EXPECT_TRUE(text->isDirty());
}

TEST_F(Text, LoaderReadsTheTextKeys) {
  // Both spellings of the colour key are given with different values, so the colour checks below
  // show which one is used. 80102030 is alpha 0x80 = 128 and red 0x10 = 16.
  auto text = loadText(
      "String=\"a/nb\" SpaceWidth=\"7\" Multiplier=\"1.5\" Localized=\"0\" Intersymbol=\"1.25\" Align=\"2\" "
      "Color=\"80102030\" color=\"FFFFFF\"");
  // The two characters "/n" in the attribute are stored as a single line break.
  EXPECT_EQ(text->getText(), L"a\nb");
  EXPECT_EQ(text->getFontName(), TextRig::kFont);
  EXPECT_EQ(text->getTexture(), TextRig::kTexture);
  EXPECT_FLOAT_EQ(text->getSpaceWidth(), 7.0f);
  EXPECT_FLOAT_EQ(text->getMultiplier(), 1.5f);
  EXPECT_FALSE(text->isLocalized());
  EXPECT_FLOAT_EQ(text->getIntersymbol(), 1.25f);
  EXPECT_EQ(text->getAlign(), 2u);
  EXPECT_NEAR(text->getColor().a, 128.0f / 255.0f, 1e-6);  // "Color" wins over "color"
  EXPECT_NEAR(text->getColor().r, 16.0f / 255.0f, 1e-6);
  ASSERT_TRUE(text->getFont());
  EXPECT_TRUE(text->hasGlyph(L'a'));
  EXPECT_FALSE(text->hasGlyph(L'x'));
  EXPECT_FALSE(text->hasGlyph(static_cast<wchar_t>(0x1F600)));  // beyond the font's code units
}

TEST_F(Text, MissingFontFileIsReportedByName) {
  auto text = std::make_unique<cText>();
  try {
    text->loadXML(test::layout("<Text Font=\"fonts/none.fnt\" Texture=\"fonts/test.png\" String=\"a\"/>"));
    FAIL() << "no exception";
  } catch (const std::string& error) {
    EXPECT_NE(error.find("fonts/none.fnt"), std::string::npos) << error;
  }
}

TEST_F(Text, MissingTextureFileIsReportedByName) {
  // The file has to be marked as missing before the load, because the load is what asks for it.
  rig.frames().addMissingFile("fonts/none.png");
  auto text = std::make_unique<cText>();
  try {
    text->loadXML(test::layout("<Text Font=\"" + std::string(TextRig::kFont) +
                               "\" Texture=\"fonts/none.png\" String=\"a\"/>"));
    FAIL() << "no exception";
  } catch (const std::string& error) {
    EXPECT_NE(error.find("fonts/none.png"), std::string::npos) << error;
  }
  // The same for a texture set in code.
  auto loaded = loadText("String=\"a\"");
  try {
    loaded->setTexture("fonts/none.png");
    FAIL() << "no exception";
  } catch (const std::string& error) {
    EXPECT_NE(error.find("fonts/none.png"), std::string::npos) << error;
  }
}

TEST_F(Text, WithoutTextureOrFontNothingIsLaidOut) {
  auto text = std::make_unique<cText>();
  // The node names a font but no texture. The load does not throw; the text simply has no sprites
  // and a width of 0.
  text->loadXML(test::layout("<Text Visible=\"1\" Font=\"fonts/test.fnt\" String=\"ab\"/>"));
  EXPECT_TRUE(text->getMultiSprites().empty());
  EXPECT_FLOAT_EQ(text->getTextWidth(), 0.0f);
}

TEST_F(Text, MeasuresWithoutIntersymbolOrReordering) {
  // The text's own string is empty, so its width is 0 before measuring and the last check can show
  // that measuring left it alone.
  auto text = loadText("String=\"\" Multiplier=\"2\" Intersymbol=\"3\" SpaceWidth=\"10\"");
  const std::wstring s = L"a b\nc";
  const cVector2 size = text->measureText(s.data(), s.size());
  // 'a', 'b' and 'c' give 32 each and the space gives 20, 116 together. The line break adds
  // nothing, and Intersymbol 3 would have made the sum larger.
  EXPECT_FLOAT_EQ(size.x, 2 * 16 + 2 * 10 + 2 * 16 + 2 * 16);
  // The height is that of the tallest glyph, 32 x 2 = 64. The line break does not start a second
  // row, and the lower 'c' (48) does not count.
  EXPECT_FLOAT_EQ(size.y, 64.0f);
  EXPECT_FLOAT_EQ(text->measureText(L"x", 1).x, 0.0f);
  // The text's own layout is untouched.
  EXPECT_FLOAT_EQ(text->getTextWidth(), 0.0f);
}

// A text made in code draws through glyph quad children. The level scene gives
// such a text the look of a loaded prototype by assignment and shows it at
// once: the text then holds the prototype's string but no children yet, and
// must make its own before placing them.
TEST_F(Text, AssignedFromALoadedPrototypeMakesItsOwnGlyphQuadsBeforeLayingOut) {
  auto prototype = loadText("String=\"ab\" Align=\"1\" Color=\"FF0000\" deep=\"3\"");
  // A loaded text keeps its glyphs as sprite records, so it has no glyph children that the
  // assignment could hand over.
  ASSERT_TRUE(prototype->getGlyphChildren().empty());

  cText text;
  // Blue at half alpha differs from the prototype's opaque red in both parts, so the quad colour
  // 0xFF0000FF checked below can only come from the prototype's alpha joined to this text's own
  // blue.
  text.setColor(Engine::cColor(0.0f, 0.0f, 1.0f, 0.5f));
  text = *prototype;  // takes the alpha, keeps its own red, green and blue
  // Assignment copies the look but not the drawing mode: this text goes on using glyph children.
  EXPECT_FALSE(text.isMultiSprites());
  EXPECT_EQ(text.getText(), L"ab");
  // Showing the text is what makes the quads. The prototype's string has already been taken over,
  // so no setText() call is there to make them.
  text.show();

  const std::vector<Engine::cCaret*>& glyphs = text.getGlyphChildren();
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_FALSE(inDrawSet(&text));  // the children draw
  // With Align 1 the pen starts at 100 and each glyph is 16 wide, so the centres are 108 and 124.
  // The texture columns are 112 for 'a' and 128 for 'b'.
  const float xs[2] = {108, 124};
  const float us[2] = {112.0f / 256.0f, 128.0f / 256.0f};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    Engine::cCaret* glyph = glyphs[i];
    EXPECT_EQ(glyph->getParent(), &text);
    EXPECT_TRUE(glyph->isVisible());
    EXPECT_EQ(Engine::getDrawSet().count(glyph), 1u);
    EXPECT_EQ(glyph->getPosition(), cVector2(xs[i], 50.0f));
    EXPECT_EQ(glyph->getSize(), cVector2(16, 32));
    // Each glyph lies 0.01 above the one before it, starting at the depth 3 taken from the
    // prototype: 3.00, then 3.01.
    EXPECT_FLOAT_EQ(glyph->getDeep(), 3.0f + 0.01f * i);
    EXPECT_FLOAT_EQ(glyph->getTextureRect().left, us[i]);
    EXPECT_FLOAT_EQ(glyph->getTextureRect().top, 0.0f);
    // The glyph is 32 texels high in a texture of 128: 32 / 128 = 0.25.
    EXPECT_FLOAT_EQ(glyph->getTextureRect().bottom, 0.25f);
    EXPECT_EQ(glyph->getQuadColor(), 0xFF0000FFu);
    EXPECT_EQ(glyph->getFrame(), rig.frames().findFrame(TextRig::kTexture));
  }
  EXPECT_FLOAT_EQ(text.getTextWidth(), 32.0f);
}

TEST_F(Text, AssignmentNeverSharesGlyphQuads) {
  auto prototype = loadText("String=\"\"");
  cText first;
  first = *prototype;
  // The text is shown while its string is still empty, so the quads are made by the setText() that
  // follows.
  first.show();
  first.setText(L"abc");
  // The list is copied so that the checks at the end compare against the quads as they were before
  // the assignment.
  const std::vector<Engine::cCaret*> firstGlyphs = first.getGlyphChildren();
  ASSERT_EQ(firstGlyphs.size(), 3u);

  cText second;
  second = *prototype;
  second.show();
  second.setText(L"a");
  // A copy is needed here too: the assignment empties the text's own list, and the old pointer is
  // looked up afterwards.
  const std::vector<Engine::cCaret*> oldGlyphs = second.getGlyphChildren();
  ASSERT_EQ(oldGlyphs.size(), 1u);

  second = first;  // its own quad goes; the first text's stay the first's
  // The old quad is only queued, not deleted at once, so its address can still be looked up here.
  EXPECT_EQ(Engine::cView::getDeleteQueue().count(oldGlyphs[0]), 1u);
  EXPECT_TRUE(second.getGlyphChildren().empty());
  second.show();
  // The string "abc" came over with the assignment, so showing the text makes three quads of its
  // own.
  ASSERT_EQ(second.getGlyphChildren().size(), 3u);
  for (Engine::cCaret* glyph : second.getGlyphChildren()) {
    EXPECT_EQ(glyph->getParent(), &second);
    EXPECT_EQ(std::count(firstGlyphs.begin(), firstGlyphs.end(), glyph), 0);
  }
  // The source of the assignment must keep the same quads in the same order, still as their parent
  // and with none of them queued for deletion.
  EXPECT_EQ(first.getGlyphChildren(), firstGlyphs);
  for (Engine::cCaret* glyph : firstGlyphs) {
    EXPECT_EQ(glyph->getParent(), &first);
    EXPECT_EQ(Engine::cView::getDeleteQueue().count(glyph), 0u);
  }
}

TEST_F(Text, ShorterStringQueuesTheFirstGlyphQuadsAndKeepsTheRest) {
  auto prototype = loadText("String=\"\"");
  cText text;
  text = *prototype;
  text.show();
  text.setText(L"ab a b");  // spaces take no quad
  // The pointers are copied before the string gets shorter. The dropped quads stay in the delete
  // queue until TearDown, so they can still be read below.
  const std::vector<Engine::cCaret*> before = text.getGlyphChildren();
  ASSERT_EQ(before.size(), 4u);
  text.setText(L"ab");
  // Four quads exist and two are needed, so the first 4 - 2 = 2 are dropped and the last two stay
  // in order. The kept quads are those made for the second "a" and "b".
  EXPECT_EQ(text.getGlyphChildren(), std::vector<Engine::cCaret*>(before.begin() + 2, before.end()));
  EXPECT_EQ(Engine::cView::getDeleteQueue().count(before[0]), 1u);
  EXPECT_EQ(Engine::cView::getDeleteQueue().count(before[1]), 1u);
  // A dropped quad is hidden at once and does not wait for its deletion.
  EXPECT_FALSE(before[0]->getVisibleFlag());

  // The alpha set on the text has to reach the quads that were kept.
  text.setAlpha(0.5f);
  for (Engine::cCaret* glyph : text.getGlyphChildren()) EXPECT_FLOAT_EQ(glyph->getAlpha(), 0.5f);
}

// The reordering is a static function on plain strings, so no rig is needed.
TEST(TextOrder, RightToLeftReversesAllButRunsOfAsciiLettersAndDigits) {
  struct Case {
    const char* name;
    std::wstring text;
    std::wstring shown;
  };
  // In "ab,c1" the runs "ab" and "c1" change places but read forwards inside, and the comma moves
  // as a piece of its own. Hebrew letters are not ASCII, so each one is its own piece.
  const Case cases[] = {
      {"letters, space, digits", L"abc 123", L"123 abc"},
      {"empty", L"", L""},
      {"punctuation between runs", L"ab,c1", L"c1,ab"},
      {"hebrew letters reversed one by one", L"\u05D0\u05D1\u05D2 42", L"42 \u05D2\u05D1\u05D0"},
      {"a single run", L"Level12", L"Level12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cText::reorderRightToLeft(c.text), c.shown);
  }
}

TEST(TextRightToLeft, DrawsInDisplayOrderAndKeepsTheStoredString) {
  TextRigOptions options;
  // The direction belongs to the rig, so it has to be chosen before a text is loaded.
  options.rightToLeft = true;
  TextRig rig(options);
  struct Case {
    const char* name;
    std::string attributes;
    float firstU;  // the first glyph drawn
  };
  const Case cases[] = {
      {"reordered", "", 0.0f / 256.0f},                         // '1'
      {"IgnoreRightToLeft", "IgnoreRightToLeft=\"1\"", 112.0f / 256.0f},  // 'a'
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto text = loadText("String=\"abc 123\" Align=\"1\" " + c.attributes);
    // Reordering affects drawing only: getText() still returns the string as it was given.
    EXPECT_EQ(text->getText(), L"abc 123");
    const std::vector<cSprite>& records = text->getMultiSprites();
    // Seven characters give six records, because the space has no glyph.
    ASSERT_EQ(records.size(), 6u);
    EXPECT_FLOAT_EQ(records[0].uStart, c.firstU);
  }
  // There is no fixture here, so the queue is emptied by hand while the rig is still alive.
  Engine::cView::processDeferredDeletes();
}

TEST(TextTranslation, LocalizedStringsAreTranslatedOnceWhenSet) {
  TextRigOptions options;
  // The entries form a chain, "Hello" to "ab" and "ab" to "cc", so a string translated twice would
  // show up as "cc".
  options.strings = test::stringEntry(L"Hello", L"ab") + test::stringEntry(L"ab", L"cc");
  TextRig rig(options);
  struct Case {
    const char* name;
    std::string attributes;
    std::wstring stored;
  };
  const Case cases[] = {
      {"translated", "String=\"Hello\"", L"ab"},  // not translated again into "cc"
      {"not localized", "String=\"Hello\" Localized=\"0\"", L"Hello"},
      {"unknown to the table", "String=\"Goodbye\"", L"Goodbye"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto text = loadText(c.attributes);
    EXPECT_EQ(text->getText(), c.stored);
  }
  auto text = loadText("String=\"\"");
  // A string set in code goes through the table as one from the layout does, and the two glyphs
  // counted below are those of the translation.
  text->setText(L"Hello");
  EXPECT_EQ(text->getText(), L"ab");
  EXPECT_EQ(text->getMultiSprites().size(), 2u);
  // A clone takes the translated string as it stands.
  cText copy(*text);
  // If the copy translated its string again, it would hold "cc".
  EXPECT_EQ(copy.getText(), L"ab");
  Engine::cView::processDeferredDeletes();
}

TEST(TextTrueType, RendersTheStringIntoOneQuadOfItsOwnSize) {
  TextRigOptions options;
  options.trueType = true;
  TextRig rig(options);
  struct Case {
    // The rendered width depends on the font, so the expected left edge is written as left +
    // leftPerWidth x w: half the width back when centred, the full width back when ending at the
    // position.
    const char* name;
    unsigned align;
    float left;  // of the quad, with the rendered width w
    float leftPerWidth;
  };
  const Case cases[] = {
      {"centred", 0, 100, -0.5f},
      {"starting at the position", 1, 100, 0.0f},
      {"ending at the position", 2, 100, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto text = loadText("String=\"Level 12\" Align=\"" + std::to_string(c.align) + "\"");
    ASSERT_TRUE(text->isTrueType());
    auto font = boost::dynamic_pointer_cast<Engine::cSystemFont>(text->getFrame());
    ASSERT_TRUE(font);
    // A width above 1 shows that the string was really rendered into the image.
    ASSERT_GT(font->getWidth(), 1u);
    EXPECT_EQ(font->getText(), L"Level 12");
    const float w = static_cast<float>(font->getWidth());
    const float h = static_cast<float>(font->getHeight());
    EXPECT_FLOAT_EQ(text->getTextWidth(), w);
    EXPECT_FLOAT_EQ(text->getTextHeight(), h);
    EXPECT_EQ(text->getSize(), cVector2(w, h));
    const cSprite* s = text->getSprite();
    // The quad's corner is cut to a whole pixel. A width of 33, centred on 100, would start at
    // 83.5 and is placed at 83.
    EXPECT_FLOAT_EQ(s->corner[0].x, std::trunc(c.left + c.leftPerWidth * w));
    EXPECT_FLOAT_EQ(s->corner[0].y, std::trunc(50.0f - h / 2.0f));
    // The quad is exactly as large as the image, so the rendered text is not scaled.
    EXPECT_FLOAT_EQ(s->corner[3].x - s->corner[0].x, w);
    EXPECT_FLOAT_EQ(s->corner[3].y - s->corner[0].y, h);
    EXPECT_FLOAT_EQ(s->uStart, 0.0f);
    EXPECT_FLOAT_EQ(s->vEnd, 1.0f);
    EXPECT_TRUE(inDrawSet(text.get()));
    // Any character can be shown, and measuring renders the string.
    EXPECT_TRUE(text->hasGlyph(L'x'));
    const std::wstring s2 = L"Level 12";
    EXPECT_EQ(text->measureText(s2.data(), s2.size()), cVector2(w, h));
  }
  Engine::cView::processDeferredDeletes();
}

TEST(TextTrueType, LayoutGlyphsRendersTheNewString) {
  TextRigOptions options;
  options.trueType = true;
  TextRig rig(options);
  auto text = loadText("String=\"W\"");
  // The size is kept from the single letter, so the longer string can be compared with it after
  // the new layout.
  const cVector2 narrow = text->getSize();
  text->setText(L"WWWW");
  // The layout is asked for directly: it has to render the pending string and take the text's size
  // from the new image.
  text->layoutGlyphs();
  auto font = boost::dynamic_pointer_cast<Engine::cSystemFont>(text->getFrame());
  ASSERT_TRUE(font);
  EXPECT_EQ(font->getText(), L"WWWW");
  EXPECT_GT(text->getSize().x, narrow.x);
  EXPECT_EQ(text->getSize(), cVector2(float(font->getWidth()), float(font->getHeight())));
  Engine::cView::processDeferredDeletes();
}

TEST(TextTrueType, NewStringRendersAgainAndAssignedTextsKeepTheirOwnImage) {
  TextRigOptions options;
  options.trueType = true;
  TextRig rig(options);
  auto prototype = loadText("String=\"W\"");
  const float narrow = prototype->getTextWidth();
  prototype->setText(L"WWWW");
  // Nothing updates the text in between, so the width read here already has to be that of the new
  // string.
  EXPECT_GT(prototype->getTextWidth(), narrow);

  // Two texts never render into one image: the other would show this string.
  cText other;
  other = *prototype;
  other.show();
  other.setText(L"W");
  EXPECT_NE(other.getFrame(), prototype->getFrame());
  // The other text has just rendered "W"; the prototype's image must still hold its own string.
  EXPECT_EQ(boost::dynamic_pointer_cast<Engine::cSystemFont>(prototype->getFrame())->getText(), L"WWWW");
  // The same string rendered for another text comes out as wide as the prototype's first one.
  EXPECT_FLOAT_EQ(other.getTextWidth(), narrow);
  Engine::cView::processDeferredDeletes();
}

}  // namespace
