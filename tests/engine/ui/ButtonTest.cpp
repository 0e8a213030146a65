// The state-image button: each state shows its own texture through the real
// input, a state without a texture keeps the normal picture, and a button
// without any picture shows no frame in any state.
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include "support/FakeFrameSource.h"
#include "support/UiInputRig.h"

namespace {

using Engine::cButton;

// Each test gets fresh rigs and the four images. The images share one size, 100 by 50, so the
// tests tell them apart by the frame itself and never by dimensions.
class Button : public testing::Test {
protected:
  // The pointer is parked at (5, 5) and one frame is run before any button exists. The tests place
  // their buttons at (400, 300), so a button starts out not hovered and the first hover comes from
  // the test's own move.
  void SetUp() override {
    rig.moveTo(5, 5);
    rig.frame();
    normal = frames.addImage("ui/normal.png", 100, 50);
    hover = frames.addImage("ui/hover.png", 100, 50);
    pressed = frames.addImage("ui/pressed.png", 100, 50);
    disabled = frames.addImage("ui/disabled.png", 100, 50);
  }

  test::UiInputRig rig;
  test::FakeFrameSource frames;
  // Kept from addImage so that a test can compare what a button shows with the very frames the
  // source handed out.
  Engine::TextureFramePtr normal, hover, pressed, disabled;
};

// Walks one button through hover, press, release outside and disable. Input reaches the button
// only when rig.frame() runs, so each pointer step is followed by a frame before the picture is
// checked.
TEST_F(Button, EachStateShowsItsImage) {
  cButton b;
  b.loadXML(test::layout("<b Visible=\"1\" Enable=\"1\" position=\"400 300\" Picture=\"ui/normal.png\" "
                         "texture_hover=\"ui/hover.png\" texture_pressed=\"ui/pressed.png\" "
                         "texture_disabled=\"ui/disabled.png\"/>"));
  // The layout gives no size attribute, so 100 by 50 can only have come from the normal picture.
  ASSERT_EQ(b.getSize(), Engine::cVector2(100, 50));
  EXPECT_EQ(b.getFrame(0), normal);
  rig.moveTo(400, 300);
  rig.frame();
  EXPECT_EQ(b.getFrame(0), hover);
  rig.press();
  rig.frame();
  EXPECT_EQ(b.getFrame(0), pressed);
  EXPECT_TRUE(b.isDirty());
  // The move and the release are handled in the same frame. x = 600 is outside a 100 wide button
  // at 400, whether 400 is its left edge or its centre, so the picture goes back to normal, not
  // hover.
  rig.moveTo(600, 300);
  rig.release();
  rig.frame();
  EXPECT_EQ(b.getFrame(0), normal);
  // No frame is run here: disabling has to change the picture at once.
  b.disable();
  EXPECT_EQ(b.getFrame(0), disabled);
  // A state's image replaces the frame in the list. After four changes of picture there is still
  // one entry, not one per state.
  EXPECT_EQ(b.getFrames().size(), 1u);
}

TEST_F(Button, StateWithoutItsOwnImageShowsTheNormalPicture) {
  cButton b;
  b.loadXML(test::layout("<b Visible=\"1\" Enable=\"1\" position=\"400 300\" Picture=\"ui/normal.png\" "
                         "texture_pressed=\"ui/pressed.png\"/>"));
  // The fallback is already visible through the getters: a state left out of the layout reports
  // the normal frame, not null.
  EXPECT_EQ(b.getHoverImage(), normal);
  EXPECT_EQ(b.getDisabledImage(), normal);
  rig.moveTo(400, 300);
  rig.frame();
  EXPECT_EQ(b.getFrame(0), normal);
  rig.press();
  rig.frame();
  EXPECT_EQ(b.getFrame(0), pressed);
}

// Any of the three state attributes that names a missing file has to make loadXML throw a
// std::string. An exception of another type would pass the catch and fail the test.
TEST_F(Button, StateImageWhoseFileIsMissingFailsTheLoadNamingIt) {
  frames.addMissingFile("ui/gone.png");
  for (const char* attribute : {"texture_hover", "texture_pressed", "texture_disabled"}) {
    SCOPED_TRACE(attribute);
    // A new button per attribute keeps a failed load from influencing the next round.
    cButton b;
    try {
      b.loadXML(test::layout(std::string("<b Picture=\"ui/normal.png\" ") + attribute + "=\"ui/gone.png\"/>"));
      // Reached only when loadXML returned normally. ADD_FAILURE does not leave the test, so the
      // remaining attributes are still tried.
      ADD_FAILURE() << "no exception";
    } catch (const std::string& error) {
      EXPECT_NE(error.find("ui/gone.png"), std::string::npos) << error;
    }
  }
}

// With no picture to take a size from, the layout states it. The frame list must then stay empty,
// with no null entry standing in for the picture.
TEST_F(Button, ButtonWithoutPicturesHasNoFrameInAnyState) {
  cButton b;
  b.loadXML(test::layout("<b Visible=\"1\" Enable=\"1\" position=\"400 300\" size=\"100 50\"/>"));
  // Each value differs from the one before it, so 3, 0 and 1 are all entered from another state.
  for (int state : {2, 3, 0, 1}) {
    SCOPED_TRACE(state);
    b.setState(state);
    EXPECT_TRUE(b.getFrames().empty());
  }
}

// applyState switches the picture directly, so no pointer input is needed. The copy must show the
// same frames the source gave out, for a state image as well as the normal one.
TEST_F(Button, CopySharesTheImages) {
  cButton b;
  b.loadXML(test::layout("<b Picture=\"ui/normal.png\" texture_hover=\"ui/hover.png\"/>"));
  cButton copy(b);
  copy.applyState(Engine::cButtonPrototype::STATE_HOVER);
  EXPECT_EQ(copy.getFrame(0), hover);
  copy.applyState(Engine::cButtonPrototype::STATE_NORMAL);
  EXPECT_EQ(copy.getFrame(0), normal);
}

// The place that is kept is the one in the view tree, meaning parent and children. The screen
// position is taken from the prototype along with size, depth, images and the deep processing
// flag.
TEST_F(Button, AssignmentTakesThePrototypesLookAndKeepsItsOwnPlaceAndWiring) {
  cButton prototype;
  prototype.loadXML(test::layout("<b position=\"400 300\" deep=\"7\" Picture=\"ui/normal.png\" "
                                 "texture_hover=\"ui/hover.png\" texture_pressed=\"ui/pressed.png\" "
                                 "texture_disabled=\"ui/disabled.png\" IsDeepProcessing=\"0\"/>"));
  Engine::cView parent;
  parent.show();
  parent.enable();
  cButton button(&parent);
  Engine::cView child(&button);
  button.loadXML(test::layout("<b Visible=\"1\" Enable=\"1\" position=\"10 10\" size=\"20 20\"/>"));
  int clicks = 0;
  // Both handlers are connected before the assignment, so their firing afterwards shows that it
  // left the button's connections alone.
  button.connectClick([&] { ++clicks; });
  bool hidden = false;
  button.hideSignal.connect([&](Engine::cView*) { hidden = true; });

  button = prototype;
  EXPECT_EQ(button.getFrame(0), normal);
  EXPECT_EQ(button.getSize(), Engine::cVector2(100, 50));
  EXPECT_EQ(button.getPosition(), Engine::cVector2(400, 300));
  EXPECT_EQ(button.getDeep(), 7.0f);
  EXPECT_FALSE(button.deepProcessing());
  EXPECT_EQ(button.getHoverImage(), hover);
  EXPECT_EQ(button.getPressedImage(), pressed);
  EXPECT_EQ(button.getDisabledImage(), disabled);
  EXPECT_EQ(button.getParent(), &parent);
  EXPECT_EQ(button.getChildren().count(&child), 1u);

  // Its own input connections and signals still work, now over the new place.
  rig.moveTo(400, 300);
  // (400, 300) lies far outside the old 20 by 20 area at (10, 10), so a hover here shows that hit
  // testing follows the assigned position.
  rig.frame();
  EXPECT_EQ(button.getFrame(0), hover);
  rig.press();
  rig.frame();
  rig.release();
  rig.frame();
  // Exactly one: a lost connection would give 0, and one doubled by the assignment would give 2.
  EXPECT_EQ(clicks, 1);
  button.hide();
  EXPECT_TRUE(hidden);
  // The views are locals linked into a tree. Cutting the links first means no destructor reaches
  // another of them through it.
  button.setParent(nullptr);
  child.setParent(nullptr);
}

} // namespace

// The inactive look overrides only the picture. The state keeps following the pointer underneath,
// so each step checks getState() and getFrame(0) separately.
TEST_F(Button, InactiveLookShowsTheDisabledImageAndLetsClicksThrough) {
  cButton b;
  b.loadXML(test::layout("<b Visible=\"1\" Enable=\"1\" position=\"400 300\" Picture=\"ui/normal.png\" "
                         "texture_hover=\"ui/hover.png\" texture_pressed=\"ui/pressed.png\" "
                         "texture_disabled=\"ui/disabled.png\"/>"));
  int clicks = 0;
  b.connectClick([&] { ++clicks; });
  b.setInactiveLook(true);
  EXPECT_EQ(b.getFrame(0), disabled);
  rig.moveTo(400, 300);
  rig.frame();
  EXPECT_EQ(b.getState(), Engine::cButtonPrototype::STATE_HOVER);
  EXPECT_EQ(b.getFrame(0), disabled);
  rig.press();
  rig.frame();
  EXPECT_EQ(b.getState(), Engine::cButtonPrototype::STATE_PRESSED);
  EXPECT_EQ(b.getFrame(0), disabled);
  // Switching the look off in the middle of a press shows the pressed image without another frame,
  // because the state was tracked all along.
  b.setInactiveLook(false);
  EXPECT_EQ(b.getFrame(0), pressed);
  // The look is switched on again before the release, so the click counted below happens while the
  // button looks disabled.
  b.setInactiveLook(true);
  rig.release();
  rig.frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(b.getFrame(0), disabled);
  rig.moveTo(600, 300);
  rig.frame();
  EXPECT_EQ(b.getState(), Engine::cButtonPrototype::STATE_NORMAL);
  EXPECT_EQ(b.getFrame(0), disabled);
  b.setInactiveLook(false);
  EXPECT_EQ(b.getFrame(0), normal);
}
