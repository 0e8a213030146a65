// The text buttons' label: its loader (state colours, offsets and multipliers
// with their defaults, the multipliers following the text's own size when the
// layout gives none) and the hover wave of its glyphs, driven by a text button
// through the real input service.
#include "engine/ui/ButtonLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/TextButton.h"
#include "support/TextRig.h"
#include "support/UiInputRig.h"

namespace {

using Engine::cButtonLabel;
using Engine::cVector2;
using test::TextRig;

class ButtonLabel : public testing::Test {
protected:
  void SetUp() override {
    input.moveTo(5, 5);
    input.frame();
  }

  // The centres of the label's glyphs.
  static std::vector<float> glyphCentres(cButtonLabel& label) {
    std::vector<float> centres;
    for (const Engine::cSprite& glyph : label.getMultiSprites())
      centres.push_back((glyph.corner[1].y + glyph.corner[2].y) / 2.0f);
    return centres;
  }

  TextRig rig;
  test::UiInputRig input;
};

TEST_F(ButtonLabel, LoaderFillsTheStateTables) {
  struct Case {
    const char* name;
    std::string attributes;
    float multipliers[4];
    cVector2 hoverOffset, disabledOffset;
  };
  const Case cases[] = {
      {"no multiplier keeps the text's size", "", {1, 1, 1, 1}, {0, 0}, {0, 0}},
      {"text multiplier without state forms", "Multiplier=\"1.5\"", {1.5f, 1.5f, 1.5f, 1.5f}, {0, 0}, {0, 0}},
      {"state forms over the common one",
       "Multiplier=\"2\" Multiplier_hover=\"3\" Multiplier_disabled=\"0.5\" offset=\"1 2\" offset_hover=\"5 6\"",
       {0.5f, 2, 3, 2},
       {5, 6},
       {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cButtonLabel label;
    label.loadLabel(test::layout("<Text " + TextRig::fontAttributes() + " String=\"ab\" " + c.attributes + "/>"));
    for (int state = 0; state < 4; ++state) EXPECT_FLOAT_EQ(label.getStateMultiplier(state), c.multipliers[state]);
    EXPECT_EQ(label.getStateOffset(2), c.hoverOffset);
    EXPECT_EQ(label.getStateOffset(0), c.disabledOffset);
    EXPECT_EQ(label.getStateOffset(1), c.disabledOffset);
  }
}

TEST_F(ButtonLabel, StateColoursDefaultToTheTextColour) {
  cButtonLabel label;
  label.loadLabel(test::layout("<Text " + TextRig::fontAttributes() +
                               " Color=\"00FF00\" color_hover=\"FF0000\" color_pressed=\"800000FF\" Offset=\"7\" "
                               "Speed=\"9\"/>"));
  EXPECT_FLOAT_EQ(label.getWaveOffset(), 7.0f);
  EXPECT_FLOAT_EQ(label.getWaveSpeed(), 9.0f);
  EXPECT_FLOAT_EQ(label.getStateColor(0).g, 1.0f);
  EXPECT_FLOAT_EQ(label.getStateColor(1).g, 1.0f);
  EXPECT_FLOAT_EQ(label.getStateColor(2).r, 1.0f);
  EXPECT_FLOAT_EQ(label.getStateColor(2).g, 0.0f);
  EXPECT_FLOAT_EQ(label.getStateColor(3).b, 1.0f);
  EXPECT_FLOAT_EQ(label.getStateColor(3).a, 128.0f / 255.0f);
}

TEST_F(ButtonLabel, GlyphsWaveWhileHoveredAndRestOnTheirTargets) {
  // 5 points per 0.1 s frame, 10 points off the line: two frames to get there.
  // Without deep processing the hover starts inside the poll, before the
  // label's update of the same frame.
  Engine::cTextButton button;
  button.loadXML(test::layout("<b Visible=\"1\" Enable=\"1\" position=\"400 300\" size=\"100 50\" "
                              "IsDeepProcessing=\"0\"><Text Visible=\"1\" Enable=\"1\" " +
                              TextRig::fontAttributes() + " String=\"ab\" Offset=\"10\" Speed=\"50\"/></b>"));
  cButtonLabel& label = button.getLabel();
  input.frame();
  EXPECT_EQ(glyphCentres(label), (std::vector<float>{300, 300}));
  EXPECT_FALSE(label.isMoving());

  input.moveTo(400, 300);
  input.frame();
  EXPECT_TRUE(label.isHovered());
  EXPECT_EQ(glyphCentres(label), (std::vector<float>{305, 295}));
  input.frame();
  EXPECT_EQ(glyphCentres(label), (std::vector<float>{310, 290}));
  input.frame();
  EXPECT_FALSE(label.isMoving());
  // The wave moves the records only.
  EXPECT_EQ(label.getPosition(), cVector2(400, 300));

  input.moveTo(700, 300);
  input.frame();
  EXPECT_EQ(glyphCentres(label), (std::vector<float>{305, 295}));
  // Hovered again halfway back: each glyph turns where it stands.
  input.moveTo(400, 300);
  input.frame();
  EXPECT_EQ(glyphCentres(label), (std::vector<float>{310, 290}));
  input.moveTo(700, 300);
  input.frame(3);
  EXPECT_EQ(glyphCentres(label), (std::vector<float>{300, 300}));
  EXPECT_FALSE(label.isMoving());
}

TEST_F(ButtonLabel, SpeedThatOvershootsStopsExactlyOnTheTarget) {
  Engine::cTextButton button;
  button.loadXML(test::layout("<b Visible=\"1\" Enable=\"1\" position=\"400 300\" size=\"100 50\" "
                              "IsDeepProcessing=\"0\"><Text Visible=\"1\" Enable=\"1\" " +
                              TextRig::fontAttributes() + " String=\"abc\" Offset=\"3\" Speed=\"1000\"/></b>"));
  input.moveTo(400, 300);
  input.frame();
  EXPECT_EQ(glyphCentres(button.getLabel()), (std::vector<float>{303, 297, 303}));
}

} // namespace
