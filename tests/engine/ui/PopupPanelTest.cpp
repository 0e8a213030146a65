// The popup panel: the operation table from every state, fades over frames
// with the level handed down to every control below, the ends of a fade
// (hooks, hiding, deletion), reversals, hiding by hand, and zero-length fades.
#include "engine/ui/PopupPanel.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/Picture.h"
#include "support/FakeFrameSource.h"
#include "support/UiInputRig.h"

namespace {

using Engine::cPopupPanel;
using Engine::cView;

// Counts the hooks; keeps the base behaviour.
class CountingPopup : public cPopupPanel {
public:
  // The count goes up first and the base version runs after it, so the panel behaves as an
  // uncounted one would.
  void onPopupShown() override {
    ++shown;
    cPopupPanel::onPopupShown();
  }
  void onPopupHidden() override {
    ++hidden;
    cPopupPanel::onPopupHidden();
  }
  int shown = 0;
  int hidden = 0;
};

// The queue is keyed by non-const pointers, hence the cast. The view is looked up by address and
// not dereferenced here.
bool queued(const cView* view) { return cView::getDeleteQueue().count(const_cast<cView*>(view)) != 0; }

// A shown, enabled popup (ShowTime 2 s, HideTime 4 s) over a picture and a
// picture inside a plain view; frames of 0.5 s.
class PopupPanel : public testing::Test {
protected:
  // At 0.5 s a frame, a fade-in gains 0.25 of level per frame and takes 4 frames; a fade-out loses
  // 0.125 and takes 8. Most frame counts below follow from this. The panel must be enabled because
  // a disabled one does not advance its fade.
  PopupPanel() {
    input.timer->step = 0.5f;
    popup = new CountingPopup;
    popup->setShowTime(2.0f);
    popup->setHideTime(4.0f);
    picture = new Engine::cPicture(popup);
    // The plain view in between shows that the level goes down the whole tree and not just to
    // direct children.
    auto* group = new cView(popup);
    nested = new Engine::cPicture(group);
    popup->show();
    popup->enable();
  }
  // A test may have closed the panel. One already gone must not be deleted again, and one still in
  // the delete queue is left to the queue. isLive is asked first, so the queue is searched only
  // for a live panel.
  ~PopupPanel() override {
    if (cView::isLive(popup) && !queued(popup)) delete popup;
  }

  // The panel's level and the alpha of both pictures, the direct child and the nested one, must
  // agree.
  void expectLevel(float level) {
    EXPECT_FLOAT_EQ(popup->getLevel(), level);
    EXPECT_FLOAT_EQ(picture->getAlpha(), level);
    EXPECT_FLOAT_EQ(nested->getAlpha(), level);
  }

  test::UiInputRig input;
  CountingPopup* popup;
  Engine::cPicture* picture;
  Engine::cPicture* nested;
};

// The level is 0 while the pictures stay at alpha 1: an idle panel does not hand its level down,
// so controls are not blanked before the first fade.
TEST_F(PopupPanel, StartsIdleWithTheControlsBelowUntouched) {
  EXPECT_EQ(popup->getState(), cPopupPanel::STATE_IDLE);
  EXPECT_FLOAT_EQ(popup->getLevel(), 0.0f);
  EXPECT_FLOAT_EQ(picture->getAlpha(), 1.0f);
  input.frame(3);
  EXPECT_FLOAT_EQ(picture->getAlpha(), 1.0f);
}

// A reversal scales the new fade by the distance left to cover. Showing with 1.5 of 2 s left is at
// level 0.25, so hiding takes 4 * 0.25 = 1 s. Hiding with 3.5 of 4 s left is at 0.875, so showing
// takes 2 * 0.125 = 0.25 s. Hide and close run the same way, so changing between them keeps the
// 3.5 s.
TEST_F(PopupPanel, EveryOperationFromEveryState) {
  enum Start { SHOWING, HIDING, CLOSING, IDLE_AT_1, IDLE_AT_0 };
  enum Op { SHOW, HIDE, CLOSE };
  struct Case {
    const char* name;
    Start start;
    Op op;
    cPopupPanel::eState state;
    float remaining;
  };
  // Starting points: showing with 1.5 s left, hiding or closing from level 1
  // with 3.5 s left, idle after a finished fade-in (level 1) or fresh (level 0).
  const Case cases[] = {
      {"ShowWhileShowing", SHOWING, SHOW, cPopupPanel::STATE_SHOWING, 1.5f},
      {"HideWhileShowing", SHOWING, HIDE, cPopupPanel::STATE_HIDING, 1.0f},
      {"CloseWhileShowing", SHOWING, CLOSE, cPopupPanel::STATE_CLOSING, 1.0f},
      {"ShowWhileHiding", HIDING, SHOW, cPopupPanel::STATE_SHOWING, 0.25f},
      {"HideWhileHiding", HIDING, HIDE, cPopupPanel::STATE_HIDING, 3.5f},
      {"CloseWhileHiding", HIDING, CLOSE, cPopupPanel::STATE_CLOSING, 3.5f},
      {"ShowWhileClosing", CLOSING, SHOW, cPopupPanel::STATE_SHOWING, 0.25f},
      {"HideWhileClosing", CLOSING, HIDE, cPopupPanel::STATE_HIDING, 3.5f},
      {"CloseWhileClosing", CLOSING, CLOSE, cPopupPanel::STATE_CLOSING, 3.5f},
      {"ShowWhenIdleRestartsFromZero", IDLE_AT_1, SHOW, cPopupPanel::STATE_SHOWING, 2.0f},
      {"HideWhenIdleAtFullLevel", IDLE_AT_1, HIDE, cPopupPanel::STATE_HIDING, 4.0f},
      {"CloseWhenIdle", IDLE_AT_1, CLOSE, cPopupPanel::STATE_CLOSING, 4.0f},
      {"HideWhenIdleAtLevelZero", IDLE_AT_0, HIDE, cPopupPanel::STATE_HIDING, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* p = new cPopupPanel;
    p->setShowTime(2.0f);
    p->setHideTime(4.0f);
    p->show();
    p->enable();
    // Showing gets one frame, leaving 1.5 s. The other starts first finish the fade-in with 4
    // frames; hiding and closing then run one frame, leaving 3.5 s, and the idle start runs none.
    if (c.start != IDLE_AT_0) {
      p->showPopup();
      if (c.start != SHOWING) input.frame(4);
      if (c.start == HIDING) p->hidePopup();
      if (c.start == CLOSING) p->closePopup();
      if (c.start != IDLE_AT_1) input.frame();
    }
    // Read before the operation, because a reversal must go on from this level without a jump.
    const float before = p->getLevel();
    switch (c.op) {
    case SHOW: p->showPopup(); break;
    case HIDE: p->hidePopup(); break;
    case CLOSE: p->closePopup(); break;
    }
    EXPECT_EQ(p->getState(), c.state);
    EXPECT_FLOAT_EQ(p->getRemaining(), c.remaining);
    EXPECT_TRUE(p->getVisibleFlag());
    // Only a fresh start from idle moves the level; reversals continue from it.
    EXPECT_FLOAT_EQ(p->getLevel(), c.start == IDLE_AT_1 && c.op == SHOW ? 0.0f : before);
    // No frame runs after the operation, so a closing panel has not deleted itself and this delete
    // is the only one.
    delete p;
  }
}

TEST_F(PopupPanel, FadesInThenOutHandingTheLevelDown) {
  popup->showPopup();
  // The call itself hands level 0 down, before any frame, so the pictures do not flash at full
  // alpha.
  expectLevel(0.0f);
  const float fadeIn[] = {0.25f, 0.5f, 0.75f};
  for (float level : fadeIn) {
    input.frame();
    expectLevel(level);
  }
  // Three frames leave the fade unfinished; the hook belongs to the frame that reaches level 1.
  EXPECT_EQ(popup->shown, 0);
  input.frame();
  expectLevel(1.0f);
  EXPECT_EQ(popup->shown, 1);
  EXPECT_EQ(popup->getState(), cPopupPanel::STATE_IDLE);
  // The panel's own fade alpha is not the level.
  EXPECT_FLOAT_EQ(popup->getViewAlpha(), 1.0f);

  popup->hidePopup();
  // Seven frames are 3.5 of the 4 s, which leaves 0.5 / 4 = 0.125. The panel must stay visible
  // until the eighth.
  input.frame(7);
  expectLevel(0.125f);
  EXPECT_TRUE(popup->isVisible());
  input.frame();
  expectLevel(0.0f);
  EXPECT_EQ(popup->hidden, 1);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(popup->getState(), cPopupPanel::STATE_IDLE);
  EXPECT_FALSE(queued(popup));
}

// Seven of the eight frames pass with the panel still enabled and not queued; disabling and
// deletion both belong to the last one.
TEST_F(PopupPanel, ClosingEndsDisabledAndDeletedWithoutAHook) {
  popup->showPopup();
  input.frame(4);
  popup->closePopup();
  input.frame(7);
  expectLevel(0.125f);
  EXPECT_TRUE(popup->isEnabled());
  EXPECT_FALSE(queued(popup));
  int disabled = 0;
  int hidden = 0;
  // Connected just before the final frame, so the counters hold what that frame raises. They are
  // captured by reference and outlive the panel.
  popup->disableSignal.connect([&](cView*) { ++disabled; });
  popup->hideSignal.connect([&](cView*) { ++hidden; });
  cView* const address = popup;
  // The last frame disables and queues the panel; the frame's end deletes it.
  input.frame();
  EXPECT_FALSE(cView::isLive(address));
  EXPECT_EQ(disabled, 1);
  EXPECT_EQ(hidden, 0);
}

// Two frames of closing leave 3 s. Hiding takes over that remainder, so six more frames finish it,
// and the panel ends hidden but alive.
TEST_F(PopupPanel, HidingDuringACloseCancelsTheDeletion) {
  popup->showPopup();
  input.frame(4);
  popup->closePopup();
  input.frame(2);
  popup->hidePopup();
  input.frame(6);
  ASSERT_TRUE(cView::isLive(popup));
  EXPECT_FALSE(queued(popup));
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(popup->hidden, 1);
}

// Four frames of hiding bring the level to 0.5, so the way back takes 2 * 0.5 = 1 s, which is two
// frames.
TEST_F(PopupPanel, AFadeOutReversedHalfwayTakesHalfTheShowTimeBack) {
  popup->showPopup();
  input.frame(4);
  popup->hidePopup();
  input.frame(4);
  expectLevel(0.5f);
  popup->showPopup();
  EXPECT_FLOAT_EQ(popup->getRemaining(), 1.0f);
  input.frame();
  expectLevel(0.75f);
  input.frame();
  expectLevel(1.0f);
  // One call for the first full fade-in and one for the reversed fade.
  EXPECT_EQ(popup->shown, 2);
  EXPECT_EQ(popup->getState(), cPopupPanel::STATE_IDLE);
}

// One frame of showing reaches 0.25, and that level stays when hide drops the fade. Six more
// frames would be enough to finish a resumed fade, so the unchanged level proves it is gone.
TEST_F(PopupPanel, HidingByHandDropsTheFadeAndShowingDoesNotResumeIt) {
  popup->showPopup();
  input.frame();
  popup->hide();
  EXPECT_EQ(popup->getState(), cPopupPanel::STATE_IDLE);
  popup->show();
  // Enabling rules out a merely paused fade as the reason why the level stands still.
  popup->enable();
  input.frame(6);
  expectLevel(0.25f);
  EXPECT_EQ(popup->shown, 0);
}

// Ten disabled frames are 5 s, longer than the whole fade, yet the level holds at 0.25. The three
// frames after enabling cover the remaining 1.5 s.
TEST_F(PopupPanel, AFadePausesWhileThePanelIsDisabled) {
  popup->showPopup();
  input.frame();
  popup->disable();
  input.frame(10);
  expectLevel(0.25f);
  popup->enable();
  input.frame(3);
  expectLevel(1.0f);
  EXPECT_EQ(popup->shown, 1);
}

// A fade of no length ends on its next frame, and reversing one neither divides
// by zero nor stalls: it counts as finished, so the reverse fade runs in full.
TEST_F(PopupPanel, ZeroLengthFadesEndAtOnceAndReverseToAFullFade) {
  enum Op { SHOW, HIDE, CLOSE };
  struct Case {
    const char* name;
    float showTime;
    float hideTime;
    Op first;
    Op second;
    cPopupPanel::eState state;
    float remaining;
    int framesToIdle;
    float endLevel;
  };
  // The two operations follow each other with no frame between them. A first fade without length
  // counts as done, so a 2 s reverse fade needs 2 / 0.5 = 4 frames. A time of -1 is reported
  // unchanged as the remaining time but still ends on the next frame.
  const Case cases[] = {
      {"HideWithoutHideTimeReversedByShow", 2.0f, 0.0f, HIDE, SHOW, cPopupPanel::STATE_SHOWING, 2.0f, 4, 1.0f},
      {"CloseWithoutHideTimeReversedByShow", 2.0f, 0.0f, CLOSE, SHOW, cPopupPanel::STATE_SHOWING, 2.0f, 4, 1.0f},
      {"ShowWithoutShowTimeReversedByHide", 0.0f, 2.0f, SHOW, HIDE, cPopupPanel::STATE_HIDING, 2.0f, 4, 0.0f},
      {"ShowWithoutShowTimeReversedByClose", 0.0f, 2.0f, SHOW, CLOSE, cPopupPanel::STATE_CLOSING, 2.0f, 4, 0.0f},
      {"BothWithoutTimeShowThenHide", 0.0f, 0.0f, SHOW, HIDE, cPopupPanel::STATE_HIDING, 0.0f, 1, 0.0f},
      {"BothWithoutTimeHideThenShow", 0.0f, 0.0f, HIDE, SHOW, cPopupPanel::STATE_SHOWING, 0.0f, 1, 1.0f},
      {"NegativeTimesCountAsNone", -1.0f, -1.0f, HIDE, SHOW, cPopupPanel::STATE_SHOWING, -1.0f, 1, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* p = new CountingPopup;
    // The result is not kept: the panel is the parent, and the picture gives the fade a control to
    // hand its level to.
    new Engine::cPicture(p);
    p->setShowTime(c.showTime);
    p->setHideTime(c.hideTime);
    p->show();
    p->enable();
    for (Op op : {c.first, c.second}) {
      switch (op) {
      case SHOW: p->showPopup(); break;
      case HIDE: p->hidePopup(); break;
      case CLOSE: p->closePopup(); break;
      }
    }
    EXPECT_EQ(p->getState(), c.state);
    // A division by a zero fade time would show here as infinity or NaN.
    ASSERT_TRUE(std::isfinite(p->getRemaining()));
    EXPECT_FLOAT_EQ(p->getRemaining(), c.remaining);
    // For a fade due to end after one frame this asks for zero frames, so the state is checked
    // before any time has passed.
    input.frame(c.framesToIdle - 1);
    EXPECT_NE(p->getState(), cPopupPanel::STATE_IDLE);
    EXPECT_TRUE(std::isfinite(p->getLevel()));
    input.frame();
    // Found out before the pointer is used again, since the last frame of a close deletes the
    // panel. The closing case then skips the checks and the delete below.
    const bool deleted = !cView::isLive(p);
    if (c.state == cPopupPanel::STATE_CLOSING) {
      EXPECT_TRUE(deleted);
      continue;
    }
    ASSERT_FALSE(deleted);
    EXPECT_EQ(p->getState(), cPopupPanel::STATE_IDLE);
    EXPECT_FLOAT_EQ(p->getLevel(), c.endLevel);
    delete p;
  }
}

// The fade does not end inside showPopup: it waits with 0 s remaining, and the next frame takes
// the level from 0 to 1 and calls the hook.
TEST_F(PopupPanel, AZeroLengthFadeEndsOnItsFirstFrame) {
  popup->setShowTime(0.0f);
  popup->showPopup();
  EXPECT_FLOAT_EQ(popup->getRemaining(), 0.0f);
  input.frame();
  expectLevel(1.0f);
  EXPECT_EQ(popup->shown, 1);
}

// HideTime gives no new value, so the 3 s set beforehand stay and do not fall back to the default
// of 1 s. The Background group is built too, so the popup's load includes the panel's own.
TEST_F(PopupPanel, LoadsFadeTimesKeepingMissingOnes) {
  cPopupPanel p;
  p.setHideTime(3.0f);
  p.loadXML(test::layout("<popup ShowTime='0.5' HideTime=''><Background><a/></Background></popup>"));
  EXPECT_FLOAT_EQ(p.getShowTime(), 0.5f);
  EXPECT_FLOAT_EQ(p.getHideTime(), 3.0f);
  EXPECT_EQ(p.getBackViews().size(), 1u);

  cPopupPanel defaults;
  EXPECT_FLOAT_EQ(defaults.getShowTime(), 1.0f);
  EXPECT_FLOAT_EQ(defaults.getHideTime(), 1.0f);
}

} // namespace
