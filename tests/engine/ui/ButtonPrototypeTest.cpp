// The button state machine driven through the real input service: hover, press,
// release and click with their signals in order, deep processing among
// overlapping buttons, disabled, hidden, locked and inactive buttons, click and
// hover sounds, copies, and the hit mask (mirrored and turned, clamped into the
// mask, skipped for a button of size 0).
#include "engine/ui/ButtonPrototype.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/AlphaMask.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Sound.h"
#include "support/FakeFrameSource.h"
#include "support/FakeGraphics.h"
#include "support/ScopedEnv.h"
#include "support/UiInputRig.h"

namespace {

using Engine::cButtonPrototype;
using Engine::cVector2;
using Engine::cView;
using Journal = std::vector<std::string>;

// A button that writes its signals and applied states into a journal.
class JournalButton : public cButtonPrototype {
public:
  JournalButton(std::string name, Journal& journal, cView* parent = nullptr)
      : cButtonPrototype(parent), name(std::move(name)), journal(journal) {
    record(clickSignal, "click");
    record(pressSignal, "press");
    record(releaseSignal, "release");
    record(hoverSignal, "hover");
    record(unhoverSignal, "unhover");
  }
  void applyState(int state) override { applied.push_back(state); }

  const std::string name;
  Journal& journal;
  std::vector<int> applied;

private:
  void record(Engine::cLazySignal<void(cView*)>& signal, const std::string& what) {
    signal.connect([this, what](cView* view) {
      EXPECT_EQ(view, this);
      journal.push_back(name + " " + what);
    });
  }
};

// A graphics object whose mask loader hands out the mask the test made.
class MaskGraphics : public test::FakeGraphics {
public:
  void loadAlphaMask(const std::string& path, Engine::cAlphaMask& mask) override {
    paths.push_back(path);
    mask = this->mask;
  }
  Engine::cAlphaMask mask;
  std::vector<std::string> paths;
};

// A mask of width x height whose bit (x, y) is solid(x, y).
Engine::cAlphaMask makeMask(uint32_t width, uint32_t height, const std::function<bool(uint32_t, uint32_t)>& solid) {
  Engine::cAlphaMask mask;
  mask.setSize(width, height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) mask.set(x, y, solid(x, y));
  return mask;
}

// A sound system without an audio device that writes what it is asked to play.
class RecordingSound : public Engine::cSound {
public:
  explicit RecordingSound(Journal& journal) : journal(journal) {}
  void playSoundOnce(const Engine::SoundResourcePtr& sound) override {
    journal.push_back("sound " + (sound == clickSound ? std::string("click") : std::string("hover")));
  }
  Journal& journal;
  Engine::SoundResourcePtr clickSound;
};

class ButtonPrototype : public testing::Test {
protected:
  void SetUp() override {
    // Keep the pointer away from the buttons while they are laid out.
    rig.moveTo(5, 5);
    rig.frame();
  }

  void TearDown() override {
    buttons.clear();
    EXPECT_EQ(cButtonPrototype::getCapturedButton(), nullptr);
  }

  // A shown, enabled button at (x, y) and depth deep, 100 x 50 unless extra
  // gives a size; children: the layout's child elements.
  JournalButton& button(const std::string& name, float x = 400, float y = 300, float deep = 0.0f,
                        const std::string& extra = "", const std::string& children = "") {
    buttons.push_back(std::make_unique<JournalButton>(name, journal));
    JournalButton& made = *buttons.back();
    std::string xml = "<b Visible=\"1\" Enable=\"1\" position=\"" + std::to_string(x) + " " + std::to_string(y) +
                      "\" deep=\"" + std::to_string(deep) + "\" " + extra;
    if (extra.find("size=") == std::string::npos) xml += " size=\"100 50\"";
    xml += children.empty() ? "/>" : ">" + children + "</b>";
    made.loadXML(test::layout(xml));
    return made;
  }

  test::UiInputRig rig;
  test::FakeFrameSource frames;
  Journal journal;
  std::vector<std::unique_ptr<JournalButton>> buttons;
};

TEST_F(ButtonPrototype, ClickRunsHoverPressReleaseAndClickInOrder) {
  JournalButton& b = button("b");
  EXPECT_EQ(b.getState(), cButtonPrototype::STATE_NORMAL);

  rig.moveTo(410, 305);
  rig.frame();
  EXPECT_EQ(journal, (Journal{"b hover"}));
  EXPECT_EQ(b.getState(), cButtonPrototype::STATE_HOVER);

  journal.clear();
  rig.press();
  rig.frame();
  EXPECT_EQ(journal, (Journal{"b unhover", "b press"}));
  EXPECT_EQ(b.getState(), cButtonPrototype::STATE_PRESSED);

  journal.clear();
  rig.release();
  rig.frame();
  EXPECT_EQ(journal, (Journal{"b release", "b hover", "b click"}));
  EXPECT_EQ(b.getState(), cButtonPrototype::STATE_HOVER);

  journal.clear();
  rig.moveTo(600, 300);
  rig.frame();
  EXPECT_EQ(journal, (Journal{"b unhover"}));
  EXPECT_EQ(b.getState(), cButtonPrototype::STATE_NORMAL);
  // Every state change reached the visual hook before it was stored.
  EXPECT_EQ(b.applied, (std::vector<int>{1, 2, 3, 2, 1}));
}

// A press and its release in one poll, as a quick tap or a remote desktop's
// click arrives: the click is not lost and the button does not stay pressed,
// with deep processing or without it.
TEST_F(ButtonPrototype, PressAndReleaseReadInOnePollClickOnce) {
  for (const char* extra : {"", "IsDeepProcessing=\"0\""}) {
    SCOPED_TRACE(extra);
    buttons.clear();
    rig.moveTo(5, 5);
    rig.frame();
    JournalButton& b = button("b", 400, 300, 0.0f, extra);
    rig.moveTo(410, 305);
    rig.frame();
    journal.clear();
    rig.press();
    rig.release();
    rig.frame();
    EXPECT_EQ(journal, (Journal{"b unhover", "b press", "b release", "b hover", "b click"}));
    EXPECT_EQ(b.getState(), cButtonPrototype::STATE_HOVER);
    journal.clear();
    rig.frame(2);
    EXPECT_EQ(journal, Journal{}) << "nothing more once the frame has run";
    EXPECT_EQ(b.getState(), cButtonPrototype::STATE_HOVER);
    EXPECT_EQ(cButtonPrototype::getPendingAction(), cButtonPrototype::PENDING_NONE);
  }
  buttons.clear();
}

// The pointer arrives and clicks within one poll, as a tap, a tablet or an
// outside input tool delivers it: the poll hands out the buttons before the
// movement, and the click still reaches the deepest button under the pointer,
// whether the release comes in the same poll or the next.
TEST_F(ButtonPrototype, PointerThatArrivesAndPressesInOnePollClicksTheDeepestButton) {
  for (const bool releaseLater : {false, true}) {
    SCOPED_TRACE(releaseLater ? "release in the next poll" : "release in the same poll");
    buttons.clear();
    rig.moveTo(5, 5);
    rig.frame();
    JournalButton& low = button("low", 400, 300, 1.0f);
    JournalButton& high = button("high", 420, 300, 2.0f);
    journal.clear();
    rig.moveTo(410, 300);
    rig.press();
    if (releaseLater) rig.frame();
    rig.release();
    rig.frame();
    const Journal clicks = {"high click"};
    Journal got;
    for (const std::string& entry : journal) {
      if (entry.find("click") != std::string::npos) got.push_back(entry);
    }
    EXPECT_EQ(got, clicks);
    EXPECT_EQ(low.getState(), cButtonPrototype::STATE_NORMAL);
    EXPECT_EQ(high.getState(), cButtonPrototype::STATE_HOVER);
    EXPECT_EQ(cButtonPrototype::getCapturedButton(), &high);
  }
  buttons.clear();
}

TEST_F(ButtonPrototype, ReleaseOutsideGivesReleaseAndUnhoverWithoutClick) {
  JournalButton& b = button("b");
  rig.moveTo(400, 300);
  rig.frame();
  rig.press();
  rig.frame();
  journal.clear();
  rig.moveTo(700, 100);
  rig.release();
  rig.frame();
  EXPECT_EQ(journal, (Journal{"b release", "b unhover"}));
  EXPECT_EQ(b.getState(), cButtonPrototype::STATE_NORMAL);
}

TEST_F(ButtonPrototype, ConnectClickCallsAFunctionWithoutArguments) {
  JournalButton& b = button("b");
  int clicks = 0;
  boost::signals2::scoped_connection connection = b.connectClick([&clicks] { ++clicks; });
  rig.clickAt(400, 300);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonPrototype, DeepestOfOverlappingButtonsTakesHoverAndClick) {
  JournalButton& low = button("low", 400, 300, 1.0f);
  JournalButton& high = button("high", 420, 300, 2.0f);
  rig.clickAt(410, 300);
  // The lower button listens first and takes the capture first; the deeper one
  // takes it away (unhovering it) before either has hovered.
  EXPECT_EQ(journal, (Journal{"low unhover", "high hover", "high unhover", "high press", "high release", "high hover",
                              "high click"}));
  EXPECT_EQ(low.getState(), cButtonPrototype::STATE_NORMAL);

  // Leaving the deeper button for the part only the lower one covers gives the
  // lower one the pointer in the same movement, although it listens first.
  journal.clear();
  rig.moveTo(355, 300);
  rig.frame();
  EXPECT_EQ(journal, (Journal{"high unhover", "low hover"}));
  EXPECT_EQ(cButtonPrototype::getCapturedButton(), &low);
  EXPECT_EQ(high.getState(), cButtonPrototype::STATE_NORMAL);
}

TEST_F(ButtonPrototype, DeeperButtonTakesThePointerFromAHoveredOne) {
  JournalButton& low = button("low", 400, 300, 1.0f);
  rig.moveTo(400, 300);
  rig.frame();
  ASSERT_EQ(low.getState(), cButtonPrototype::STATE_HOVER);
  journal.clear();
  JournalButton& high = button("high", 400, 300, 2.0f);
  rig.moveTo(401, 300);
  rig.frame();
  EXPECT_EQ(journal, (Journal{"low unhover", "high hover"}));
  EXPECT_EQ(high.getState(), cButtonPrototype::STATE_HOVER);
}

TEST_F(ButtonPrototype, EqualDepthKeepsTheButtonCapturedFirst) {
  JournalButton& first = button("first", 400, 300, 1.0f);
  JournalButton& second = button("second", 410, 300, 1.0f);
  rig.clickAt(405, 300);
  EXPECT_EQ(journal,
            (Journal{"first hover", "first unhover", "first press", "first release", "first hover", "first click"}));
  EXPECT_EQ(second.getState(), cButtonPrototype::STATE_NORMAL);
  (void)first;
}

// A holder the pointer is no longer over keeps no claim on it, even when it
// listens after the button now under the pointer: the pointer jumping from it in
// one step, or the holder moving away (a walking unit) before the pointer moves.
TEST_F(ButtonPrototype, HolderThePointerLeftLetsAnEqualButtonTakeItAtOnce) {
  for (const bool holderMoves : {false, true}) {
    SCOPED_TRACE(holderMoves ? "the holder moved away" : "the pointer jumped");
    buttons.clear();
    rig.moveTo(5, 5);
    rig.frame();
    JournalButton& target = button("target", 600, 300, 1.0f);
    JournalButton& holder = button("holder", 200, 300, 1.0f);
    rig.moveTo(200, 300);
    rig.frame();
    ASSERT_EQ(cButtonPrototype::getCapturedButton(), &holder);
    if (holderMoves) holder.setPosition(cVector2(200, 500));
    journal.clear();
    rig.clickAt(600, 300);
    EXPECT_EQ(journal, (Journal{"holder unhover", "target hover", "target unhover", "target press", "target release",
                                "target hover", "target click"}));
    EXPECT_EQ(holder.getState(), cButtonPrototype::STATE_NORMAL);
    EXPECT_EQ(cButtonPrototype::getCapturedButton(), &target);
  }
}

// Dragged off while pressed (a slider's thumb), the holder keeps its press and
// gets its release: the button now under the pointer takes only the capture.
TEST_F(ButtonPrototype, PressedHolderDraggedOffStillGetsItsRelease) {
  JournalButton& target = button("target", 600, 300, 1.0f);
  JournalButton& holder = button("holder", 200, 300, 1.0f);
  rig.moveTo(200, 300);
  rig.frame();
  rig.press();
  rig.frame();
  ASSERT_EQ(holder.getState(), cButtonPrototype::STATE_PRESSED);
  journal.clear();
  rig.moveTo(600, 300);
  rig.frame();
  EXPECT_EQ(holder.getState(), cButtonPrototype::STATE_PRESSED);
  rig.release();
  rig.frame();
  EXPECT_EQ(journal, (Journal{"target hover", "holder release", "holder unhover"}));
  EXPECT_EQ(target.getState(), cButtonPrototype::STATE_HOVER);
}

TEST_F(ButtonPrototype, ButtonsWithoutDeepProcessingReactAtOnceEachOnItsOwn) {
  JournalButton& a = button("a", 400, 300, 1.0f, "IsDeepProcessing=\"0\"");
  JournalButton& b = button("b", 410, 300, 2.0f, "IsDeepProcessing=\"0\"");
  // A button that listens to the input and reads the states inside the poll,
  // before the update pass.
  std::vector<int> seen;
  boost::signals2::scoped_connection probe = rig.input->connectMouseValue(
      [&](Engine::eControl, int32_t) { seen = {a.getState(), b.getState()}; });
  rig.moveTo(405, 300);
  rig.frame();
  EXPECT_EQ(seen, (std::vector<int>{2, 2}));
  EXPECT_EQ(cButtonPrototype::getCapturedButton(), nullptr);
}

TEST_F(ButtonPrototype, DisabledAndHiddenButtonsIgnoreInput) {
  JournalButton& disabled = button("disabled", 200, 300);
  JournalButton& hidden = button("hidden", 600, 300);
  disabled.disable();
  hidden.hide();
  EXPECT_EQ(disabled.getState(), cButtonPrototype::STATE_DISABLED);
  EXPECT_EQ(hidden.getState(), cButtonPrototype::STATE_DISABLED);
  journal.clear();
  rig.clickAt(200, 300);
  rig.clickAt(600, 300);
  EXPECT_TRUE(journal.empty());

  // Enabled away from the pointer it turns normal; shown under the pointer it
  // hovers without any movement.
  disabled.enable();
  rig.frame();
  EXPECT_TRUE(journal.empty());
  hidden.show();
  rig.frame();
  EXPECT_EQ(journal, (Journal{"hidden hover"}));
  EXPECT_EQ(disabled.getState(), cButtonPrototype::STATE_NORMAL);
}

TEST_F(ButtonPrototype, DisablingTheCapturedButtonDropsItsPendingHover) {
  JournalButton& high = button("high", 400, 300, 2.0f);
  JournalButton& low = button("low", 400, 300, 1.0f);
  // Listens after the buttons: runs inside the poll, after the capture and
  // before the update that would carry the hover out.
  cButtonPrototype* capturedInPoll = nullptr;
  boost::signals2::scoped_connection probe = rig.input->connectMouseValue([&](Engine::eControl, int32_t) {
    capturedInPoll = cButtonPrototype::getCapturedButton();
    if (high.isEnabled()) high.disable();
  });
  rig.moveTo(400, 300);
  rig.frame();
  EXPECT_EQ(capturedInPoll, &high);
  EXPECT_EQ(cButtonPrototype::getCapturedButton(), nullptr);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(low.getState(), cButtonPrototype::STATE_NORMAL);
  EXPECT_EQ(high.getState(), cButtonPrototype::STATE_DISABLED);
  // The next movement gives the pointer to the remaining button.
  rig.moveTo(401, 300);
  rig.frame();
  EXPECT_EQ(journal, (Journal{"low hover"}));
}

TEST_F(ButtonPrototype, LockedPressedButtonFiresReleaseAndStaysPressed) {
  JournalButton& b = button("b");
  rig.moveTo(400, 300);
  rig.frame();
  rig.press();
  rig.frame();
  b.lock();
  journal.clear();
  rig.release();
  rig.frame();
  EXPECT_EQ(journal, (Journal{"b release"}));
  EXPECT_EQ(b.getState(), cButtonPrototype::STATE_PRESSED);
  b.unlock();
}

TEST_F(ButtonPrototype, InactiveButtonHoversButNeverPresses) {
  JournalButton& b = button("b");
  b.setInactive(true);
  EXPECT_EQ(b.applied.back(), 0);
  b.applied.clear();
  rig.clickAt(400, 300);
  rig.moveTo(700, 300);
  rig.frame();
  EXPECT_EQ(journal, (Journal{"b hover", "b unhover"}));
  // Each hover state is followed by the disabled look.
  EXPECT_EQ(b.applied, (std::vector<int>{2, 0, 0, 0, 1, 0, 0}));
  b.setInactive(false);
  EXPECT_EQ(b.applied.back(), cButtonPrototype::STATE_NORMAL);
}

TEST_F(ButtonPrototype, ClickSoundPlaysOnPressOrOnReleaseAndHoverSoundOnHover) {
  test::ScopedEnv noAudio("SDL_AUDIODRIVER", std::string("no-such-driver"));
  Engine::cResourceManager resources;
  RecordingSound sound(journal);
  sound.clickSound = resources.getSound("sounds/click.ogg");
  const std::string sounds = "<Sounds Click=\"sounds/click.ogg\" Hover=\"sounds/hover.ogg\"/>";

  struct Case {
    const char* name;
    const char* attributes;
    float releaseX;
    Journal expected;
  };
  const Case cases[] = {
      {"on press", "", 400, {"b hover", "sound hover", "sound click", "b unhover", "b press", "b release", "b hover",
                             "b click"}},
      {"on release", "SoundOnUnclick=\"1\"", 400, {"b hover", "sound hover", "b unhover", "b press", "b release",
                                                  "sound click", "b hover", "b click"}},
      {"on release outside", "SoundOnUnclick=\"1\"", 700, {"b hover", "sound hover", "b unhover", "b press",
                                                          "b release", "sound click", "b unhover"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    JournalButton& b = button("b", 400, 300, 0.0f, c.attributes, sounds);
    ASSERT_TRUE(b.getClickSound());
    ASSERT_TRUE(b.getHoverSound());
    rig.moveTo(400, 300);
    rig.frame();
    rig.press();
    rig.frame();
    rig.moveTo(c.releaseX, 300);
    rig.release();
    rig.frame();
    EXPECT_EQ(journal, c.expected);
    buttons.clear();
    rig.moveTo(5, 5);
    rig.frame();
  }
}

TEST_F(ButtonPrototype, CopyKeepsStateAndFlagsButHasItsOwnSignals) {
  JournalButton& b = button("b", 400, 300, 0.0f, "SoundOnUnclick=\"1\" IsDeepProcessing=\"0\"");
  b.setSoundsEnabled(false);
  cButtonPrototype copy(b);
  EXPECT_EQ(copy.getState(), b.getState());
  EXPECT_TRUE(copy.soundOnUnclick());
  EXPECT_FALSE(copy.deepProcessing());
  EXPECT_TRUE(copy.soundsEnabled());
  EXPECT_TRUE(copy.clickSignal.empty());
}

// --- hit mask ------------------------------------------------------------

class ButtonMask : public ButtonPrototype {
protected:
  MaskGraphics graphics;
};

TEST_F(ButtonMask, MaskDecidesInsideTheRectangle) {
  // 100 x 50 button, mask 10 x 5 with only its left half solid.
  graphics.mask = makeMask(10, 5, [](uint32_t x, uint32_t) { return x < 5; });
  JournalButton& b = button("b", 400, 300, 0.0f, "texture_mask=\"ui/mask.png\"");
  ASSERT_TRUE(b.usesMask());
  EXPECT_EQ(graphics.paths, (std::vector<std::string>{"ui/mask.png"}));

  struct Case {
    const char* name;
    bool inverceX;
    float angle;
    cVector2 point;
    bool inside;
  };
  const Case cases[] = {
      {"left half", false, 0, {370, 300}, true},
      {"right half", false, 0, {430, 300}, false},
      {"outside the rectangle", false, 0, {360, 330}, false},
      {"mirrored: right half shows the left", true, 0, {430, 300}, true},
      {"mirrored: left half shows the right", true, 0, {370, 300}, false},
      {"turned by 180", false, 180, {430, 300}, true},
      {"turned and mirrored", true, 180, {430, 300}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    b.setInverceX(c.inverceX);
    b.setAngle(c.angle);
    EXPECT_EQ(b.isPointInside(c.point), c.inside);
  }
}

TEST_F(ButtonMask, MirroredAndTurnedPointIsClampedIntoTheMask) {
  // A long thin button turned by 45 degrees and mirrored: the mirrored offset
  // turned lands far below the mask's last row for points the rectangle accepts.
  graphics.mask = makeMask(100, 20, [](uint32_t, uint32_t y) { return y == 19; });
  JournalButton& b = button("b", 400, 300, 0.0f, "size=\"100 20\" angle=\"45\" InverceX=\"1\" texture_mask=\"m.png\"");
  ASSERT_EQ(b.getSize(), cVector2(100, 20));
  ASSERT_TRUE(b.hitTest(cVector2(365, 335)));
  // Row 56 of 20 before clamping: the last row decides.
  EXPECT_TRUE(b.isPointInside(cVector2(365, 335)));
  graphics.mask = makeMask(100, 20, [](uint32_t, uint32_t y) { return y != 19; });
  JournalButton& other =
      button("other", 400, 300, 0.0f, "size=\"100 20\" angle=\"45\" InverceX=\"1\" texture_mask=\"m.png\"");
  EXPECT_FALSE(other.isPointInside(cVector2(365, 335)));
}

TEST_F(ButtonMask, EmptyMaskOrZeroSizeLeavesTheRectangleTest) {
  graphics.mask = Engine::cAlphaMask();
  JournalButton& unmasked = button("unmasked", 400, 300, 0.0f, "texture_mask=\"none.png\"");
  EXPECT_FALSE(unmasked.usesMask());
  EXPECT_TRUE(unmasked.isPointInside(cVector2(440, 300)));

  graphics.mask = makeMask(4, 4, [](uint32_t, uint32_t) { return false; });
  JournalButton& flat = button("flat", 400, 300, 0.0f, "texture_mask=\"m.png\"");
  ASSERT_TRUE(flat.usesMask());
  flat.setSize(cVector2(0, 0));
  EXPECT_TRUE(flat.isPointInside(cVector2(400, 300)));
  EXPECT_FALSE(flat.isPointInside(cVector2(401, 300)));
}

TEST_F(ButtonMask, ClickThroughTheMaskReachesOnlySolidPixels) {
  graphics.mask = makeMask(10, 5, [](uint32_t x, uint32_t) { return x < 5; });
  button("b", 400, 300, 0.0f, "texture_mask=\"ui/mask.png\"");
  rig.clickAt(430, 300);
  EXPECT_TRUE(journal.empty());
  rig.clickAt(370, 300);
  EXPECT_EQ(journal.back(), "b click");
}

} // namespace
