// The text-animated button: at every state change the label takes the state's
// colour, size and offset from the button; "UseTextPosition" keeps the label
// where its node puts it; without "Multiplier" the label keeps its size.
#include "engine/ui/TextAnimButton.h"

#include <gtest/gtest.h>

#include "support/TextRig.h"
#include "support/UiInputRig.h"

namespace {

using Engine::cTextAnimButton;
using Engine::cVector2;
using test::TextRig;

class TextAnimButton : public testing::Test {
protected:
  // The pointer starts at (5, 5), far from the button at (400, 300), so a test begins without
  // hover and has to move the pointer there itself.
  void SetUp() override {
    input.moveTo(5, 5);
    input.frame();
  }

  // The first string adds attributes to the button node, the second to its Text child. The child's
  // own position of 10 20 differs from the button's, so a label position shows which of the two
  // was used.
  void load(cTextAnimButton& button, const std::string& attributes, const std::string& textAttributes) {
    button.loadXML(test::layout("<b Visible=\"1\" Enable=\"1\" position=\"400 300\" size=\"100 50\" " + attributes +
                                "><Text Visible=\"1\" Enable=\"1\" " + TextRig::fontAttributes() +
                                " String=\"ab\" position=\"10 20\" " + textAttributes + "/></b>"));
  }

  TextRig rig;
  test::UiInputRig input;
};

TEST_F(TextAnimButton, EachStateGivesTheLabelItsLook) {
  cTextAnimButton button;
  load(button, "", "color_hover=\"FF0000\" Multiplier_hover=\"2\" offset_hover=\"5 6\" offset_pressed=\"0 2\"");
  Engine::cButtonLabel& label = button.getLabel();
  input.moveTo(400, 300);
  input.frame(2);
  ASSERT_EQ(button.getState(), Engine::cButtonPrototype::STATE_HOVER);
  EXPECT_FLOAT_EQ(label.getColor().r, 1.0f);
  EXPECT_FLOAT_EQ(label.getColor().g, 0.0f);
  EXPECT_FLOAT_EQ(label.getMultiplier(), 2.0f);
  // Button position plus hover offset: 400 + 5 and 300 + 6. The node's 10 20 plays no part.
  EXPECT_EQ(label.getPosition(), cVector2(405, 306));
  // "ab" is 32 points wide at its own size, and the multiplier of 2 doubles it.
  EXPECT_FLOAT_EQ(label.getTextWidth(), 64.0f);

  input.press();
  input.frame();
  // The pressed offset replaces the hover one instead of adding to it, which would give (405,
  // 308).
  EXPECT_EQ(label.getPosition(), cVector2(400, 302));

  // Leaving before the release brings the button back to its normal look, not to hover.
  input.moveTo(700, 300);
  input.release();
  input.frame();
  EXPECT_FLOAT_EQ(label.getColor().g, 1.0f);
  // No "Multiplier" in the layout: the normal state keeps the text's own size.
  EXPECT_FLOAT_EQ(label.getMultiplier(), 1.0f);
  EXPECT_FLOAT_EQ(label.getTextWidth(), 32.0f);
  EXPECT_EQ(label.getPosition(), cVector2(400, 300));
}

TEST_F(TextAnimButton, UseTextPositionKeepsTheLabelWhereItsNodePutsIt) {
  cTextAnimButton button;
  load(button, "UseTextPosition=\"1\"", "offset_hover=\"5 6\"");
  input.moveTo(400, 300);
  input.frame(2);
  ASSERT_EQ(button.getState(), Engine::cButtonPrototype::STATE_HOVER);
  // Neither the button's position nor the hover offset is added, though the state is hover.
  EXPECT_EQ(button.getLabel().getPosition(), cVector2(10, 20));
}

TEST_F(TextAnimButton, LabelWithoutMultiplierKeepsItsSizeInEveryState) {
  cTextAnimButton button;
  load(button, "", "");
  // States are set directly, without pointer input or frames in between.
  for (int state : {2, 3, 0, 1}) {
    SCOPED_TRACE(state);
    button.setState(state);
    EXPECT_FLOAT_EQ(button.getLabel().getMultiplier(), 1.0f);
    EXPECT_FLOAT_EQ(button.getLabel().getTextWidth(), 32.0f);
  }
}

TEST_F(TextAnimButton, AlphaReachesTheLabel) {
  cTextAnimButton button;
  load(button, "", "");
  button.setAlpha(0.5f);
  // No frame runs after setAlpha, so the label has to report the new value at once.
  EXPECT_FLOAT_EQ(button.getLabel().getAlpha(), 0.5f);
}

} // namespace
