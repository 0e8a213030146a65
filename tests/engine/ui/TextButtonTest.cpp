// The text button: its label sits on the button (or where its own node puts it)
// one depth above, waves while hovered but keeps its colour, follows the
// button's alpha, and a copy carries its own label.
#include "engine/ui/TextButton.h"

#include <gtest/gtest.h>

#include "support/TextRig.h"
#include "support/UiInputRig.h"

namespace {

using Engine::cTextButton;
using Engine::cVector2;
using test::TextRig;

// Shared set-up for the button tests: the rigs for fonts and input are rebuilt for each test, and
// buttons are loaded through load() so that they differ just in the attributes a test passes.
class TextButton : public testing::Test {
protected:
  // The pointer is parked at (5, 5), far from the button at (400, 300), and a frame is run, so a
  // hover begins only once a test moves the pointer itself.
  void SetUp() override {
    input.moveTo(5, 5);
    input.frame();
  }

  // The label's node asks for (10, 20) while the button sits at (400, 300), so the label's
  // position tells which of the two placed it.
  void load(cTextButton& button, const std::string& attributes, const std::string& textAttributes) {
    button.loadXML(test::layout("<b Visible=\"1\" Enable=\"1\" position=\"400 300\" size=\"100 50\" deep=\"2\" " +
                                attributes + "><Text Visible=\"1\" Enable=\"1\" " + TextRig::fontAttributes() +
                                " String=\"ab\" position=\"10 20\" " + textAttributes + "/></b>"));
  }

  TextRig rig;
  test::UiInputRig input;
};

TEST_F(TextButton, LabelSitsOnTheButtonAboveIt) {
  struct Case {
    const char* name;
    const char* attributes;
    cVector2 position;
  };
  const Case cases[] = {
      {"on the button", "", {400, 300}},
      {"where its node puts it", "UseTextPosition=\"1\"", {10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cTextButton button;
    load(button, c.attributes, "");
    EXPECT_EQ(button.getLabel().getText(), L"ab");
    EXPECT_EQ(button.getLabel().getPosition(), c.position);
    // The button is loaded with deep 2, and the label goes one above it: 2 + 1 = 3.
    EXPECT_FLOAT_EQ(button.getLabel().getDeep(), 3.0f);
    EXPECT_EQ(button.getLabel().getParent(), &button);
  }
}

TEST_F(TextButton, HoverWavesTheLabelButKeepsItsColour) {
  cTextButton button;
  load(button, "", "color_hover=\"FF0000\"");
  input.moveTo(400, 300);
  input.frame(2);
  EXPECT_EQ(button.getState(), Engine::cButtonPrototype::STATE_HOVER);
  EXPECT_TRUE(button.getLabel().isHovered());
  // The hover colour FF0000 has no green, so a green of 1 shows that the label did not take it.
  EXPECT_FLOAT_EQ(button.getLabel().getColor().g, 1.0f);
  // The pointer stays where it is: pressing alone has to end the label's hover.
  input.press();
  input.frame();
  EXPECT_FALSE(button.getLabel().isHovered());
}

TEST_F(TextButton, AlphaReachesTheLabel) {
  cTextButton button;
  load(button, "", "");
  button.setAlpha(0.25f);
  EXPECT_FLOAT_EQ(button.getAlpha(), 0.25f);
  EXPECT_FLOAT_EQ(button.getLabel().getAlpha(), 0.25f);
}

TEST_F(TextButton, CopyHasItsOwnLabel) {
  cTextButton button;
  load(button, "UseTextPosition=\"1\"", "Offset=\"7\"");
  // The hover starts before the copy is made, so the isMoving() check below covers a copy taken
  // from a hovering label.
  button.getLabel().startHover();
  cTextButton copy(button);
  EXPECT_NE(&copy.getLabel(), &button.getLabel());
  EXPECT_EQ(copy.getLabel().getParent(), &copy);
  EXPECT_EQ(copy.getLabel().getText(), L"ab");
  EXPECT_FLOAT_EQ(copy.getLabel().getWaveOffset(), 7.0f);
  EXPECT_FALSE(copy.getLabel().isMoving());
  EXPECT_TRUE(copy.useTextPosition());
}

} // namespace
