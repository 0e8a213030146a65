// Dialog states over recording states and the scripted frame loop: depth by
// the number of states, pop on hide, Escape under every combination of the
// three flags, pause and resume, fresh views after each push, and the order
// of the pop against the handlers a pusher connects.
#include "game/states/DialogState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Control.h"
#include "game/states/GameEngine.h"
#include "support/ScopedEnv.h"
#include "support/UiInputRig.h"

namespace {

using Journal = std::vector<std::string>;

// One list for the whole test program, made on first use. It outlives each test, so the fixture
// clears it before a test starts.
Journal& journal() {
  static Journal lines;
  return lines;
}

// Stands at the bottom of the stack in these tests. The dialog states write nothing to the
// journal, so its lines show just what their pushes and pops did to the state below them.
class BaseState : public CGameState {
public:
  void Init() override { journal().push_back("base Init"); }
  void Cleanup() override { journal().push_back("base Cleanup"); }
  void Pause() override { journal().push_back("base Pause"); }
  void Resume() override { journal().push_back("base Resume"); }
  void Update(CGameEngine&) override {}
};

// A small dialog: its own "button" hides it, a connection made when it is built.
class TestDialog : public Engine::cControl {
public:
  // The connection is made during construction, so it comes ahead of whatever a test connects to
  // the same signal later; the handler-order test rests on this. The counter goes up before it is
  // copied, so the first dialog gets 1. It is never reset, and both dialog types share it, so no
  // two dialogs carry the same number.
  explicit TestDialog(Engine::cView* parent) : Engine::cControl(parent), number(++built) {
    clicked.connect([this](Engine::cView*) { hide(); });
  }
  Signal clicked;
  const int number;
  static int built;
};
int TestDialog::built = 0;

// Two distinct types give two instantiations of the dialog state, each with its own instance, so
// one can be pushed over the other.
struct FirstDialog : TestDialog {
  using TestDialog::TestDialog;
};
struct SecondDialog : TestDialog {
  using TestDialog::TestDialog;
};

using FirstState = CDialogState<FirstDialog>;
using SecondState = CDialogState<SecondDialog>;

// The cast is unchecked and the parameter accepts any state: pass only the FirstState instance.
void setFlags(CGameState* state, bool hideOnPause, bool popOnClose, bool escapeCloses) {
  auto* dialog = static_cast<FirstState*>(state);
  dialog->setHideOnPause(hideOnPause);
  dialog->setPopOnClose(popOnClose);
  dialog->setEscapeCloses(escapeCloses);
}

class DialogState : public testing::Test {
protected:
  void SetUp() override {
    journal().clear();
    // The state instances outlive a test, so flags left by the previous one are put back here.
    FirstState::instance()->setHideOnPause(false);
    FirstState::instance()->setPopOnClose(true);
    FirstState::instance()->setEscapeCloses(false);
    SecondState::instance()->setHideOnPause(false);
    SecondState::instance()->setPopOnClose(true);
    SecondState::instance()->setEscapeCloses(false);
    engine.changeState(&base);
    // Drops the "base Init" that changeState has just written, so a test's journal begins with its
    // own first push.
    journal().clear();
  }
  // The engine is a singleton but the base state belongs to the fixture, so the stack must be
  // emptied, base included, before the fixture goes. The frame afterwards deletes the views those
  // pops let go.
  void TearDown() override {
    while (engine.getStateCount() > 0) engine.popState();
    rig.frame();
  }

  // Escape goes down and comes up; its code fires on the release.
  void escape() {
    // Press and release get a frame each, so the input code sees two separate changes.
    rig.devices->key(1, true);
    rig.frame();
    rig.devices->key(1, false);
    rig.frame();
  }

  test::UiInputRig rig;
  CGameEngine& engine = CGameEngine::instance();
  BaseState base;
};

TEST_F(DialogState, DialogsLieAboveEveryStateBelowThem) {
  engine.pushState(FirstState::instance());
  const auto first = FirstState::instance()->getDialog();
  ASSERT_TRUE(first);
  // With the base below it the first dialog is the second state and lies at 12000; the next one,
  // third on the stack, lies 1000 higher.
  EXPECT_EQ(first->getDeep(), 12000.0f);
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(first->isEnabled());

  engine.pushState(SecondState::instance());
  EXPECT_EQ(SecondState::instance()->getDialog()->getDeep(), 13000.0f);
  // Paused under another dialog: still shown, but takes no input.
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(first->isEnabled());
}

TEST_F(DialogState, HidingTheDialogPopsItsStateAndLetsTheViewGo) {
  engine.pushState(FirstState::instance());
  auto dialog = FirstState::instance()->getDialog();
  dialog->hide();
  // The pop happens inside hide() itself: no frame has run in between.
  EXPECT_EQ(engine.getStateCount(), 1u);
  EXPECT_EQ(journal(), (Journal{"base Pause", "base Resume"}));
  EXPECT_FALSE(FirstState::instance()->getDialog());
  Engine::cView* view = dialog.get();
  // This was the last reference. Letting it go queues the view instead of deleting it at once, and
  // the queue is searched by address alone.
  dialog.reset();
  EXPECT_EQ(Engine::cView::getDeleteQueue().count(view), 1u);
}

TEST_F(DialogState, AHideUnderAnotherStateTakesOffOnlyItsOwnState) {
  engine.pushState(FirstState::instance());
  auto first = FirstState::instance()->getDialog();
  engine.pushState(SecondState::instance());
  const auto second = SecondState::instance()->getDialog();
  // Forgets the "base Pause" of the first push, so the empty journal below proves that the base
  // was not touched.
  journal().clear();

  first->hide();
  EXPECT_EQ(engine.getStateCount(), 2u);
  EXPECT_EQ(engine.getTopState(), SecondState::instance());
  EXPECT_FALSE(engine.hasState(FirstState::instance()));
  EXPECT_FALSE(FirstState::instance()->getDialog());
  // The dialog on top goes on as it was; the state below is not resumed.
  EXPECT_EQ(SecondState::instance()->getDialog(), second);
  EXPECT_TRUE(second->isEnabled());
  EXPECT_TRUE(journal().empty());

  second->hide();
  EXPECT_EQ(engine.getStateCount(), 1u);
  // A single Resume for two hides: the base is resumed when it becomes the top again, not when the
  // state between went.
  EXPECT_EQ(journal(), (Journal{"base Resume"}));
}

TEST_F(DialogState, EscapeFollowsTheThreeFlags) {
  for (int flags = 0; flags < 8; ++flags) {
    // The three bits run through all combinations: 5 is 101 in binary, so hide on pause and Escape
    // closes are on and pop on close is off.
    const bool hideOnPause = flags & 4, popOnClose = flags & 2, escapeCloses = flags & 1;
    SCOPED_TRACE(testing::Message() << "hide on pause " << hideOnPause << ", pop on close " << popOnClose
                                    << ", Escape closes " << escapeCloses);
    setFlags(FirstState::instance(), hideOnPause, popOnClose, escapeCloses);
    // Taken for 6 and 7; the values 0 to 5 go on to the Escape check.
    if (hideOnPause && popOnClose) {
      // A pause would hide the dialog and so pop the state pushed over it.
      EXPECT_THROW(engine.pushState(FirstState::instance()), std::string);
      engine.popState();
      continue;
    }
    engine.pushState(FirstState::instance());
    auto dialog = FirstState::instance()->getDialog();
    bool hidden = false;
    dialog->hideSignal.connect([&](Engine::cView*) { hidden = true; });
    escape();
    EXPECT_EQ(engine.getStateCount(), escapeCloses ? 1u : 2u);
    // Escape can take the state off without the hide signal reaching this handler: flags 1 leave
    // one state and hidden false, flags 3 leave one state and hidden true.
    EXPECT_EQ(hidden, escapeCloses && popOnClose);
    while (engine.getStateCount() > 1) engine.popState();
  }
}

TEST_F(DialogState, PauseDropsEscapeAndResumeBringsItBackOnlyWhereEscapeCloses) {
  for (const bool firstCloses : {true, false}) {
    SCOPED_TRACE(firstCloses);
    FirstState::instance()->setEscapeCloses(firstCloses);
    engine.pushState(FirstState::instance());
    engine.pushState(SecondState::instance());
    escape();  // the second does not close on Escape; the paused first hears nothing
    EXPECT_EQ(engine.getStateCount(), 3u);
    // Pops the second state, which resumes the first, so the next Escape is the first dialog's to
    // answer.
    SecondState::instance()->getDialog()->hide();
    EXPECT_EQ(engine.getStateCount(), 2u);
    EXPECT_TRUE(FirstState::instance()->getDialog()->isEnabled());
    escape();
    EXPECT_EQ(engine.getStateCount(), firstCloses ? 1u : 2u);
    while (engine.getStateCount() > 1) engine.popState();
  }
}

TEST_F(DialogState, HideOnPauseHidesUnderAnotherAndShowsAgain) {
  // Pop on close has to be off here, since together with hide on pause it makes the push throw.
  setFlags(FirstState::instance(), true, false, false);
  engine.pushState(FirstState::instance());
  const auto first = FirstState::instance()->getDialog();
  engine.pushState(SecondState::instance());
  EXPECT_FALSE(first->isVisible());
  // Base, first and second are all still there: the hide made by the pause popped nothing.
  EXPECT_EQ(engine.getStateCount(), 3u);
  engine.popState();
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(first->isEnabled());
}

TEST_F(DialogState, EveryPushBuildsAFreshViewThatOldWiringDoesNotReach) {
  engine.pushState(FirstState::instance());
  auto old = FirstState::instance()->getDialog();
  const int oldNumber = old->number;
  int oldHandlerRuns = 0;
  old->clicked.connect([&](Engine::cView*) { ++oldHandlerRuns; });
  old->hide();
  old.reset();
  rig.frame();  // the old view is deleted at the frame's safe point

  engine.pushState(FirstState::instance());
  const auto fresh = FirstState::instance()->getDialog();
  // Numbers are compared, not addresses, because a new view may be given the memory of the deleted
  // one.
  EXPECT_NE(fresh->number, oldNumber);
  fresh->clicked(fresh.get());
  EXPECT_EQ(oldHandlerRuns, 0);
  // The fresh dialog's own connection did run and popped its state, so the zero above does not
  // come from a dead signal.
  EXPECT_EQ(engine.getStateCount(), 1u);
}

TEST_F(DialogState, DialogClosedByItsOwnButtonIsPoppedBeforeThePushersHandlersRun) {
  engine.pushState(FirstState::instance());
  const auto dialog = FirstState::instance()->getDialog();
  // Zero means the handler never ran; 2 would mean it ran before the pop, and 1 that it ran after.
  unsigned countSeen = 0;
  dialog->clicked.connect([&](Engine::cView*) {
    countSeen = engine.getStateCount();
    journal().push_back("pusher's handler");
  });
  dialog->clicked(dialog.get());
  EXPECT_EQ(countSeen, 1u);
  EXPECT_EQ(journal(), (Journal{"base Pause", "base Resume", "pusher's handler"}));
}

TEST_F(DialogState, LifeStepsAreTracedToTheDebugOutput) {
  test::ScopedEnv debug("QUILLMOOR_DEBUG_OUTPUT", std::string("1"));
  testing::internal::CaptureStderr();
  // Called by hand, without a push, so the dialog can be looked at before Init shows it.
  SecondState::instance()->Create();
  // This reference keeps the view alive past its state's Cleanup, so its flags can still be read
  // at the end.
  const auto created = SecondState::instance()->getDialog();
  EXPECT_FALSE(created->getVisibleFlag());
  EXPECT_FALSE(created->getEnabledFlag());
  engine.pushState(SecondState::instance());
  engine.pushState(FirstState::instance());
  engine.popState();
  engine.popState();
  // In order: the second's Create, Init and Pause, the first's Init and Cleanup, then the second's
  // Resume and Cleanup. The first was pushed without a call to Create, and its push traces Init
  // alone.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "CDialogState Create\nCDialogState Init\nCDialogState Pause\nCDialogState Init\n"
            "CDialogState Cleanup\nCDialogState Resume\nCDialogState Cleanup\n");
  // Init used the dialog Create built, and showed it.
  EXPECT_TRUE(created->getVisibleFlag());
}

} // namespace
