// The multi-line text: paragraphs, word wrap and fill-from-the-back wrapping
// (also with characters wider than the box, which must still end), growing
// toward maxSize and shrinking toward the minimums, vertical alignment,
// deferred and repeated text changes, alpha, and staying out of the draw set.
#include "engine/ui/MultiText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Logic.h"
#include "engine/ui/Text.h"
#include "support/FakeFrameSource.h"
#include "support/TextRig.h"

namespace {

using Engine::cMultiText;
using Engine::cText;
using test::TextRig;

// Test font: 'a', 'b' advance 16, 'W' 64; a space is 10 points.
class MultiText : public ::testing::Test {
protected:
  // The text goes before the queue is emptied, so lines it leaves waiting are deleted here, while
  // rig_ still exists.
  void TearDown() override {
    text_.reset();
    Engine::cView::processDeferredDeletes();
  }

  // A box of 100 x 100 unless attributes give a "size".
  cMultiText& load(const std::string& attributes, const std::string& inner = "") {
    text_ = std::make_unique<cMultiText>();
    // An XML element may not carry the same attribute twice, so the default size is added only
    // when the caller gives none. The search is case-sensitive: "maxSize=" does not match "size=",
    // and such a box still starts at 100 x 100.
    const std::string size = attributes.find("size=") == std::string::npos ? "size=\"100,100\" " : "";
    const std::string xml = "<MultiText Visible=\"1\" Enable=\"1\" position=\"400,300\" " + size +
                            TextRig::fontAttributes() + " Align=\"1\" " + attributes + ">" + inner +
                            "</MultiText>";
    // Each call to load() replaces the text of the call before, so references and line pointers
    // taken from an earlier one are no longer valid.
    text_->loadXML(test::layout(xml));
    return *text_;
  }

  std::vector<std::wstring> lineTexts() const {
    std::vector<std::wstring> texts;
    for (cText* line : text_->getLines()) texts.push_back(line->getText());
    return texts;
  }
  std::vector<float> lineYs() const {
    std::vector<float> ys;
    for (cText* line : text_->getLines()) ys.push_back(line->getPosition().y);
    return ys;
  }

  TextRig rig_;
  std::unique_ptr<cMultiText> text_;
};

TEST_F(MultiText, SplitsParagraphsIntoLinesOneInterlinearApart) {
  struct Case {
    const char* name;
    std::string attributes;
    std::vector<std::wstring> lines;
  };
  const Case cases[] = {
      {"empty text", "String=\"\"", {}},
      {"one paragraph", "String=\"ab\"", {L"ab"}},
      {"two paragraphs", "String=\"ab/nba\"", {L"ab", L"ba"}},
      {"an empty last paragraph makes no line", "String=\"ab/n\"", {L"ab"}},
      {"an empty middle paragraph does", "String=\"a/n/nb\"", {L"a", L"", L"b"}},
      {"without WrapText a wide paragraph stays one line", "String=\"aaaaaaaaaa\"", {L"aaaaaaaaaa"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The box is 200 high so that even three lines, 3 x 40 = 120, fit without fitting steps.
    // Positions and size then show the plain layout, with the first line on the text's own
    // position.
    cMultiText& text = load(c.attributes + " size=\"100,200\"");
    EXPECT_EQ(lineTexts(), c.lines);
    std::vector<float> ys;
    for (size_t i = 0; i < c.lines.size(); ++i) ys.push_back(300.0f + 40.0f * i);
    EXPECT_EQ(lineYs(), ys);
    EXPECT_EQ(text.getSize(), Engine::cVector2(100, 200));
    for (cText* line : text.getLines()) {
      EXPECT_EQ(line->getParent(), &text);
      EXPECT_FLOAT_EQ(line->getPosition().x, 400.0f);
      EXPECT_TRUE(line->isVisible());
      EXPECT_EQ(Engine::getDrawSet().count(line), 1u);
    }
  }
}

// The attribute is not joined to the child's text: "ab" from String appears nowhere, and the
// child's "/n" breaks lines just as it does in an attribute.
TEST_F(MultiText, TextChildWinsOverTheStringAttribute) {
  load("String=\"ab\"", "<Text>ba/nab</Text>");
  EXPECT_EQ(lineTexts(), (std::vector<std::wstring>{L"ba", L"ab"}));
}

TEST_F(MultiText, WrapsParagraphsToTheBoxWidth) {
  struct Case {
    const char* name;
    std::string attributes;
    std::vector<std::wstring> lines;
  };
  // The widths decide the breaks. "aaa bbb" needs 48 + 10 + 48 = 106 points and does not fit in
  // 100, while six "a" take 96 and a seventh would make 112. A line exactly as wide as the box
  // still fits: five spaces fill 50, so eleven split into 5, 5 and 1. When not even one character
  // fits, one is taken anyway; otherwise the rest would never get shorter and the wrapping would
  // not end.
  const Case cases[] = {
      {"words", "WrapText=\"1\" String=\"aaa bbb aaa\"", {L"aaa", L"bbb", L"aaa"}},
      {"a word wider than the box stands alone", "WrapText=\"1\" String=\"WW a b\"", {L"WW", L"a b"}},
      {"fill from the back by spaces", "WrapText=\"1\" WrapStyle=\"1\" String=\"aaa bbb aaa\"",
       {L"aaa", L"bbb", L"aaa"}},
      {"fill from the back: the longest prefix that fits", "WrapText=\"1\" WrapStyle=\"1\" String=\"aaaaaaaaaa\"",
       {L"aaaaaa", L"aaaa"}},
      {"fill from the back: characters wider than the box each take a line",
       "WrapText=\"1\" WrapStyle=\"1\" size=\"50,400\" String=\"WWa\"", {L"W", L"W", L"a"}},
      {"fill from the back: spaces only", "WrapText=\"1\" WrapStyle=\"1\" size=\"50,400\" String=\"           \"",
       {L"     ", L"     ", L" "}},
      {"fill from the back: a box narrower than a space", "WrapText=\"1\" WrapStyle=\"1\" size=\"5,400\" String=\"a  \"",
       {L"a", L" ", L" "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.attributes);
    EXPECT_EQ(lineTexts(), c.lines);
  }
}

TEST_F(MultiText, FitsTheLinesByGrowingThenShrinking) {
  struct Case {
    const char* name;
    std::string attributes;
    size_t lines;
    float height;        // of the box afterwards
    float interlinear;   // of the last trial
    float multiplier;
  };
  // Three lines need 120 points and the box has 100, so each case but the first must make room.
  // Shrinking looks for the largest t that fits: at 0.625 the line distance is 20 + 0.625 x 20 =
  // 32.5, the multiplier 0.5 + 0.625 x 0.5 = 0.8125, and the lines take 97.5. Growing looks for
  // the smallest t: 0.21875 of the way from 100 to 200 is 121.875. The search ends once a fitting
  // trial has less than 5 points to spare, so exactly 5, at t = 0.25, goes on.
  const Case cases[] = {
      {"two lines fit", "String=\"a/nb\"", 2, 100, 40, 1},
      {"no room to grow and no minimums: the box takes the lines' height", "String=\"a/nb/na\"", 3, 120, 40, 1},
      // Bisection on t: 0.5 fits with 10 points to spare, 0.75 does not, 0.625
      // fits with 2.5 points to spare and stops.
      {"shrink between the minimums and the base values",
       "String=\"a/nb/na\" MinInterlinear=\"20\" MinMultiplier=\"0.5\"", 3, 100, 32.5f, 0.8125f},
      // 0.5 and 0.25 fit with 30 and 5 points to spare; 0.125 and 0.1875 do
      // not; 0.21875 fits with less than 5 points to spare.
      {"grow toward maxSize", "String=\"a/nb/na\" maxSize=\"100,200\"", 3, 121.875f, 40, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cMultiText& text = load(c.attributes);
    ASSERT_EQ(text.getLines().size(), c.lines);
    EXPECT_FLOAT_EQ(text.getSize().y, c.height);
    EXPECT_FLOAT_EQ(text.getCurrentInterlinear(), c.interlinear);
    EXPECT_FLOAT_EQ(text.getCurrentMultiplier(), c.multiplier);
    for (size_t i = 0; i < text.getLines().size(); ++i) {
      // The lines must use the values of the accepted trial, not those of the last one that failed
      // or the base values.
      EXPECT_FLOAT_EQ(text.getLines()[i]->getPosition().y, 300.0f + c.interlinear * i);
      EXPECT_FLOAT_EQ(text.getLines()[i]->getMultiplier(), c.multiplier);
    }
  }
}

TEST_F(MultiText, ShrinkTakesTheStartForAMissingMinimumAndRebuildsFromTheBaseLineDistance) {
  cMultiText& text = load("String=\"a/nb/na\" MinInterlinear=\"20\"");
  // Only the line distance may shrink: the multiplier's minimum becomes its start.
  EXPECT_FLOAT_EQ(text.getMinMultiplier(), 1.0f);
  // The distance ends at 32.5 as in the case with both minimums, since the height depends on the
  // line distance alone.
  EXPECT_FLOAT_EQ(text.getCurrentInterlinear(), 32.5f);
  EXPECT_FLOAT_EQ(text.getPrototype()->getMultiplier(), 1.0f);
  // Two lines at the base distance need 80 points and fit in 100. The distance must return to 40,
  // so each rebuild starts from the base value and an earlier shrink does not add up.
  text.setText(L"a/nb", true);
  EXPECT_EQ(text.getLines().size(), 2u);
  EXPECT_FLOAT_EQ(text.getCurrentInterlinear(), 40.0f);
}

TEST_F(MultiText, VerticalAlignAnchorsTheBlockInTheBox) {
  struct Case {
    const char* name;
    std::string align;
    std::vector<float> ys;
  };
  // The box spans y 250 to 350 and the two lines form a block of 80, each line placed by its
  // centre. From the top that gives 250 + 20 = 270, at the bottom the last line is at 350 - 20 =
  // 330, and centred the block runs from 260 to 340 with lines at 280 and 320.
  const Case cases[] = {
      {"centred on the position", "0", {280, 320}},
      {"from the top of the box", "1", {270, 310}},
      {"to the bottom of the box", "2", {290, 330}},
      {"first line on the position", "3", {300, 340}},
      {"any other value", "9", {300, 340}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load("String=\"a/nb\" VerticalAlign=\"" + c.align + "\"");
    EXPECT_EQ(lineYs(), c.ys);
  }
}

TEST_F(MultiText, TextChangesRebuildOnlyWhenTheTextDiffers) {
  cMultiText& text = load("String=\"a/nb\"");
  // A copy, because the text replaces its own list on a rebuild. Comparing pointers tells kept
  // lines from new ones with the same content.
  const std::vector<cText*> before = text.getLines();
  text.setText(L"a\nb", true);
  EXPECT_EQ(text.getLines(), before);
  text.setText(L"a/nb", true);  // the same once "/n" is a line break
  EXPECT_EQ(text.getLines(), before);

  // Without the second argument the new text only marks the layout as pending, and the old lines
  // stay until update() rebuilds them. Passing true, as above, rebuilds within the call.
  text.setText(L"ab");
  EXPECT_TRUE(text.isRelayoutPending());
  EXPECT_EQ(text.getLines(), before);
  text.update();
  EXPECT_FALSE(text.isRelayoutPending());
  EXPECT_EQ(lineTexts(), std::vector<std::wstring>{L"ab"});
  // The old lines wait for the end of the frame.
  for (cText* line : before) EXPECT_EQ(Engine::cView::getDeleteQueue().count(line), 1u);
}

TEST_F(MultiText, AlphaReachesEveryLineAndTheTextStaysOutOfTheDrawSet) {
  cMultiText& text = load("String=\"a/nb\" color=\"FF0000\"");
  EXPECT_EQ(Engine::getDrawSet().count(&text), 0u);
  EXPECT_FALSE(text.getPrototype()->isVisible());
  EXPECT_TRUE(text.getPrototype()->getText().empty());
  text.setAlpha(0.25f);
  for (cText* line : text.getLines()) {
    EXPECT_FLOAT_EQ(line->getAlpha(), 0.25f);
    // The vertex colour holds alpha in its top byte: 0.25 becomes 0x40, 64 of 255, above the
    // layout's FF0000. This shows that the alpha gets as far as the sprites, not just the line's
    // stored value.
    EXPECT_EQ(line->getMultiSprites()[0].corner[0].color, 0x40FF0000u);
  }
}

// The text is translated once when stored; its lines show the translation as it
// stands, even when the table would translate a line's text again.
TEST(MultiTextTranslation, TranslatesTheWholeTextOnceAndNotItsLines) {
  test::TextRigOptions options;
  // The table is chained on purpose: "Hello" gives "a", and "a" would give "W". A line that
  // translated its text again would show "W", so the "a" expected below proves a single pass.
  options.strings = test::stringEntry(L"Hello", L"a") + test::stringEntry(L"a", L"W");
  TextRig rig(options);
  {
    cMultiText text;
    text.loadXML(test::layout("<MultiText Visible=\"1\" size=\"100,100\" " + TextRig::fontAttributes() +
                              " String=\"Hello\"/>"));
    EXPECT_EQ(text.getText(), L"a");
    ASSERT_EQ(text.getLines().size(), 1u);
    EXPECT_EQ(text.getLines()[0]->getText(), L"a");
    // With translation off, the new text is kept as given, although the table has an entry for
    // "Hello".
    text.setLocalized(false);
    text.setText(L"Hello", true);
    EXPECT_EQ(text.getLines()[0]->getText(), L"Hello");
  }
  // The text has gone with the inner scope; its queued lines are deleted here, before the rig they
  // were built on is destroyed.
  Engine::cView::processDeferredDeletes();
}

}  // namespace
