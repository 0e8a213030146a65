// The digit-grouping text: digits before each group's last pulled right by one
// and two thirds of DegreeOffset, non-digits restarting the count, short
// numbers left alone, and the gaps kept when the records are rebuilt.
#include "engine/ui/PriceText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FakeFrameSource.h"
#include "support/TextRig.h"

namespace {

using Engine::cSprite;
using test::TextRig;

std::vector<float> lefts(const std::vector<cSprite>& records) {
  std::vector<float> xs;
  for (const cSprite& s : records) xs.push_back(s.corner[0].x);
  return xs;
}

class PriceText : public ::testing::Test {
protected:
  void TearDown() override { Engine::cView::processDeferredDeletes(); }
  TextRig rig;
};

TEST_F(PriceText, GroupsDigitsByThrees) {
  // The test font has the digits 1 to 3 and the letter a.
  struct Case {
    const char* name;
    std::string string;
    std::vector<float> thirds;  // shift of each record in thirds of DegreeOffset
  };
  const Case cases[] = {
      {"seven digits", "1231231", {0, 2, 1, 0, 2, 1, 0}},
      {"three digits stay", "123", {0, 0, 0}},
      {"four digits", "3211", {0, 2, 1, 0}},
      {"a letter restarts the count", "12a31", {1, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string attributes = "position=\"100,50\" " + TextRig::fontAttributes() + " String=\"" + c.string + "\"";
    Engine::cText plain;
    plain.loadXML(test::layout("<T " + attributes + "/>"));
    Engine::cPriceText price;
    price.loadXML(test::layout("<T " + attributes + " DegreeOffset=\"6\"/>"));
    EXPECT_FLOAT_EQ(price.getDegreeOffset(), 6.0f);
    const std::vector<float> before = lefts(plain.getMultiSprites());
    const std::vector<float> after = lefts(price.getMultiSprites());
    ASSERT_EQ(after.size(), c.thirds.size());
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < after.size(); ++i) {
      SCOPED_TRACE("record " + std::to_string(i));
      EXPECT_FLOAT_EQ(after[i] - before[i], c.thirds[i] * 2.0f);
    }
  }
}

TEST_F(PriceText, GapsSurviveARebuildAndFollowNewStrings) {
  Engine::cPriceText price;
  price.loadXML(test::layout("<T Align=\"1\" " + TextRig::fontAttributes() + " String=\"1111\"/>"));
  // Digits are 8 points wide and advance 8: lefts 0, 8, 16, 24 before the
  // shift (default offset 4).
  const std::vector<float> expected = {0.0f, 8.0f + 8.0f / 3.0f, 16.0f + 4.0f / 3.0f, 24.0f};
  price.setColor(Engine::cColor(1.0f, 0.0f, 0.0f, 1.0f));
  std::vector<float> xs = lefts(price.getMultiSprites());
  ASSERT_EQ(xs.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(xs[i], expected[i]);

  price.setDegreeOffset(0.0f);
  price.setText(L"22222");
  price.update();
  xs = lefts(price.getMultiSprites());
  ASSERT_EQ(xs.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(xs[i], 8.0f * i);
}

} // namespace
