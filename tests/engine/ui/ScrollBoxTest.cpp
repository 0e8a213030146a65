// The scroll box: the slider's place for Value on either axis and without one,
// drags started from the slider or the track and ended by the release anywhere
// or by hiding the slider, Value following the pointer within the track, and a
// box whose Max equals its Min.
#include "engine/ui/ScrollBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/ScrollSlider.h"
#include "support/FakeFrameSource.h"
#include "support/UiInputRig.h"

namespace {

using Engine::cScrollBox;
using Engine::cVector2;

// Each test owns its box through a local pointer, so the box dies before the rig, the frame source
// and the two vectors its signal handlers write into.
class ScrollBox : public ::testing::Test {
protected:
  // A box 200 x 20 at (400, 300) (20 x 200 for Layout 1) with a 20 x 20 slider
  // drawn above it, both shown and enabled.
  std::unique_ptr<cScrollBox> make(const std::string& attributes, const std::string& trackKeys = "") {
    auto box = std::make_unique<cScrollBox>();
    // The match is on the exact text with single quotes. Layout 2 and 5 therefore get the 200 x 20
    // box as well.
    const bool vertical = attributes.find("Layout='1'") != std::string::npos;
    box->loadXML(test::layout(std::string("<Volume position='400 300' Visible='1' Enable='1' size='") +
                              (vertical ? "20 200" : "200 20") + "' " + attributes + " " + trackKeys +
                              "><Slider size='20 20' deep='1' Visible='1' Enable='1'/></Volume>"));
    // Connected after loading, so the two lists hold what happens from here on and nothing the
    // load itself may set off.
    box->dragSignal.connect([this](bool on) { drags.push_back(on); });
    box->valueSignal.connect([this](float v) { values.push_back(v); });
    return box;
  }

  // Presses the left button at (x, y) and lets the deferred press run.
  void pressAt(float x, float y) {
    // The pointer gets a frame at its new place before the button goes down, so the press is not
    // mixed with the move.
    rig.moveTo(x, y);
    rig.frame();
    rig.press();
    rig.frame(2);
  }

  test::UiInputRig rig;
  test::FakeFrameSource frames;
  std::vector<bool> drags;
  std::vector<float> values;
};

// The track runs half the box's length either side of its centre, here 300 to 500. The slider goes
// to 300 + 200 * (Value - Min) / (Max - Min): 150 of 100 gives 600, and 10 in the range 10 to 0
// gives 300. Without an axis it stays at the box's centre.
TEST_F(ScrollBox, SliderSitsAtTheValuesPlaceOnTheTrack) {
  const struct {
    const char* name;
    const char* attributes;
    cVector2 slider;
  } cases[] = {
      {"middle", "Min='0' Max='100' Value='50'", {400.0f, 300.0f}},
      {"Min at the left end", "Min='0' Max='100' Value='0'", {300.0f, 300.0f}},
      {"Max at the right end", "Min='0' Max='100' Value='100'", {500.0f, 300.0f}},
      {"not clamped", "Min='0' Max='100' Value='150'", {600.0f, 300.0f}},
      {"falling range", "Min='10' Max='0' Value='10'", {300.0f, 300.0f}},
      {"vertical", "Min='0' Max='100' Value='25' Layout='1'", {400.0f, 250.0f}},
      {"no axis", "Min='0' Max='100' Value='25' Layout='2'", {400.0f, 300.0f}},
      {"Max equal to Min", "Min='5' Max='5' Value='7'", {300.0f, 300.0f}},
      {"defaults", "", {300.0f, 300.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto box = make(c.attributes);
    EXPECT_EQ(box->getSlider()->getParent(), box.get());
    EXPECT_EQ(box->getSlider()->getPosition(), c.slider);
  }
}

// Setting Value alone leaves the slider where it was, so a caller that changes Value must call
// updateSlider as well.
TEST_F(ScrollBox, SettingValueMovesTheSliderOnlyThroughUpdateSlider) {
  auto box = make("Min='0' Max='100' Value='50'");
  box->setValue(0.0f);
  EXPECT_EQ(box->getSlider()->getPosition(), cVector2(400.0f, 300.0f));
  box->updateSlider();
  EXPECT_EQ(box->getSlider()->getPosition(), cVector2(300.0f, 300.0f));
}

// Pointer x 450 gives (450 - 300) / 200 * 100 = 75. Its y of 320 does not count, and the slider
// keeps y 300. The press at the slider's centre changes nothing, so 75 is the first value
// reported.
TEST_F(ScrollBox, DraggingTheSliderFollowsThePointerWithinTheTrack) {
  auto box = make("Min='0' Max='100' Value='50'");
  pressAt(400, 300);
  EXPECT_TRUE(box->isDragging());
  EXPECT_EQ(drags, std::vector<bool>{true});

  rig.moveTo(450, 320);
  rig.frame();
  EXPECT_FLOAT_EQ(box->getValue(), 75.0f);
  EXPECT_EQ(box->getSlider()->getPosition(), cVector2(450.0f, 300.0f));
  // Beyond the right end Value stays at Max; unchanged frames fire nothing.
  rig.moveTo(780, 300);
  rig.frame(3);
  EXPECT_FLOAT_EQ(box->getValue(), 100.0f);
  EXPECT_EQ(values, (std::vector<float>{75.0f, 100.0f}));

  // Released far outside the box: the drag ends there.
  rig.moveTo(700, 100);
  rig.release();
  rig.frame();
  EXPECT_FALSE(box->isDragging());
  EXPECT_EQ(drags, (std::vector<bool>{true, false}));
  // Were the drag still running, x 350 would turn Value into 25.
  rig.moveTo(350, 300);
  rig.frame();
  EXPECT_FLOAT_EQ(box->getValue(), 100.0f);
}

// Here y runs from 200 to 400, so 350 gives 150 / 200 * 10 = 7.5, and the pointer's x is ignored.
TEST_F(ScrollBox, VerticalBoxRunsAlongY) {
  auto box = make("Min='0' Max='10' Value='0' Layout='1'");
  pressAt(400, 200);
  rig.moveTo(300, 350);
  rig.frame();
  EXPECT_FLOAT_EQ(box->getValue(), 7.5f);
  EXPECT_EQ(box->getSlider()->getPosition(), cVector2(400.0f, 350.0f));
}

// At x 320 the press misses the slider, which covers 390 to 410. With IsDeepProcessing 0 the box
// takes the press itself, and the next frame moves Value to (320 - 300) / 200 * 100 = 10.
TEST_F(ScrollBox, PressOnTheTrackStartsADragOnlyWithoutDeepProcessing) {
  {
    SCOPED_TRACE("deep processing");
    auto box = make("Min='0' Max='100' Value='50'");
    pressAt(320, 300);
    EXPECT_FALSE(box->isDragging());
    EXPECT_FLOAT_EQ(box->getValue(), 50.0f);
    // Both blocks share one rig, so the button must be up again before the second press.
    rig.release();
    rig.frame();
  }
  drags.clear();
  {
    SCOPED_TRACE("IsDeepProcessing 0");
    auto box = make("Min='0' Max='100' Value='50'", "IsDeepProcessing='0'");
    rig.moveTo(320, 300);
    rig.frame();
    rig.press();
    rig.frame();
    EXPECT_TRUE(box->isDragging());
    rig.frame();
    EXPECT_FLOAT_EQ(box->getValue(), 10.0f);
    EXPECT_EQ(box->getSlider()->getPosition(), cVector2(320.0f, 300.0f));
  }
}

// No frame runs after hide(): the drag ends and the signal fires within that call.
TEST_F(ScrollBox, HidingTheSliderEndsTheDrag) {
  auto box = make("Min='0' Max='100' Value='50'");
  pressAt(400, 300);
  ASSERT_TRUE(box->isDragging());
  box->getSlider()->hide();
  EXPECT_FALSE(box->isDragging());
  EXPECT_EQ(drags, (std::vector<bool>{true, false}));
}

// An empty range has no quotient to compute. The slider rests at the track's start, which is why
// the press goes to x 300, and dragging replaces the 7 with Min, reported once over two frames.
TEST_F(ScrollBox, DragWithMaxEqualToMinGivesMin) {
  auto box = make("Min='5' Max='5'");
  box->setValue(7.0f);
  pressAt(300, 300);
  ASSERT_TRUE(box->isDragging());
  rig.moveTo(450, 300);
  rig.frame(2);
  EXPECT_FLOAT_EQ(box->getValue(), 5.0f);
  EXPECT_EQ(values, std::vector<float>{5.0f});
  EXPECT_EQ(box->getSlider()->getPosition(), cVector2(300.0f, 300.0f));
}

// The drag does start, but with no axis to measure along it neither changes Value nor reports one.
TEST_F(ScrollBox, DragWithoutAnAxisLeavesValue) {
  auto box = make("Min='0' Max='100' Value='25' Layout='5'");
  pressAt(400, 300);
  ASSERT_TRUE(box->isDragging());
  rig.moveTo(480, 330);
  rig.frame(2);
  EXPECT_FLOAT_EQ(box->getValue(), 25.0f);
  EXPECT_TRUE(values.empty());
  EXPECT_EQ(box->getSlider()->getPosition(), cVector2(400.0f, 300.0f));
}

// With width 0 both track ends fall on x 400, so the slider sits there. The drag is started by a
// direct call instead of a press, and Value becomes Min wherever the pointer is.
TEST_F(ScrollBox, TrackOfNoLengthGivesMin) {
  auto box = make("Min='0' Max='100' Value='25'", "");
  box->setSize(cVector2(0.0f, 20.0f));
  box->updateSlider();
  EXPECT_EQ(box->getSlider()->getPosition(), cVector2(400.0f, 300.0f));
  box->startDrag();
  rig.moveTo(450, 300);
  rig.frame();
  EXPECT_FLOAT_EQ(box->getValue(), 0.0f);
}

} // namespace
