// The yes/no dialog: answers by click and by key release, the callbacks (the
// remover by default, custom ones that keep the dialog), the yes pause, the view
// kept disabled behind it, layouts without a child, and a missing layout file.
#include "engine/ui/YesNo.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/FileSystem.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/TextAnimButton.h"
#include "support/FakeFrameSource.h"
#include "support/FoundationServices.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"
#include "support/UiInputRig.h"
#include "support/SourceTree.h"

namespace {

using Engine::cView;
using Engine::cYesNo;

// Yes at (300, 400), no at (500, 400), each 100 x 50.
const char* const kButtons =
    "<YesButton Visible='1' Enable='1' position='300 400' size='100 50'/>"
    "<NoButton Visible='1' Enable='1' position='500 400' size='100 50'/>"
    "<Text Visible='1' String='Sure' position='400 250' size='300 100'/>";

// The callbacks are plain functions that get only the dialog, so their counts live here. The
// fixture's constructor zeroes them, and a loop inside one test has to do it again for each case.
int g_yes = 0;
int g_no = 0;
void countYes(cYesNo* dialog) {
  ++g_yes;
  // A custom callback replaces the default remover, so it has to remove the dialog itself; without
  // this call the dialog would live on, as it does with keepOnNo.
  cYesNo::remove(dialog);
}
void countNo(cYesNo* dialog) {
  ++g_no;
  cYesNo::remove(dialog);
}
// A no that keeps the dialog.
void keepOnNo(cYesNo*) { ++g_no; }

// Gives each test its own data directory with three layouts, the engine services built on it and a
// simulated mouse and keyboard. Dialogs open on top of that, and input.frame() moves everything
// forward.
class YesNo : public testing::Test {
protected:
  YesNo() {
    g_yes = 0;
    g_no = 0;
    test::writeConstants(dir.path());
    // This is the layout a dialog loads when it is given no name. Paused.xml differs from it only
    // in PauseYes, while NoNo.xml has neither a no button nor a text.
    dir.write("UI/YesNo.xml", std::string("<YesNo>") + kButtons + "</YesNo>");
    dir.write("UI/Paused.xml", std::string("<YesNo PauseYes='0.5'>") + kButtons + "</YesNo>");
    dir.write("UI/NoNo.xml",
              "<YesNo><YesButton Visible='1' Enable='1' position='300 400' size='100 50'/></YesNo>");
    services = std::make_unique<test::FoundationServices>(dir.path());
    // Parks the pointer away from both buttons, and runs a frame so that the position takes effect
    // before a dialog opens.
    input.moveTo(5, 5);
    input.frame();
  }

  // A dialog as an owner makes one: on the heap, shown and enabled.
  cYesNo* open(cView* behind = nullptr, const char* layout = nullptr) {
    // The caller gets a bare pointer. An answer normally ends in the dialog's deletion; a test
    // that leaves it unanswered, or keeps it by its callback, must delete it.
    auto* dialog = new cYesNo(behind, layout);
    dialog->show();
    dialog->enable();
    return dialog;
  }

  // A key pressed in one frame and released in the next.
  void tap(uint8_t key) {
    // The answer comes in the second frame, on the release. A removed dialog is already gone when
    // this returns, so its pointer is then good only for cView::isLive.
    input.devices->key(key, true);
    input.frame();
    input.devices->key(key, false);
    input.frame();
  }

  // Members are destroyed in reverse order: the input rig first, then the services, and only then
  // the directory they were built on.
  test::ScopedDataHome home;
  test::TempDir dir;
  std::unique_ptr<test::FoundationServices> services;
  test::UiInputRig input;
};

TEST_F(YesNo, LoadsTheDefaultLayoutIntoItsChildren) {
  // A dialog on the stack works here because nothing answers it; the default callbacks would queue
  // it for deletion.
  cYesNo dialog;
  EXPECT_EQ(dialog.getParent(), nullptr);
  EXPECT_EQ(dialog.getYesButton().getParent(), &dialog);
  EXPECT_EQ(dialog.getYesButton().getPosition(), Engine::cVector2(300, 400));
  EXPECT_EQ(dialog.getNoButton().getPosition(), Engine::cVector2(500, 400));
  EXPECT_EQ(dialog.getTextControl().getText(), L"Sure");
  // The default layout has no PauseYes attribute, which reads as no pause.
  EXPECT_FLOAT_EQ(dialog.getPauseYes(), 0.0f);
  dialog.setText(L"Delete the profile?");
  EXPECT_EQ(dialog.getTextControl().getText(), L"Delete the profile?");
}

TEST_F(YesNo, AnswersByClickAndByKeyRelease) {
  enum Action { CLICK_YES, CLICK_NO, ENTER, SPACE, ESCAPE };
  struct Case {
    const char* name;
    Action action;
    int yes;
    int no;
  };
  const Case cases[] = {
      {"ClickOnYes", CLICK_YES, 1, 0}, {"ClickOnNo", CLICK_NO, 0, 1}, {"Enter", ENTER, 1, 0},
      {"Space", SPACE, 1, 0},          {"Escape", ESCAPE, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is built once for the whole test, so the counts of the previous case would
    // otherwise carry over.
    g_yes = g_no = 0;
    cYesNo* dialog = open();
    dialog->setYesCallback(&countYes);
    dialog->setNoCallback(&countNo);
    switch (c.action) {
    case CLICK_YES: input.clickAt(300, 400); break;
    case CLICK_NO: input.clickAt(500, 400); break;
    case ENTER:
    case SPACE:
    case ESCAPE: {
      const uint8_t key = c.action == ENTER ? Engine::KEY_ENTER : c.action == SPACE ? Engine::KEY_SPACE
                                                                                    : Engine::KEY_ESCAPE;
      // The press alone answers nothing.
      input.devices->key(key, true);
      input.frame();
      EXPECT_EQ(g_yes + g_no, 0);
      input.devices->key(key, false);
      input.frame();
      break;
    }
    }
    // Both counts are checked, so an answer that ran the wrong callback, or both of them, fails as
    // well.
    EXPECT_EQ(g_yes, c.yes);
    EXPECT_EQ(g_no, c.no);
    EXPECT_FALSE(cView::isLive(dialog));
    // After ClickOnNo the pointer rests at (500, 400), on the no button; it is moved off so that
    // the next dialog doesn't open under it.
    input.moveTo(5, 5);
    input.frame();
  }
}

TEST_F(YesNo, DefaultCallbacksDeleteTheDialogAtTheFramesEnd) {
  cYesNo* yes = open();
  // Called directly, with no frame run, so the checks below see the state before the queue is
  // processed.
  yes->onYes();
  // Queued at once: its fade-out never gets drawn.
  EXPECT_EQ(cView::getDeleteQueue().count(yes), 1u);
  EXPECT_FALSE(yes->getVisibleFlag());

  cYesNo* no = open();
  // The two frames of this tap also process the queue that still holds the first dialog, so both
  // are gone afterwards.
  tap(Engine::KEY_ESCAPE);
  EXPECT_FALSE(cView::isLive(yes));
  EXPECT_FALSE(cView::isLive(no));
}

TEST_F(YesNo, ADisabledDialogIgnoresTheKeys) {
  cYesNo* dialog = open();
  dialog->setYesCallback(&countYes);
  dialog->setNoCallback(&countNo);
  dialog->disable();
  tap(Engine::KEY_ENTER);
  tap(Engine::KEY_ESCAPE);
  EXPECT_EQ(g_yes + g_no, 0);
  dialog->enable();
  // The count ends at 1, not 2: the Enter tapped while the dialog was disabled is dropped, not
  // kept for later.
  tap(Engine::KEY_SPACE);
  EXPECT_EQ(g_yes, 1);
}

TEST_F(YesNo, ACustomNoCallbackKeepsTheDialogHiddenAndDisabled) {
  cYesNo* dialog = open();
  dialog->setNoCallback(&keepOnNo);
  tap(Engine::KEY_ESCAPE);
  // Extra frames give a deferred deletion time to happen, so that finding the dialog alive means
  // it was really kept.
  input.frame(3);
  ASSERT_TRUE(cView::isLive(dialog));
  EXPECT_EQ(g_no, 1);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(dialog->isEnabled());
  EXPECT_EQ(cView::getDeleteQueue().count(dialog), 0u);
  // Hidden: the keys reach it no more.
  tap(Engine::KEY_ESCAPE);
  EXPECT_EQ(g_no, 1);
  // The callback never removed it, so the test still owns it.
  delete dialog;
}

TEST_F(YesNo, NullCallbacksAnswerWithoutCalling) {
  cYesNo* dialog = open();
  dialog->setYesCallback(nullptr);
  tap(Engine::KEY_ENTER);
  // The fade-out-and-delete alone ends it.
  EXPECT_FALSE(dialog->isEnabled());
  EXPECT_EQ(dialog->getFadeMode(), cView::FADE_OUT_DELETE);
  input.frame(10);
  EXPECT_FALSE(cView::isLive(dialog));
}

TEST_F(YesNo, ThePauseHoldsTheYesButtonAfterEachShowing) {
  input.timer->step = 0.125f;
  cYesNo* dialog = open(nullptr, "UI/Paused.xml");
  dialog->setYesCallback(&countYes);
  Engine::cTextAnimButton& yes = dialog->getYesButton();
  for (int frame = 1; frame <= 4; ++frame) {
    input.frame();
    EXPECT_FALSE(yes.isEnabled()) << "frame " << frame;
  }
  input.frame();
  EXPECT_TRUE(yes.isEnabled());
  EXPECT_FLOAT_EQ(dialog->getPauseTime(), -0.1f);

  // Showing again restarts the pause, and Enter answers during it.
  dialog->hide();
  // The button was enabled by now, so finding it disabled one frame later shows that the pause
  // belongs to each showing and not to the dialog's first one.
  dialog->show();
  input.frame();
  EXPECT_FALSE(yes.isEnabled());
  // The frame above and the tap's two make three since the showing, within the four that hold the
  // button. The key therefore answers without going through the enabled state of the button.
  tap(Engine::KEY_ENTER);
  EXPECT_EQ(g_yes, 1);
}

TEST_F(YesNo, WithoutAPauseTheYesButtonIsLeftAlone) {
  cYesNo* dialog = open();
  // Disabled by hand: a dialog that set the button's state in every frame, pause or not, would
  // turn it back on within the five frames.
  dialog->getYesButton().disable();
  input.frame(5);
  EXPECT_FALSE(dialog->getYesButton().getEnabledFlag());
  dialog->getYesButton().enable();
  input.frame(5);
  EXPECT_TRUE(dialog->getYesButton().isEnabled());
  delete dialog;
}

TEST_F(YesNo, KeepsTheViewBehindDisabledWhileEnabled) {
  // Declared before the dialog and kept on the stack, so it is still there when the dialog gives
  // it back.
  cView behind;
  behind.show();
  behind.enable();
  cYesNo* dialog = open(&behind);
  EXPECT_FALSE(behind.isEnabled());
  // Enabled from elsewhere: undone on the next frame.
  behind.enable();
  input.frame();
  EXPECT_FALSE(behind.isEnabled());
  // Disabling gives the view back at once, and enabling takes it again; no frame is needed for
  // either.
  dialog->disable();
  EXPECT_TRUE(behind.isEnabled());
  dialog->enable();
  EXPECT_FALSE(behind.isEnabled());
  tap(Engine::KEY_ESCAPE);
  EXPECT_FALSE(cView::isLive(dialog));
  EXPECT_TRUE(behind.isEnabled());
}

TEST_F(YesNo, GivesTheViewBehindBackHoweverItEnds) {
  struct Case {
    const char* name;
    void (*end)(cYesNo*);
  };
  // Neither way goes through an answer, so the view can only be given back by the deletion itself.
  const Case cases[] = {
      {"DeletedWhileEnabled", [](cYesNo* d) { delete d; }},
      {"QueuedWhileEnabled", [](cYesNo* d) {
         cView::deleteLater(d);
         // Processes the queue by hand instead of running a frame, so nothing but the deletion
         // happens before the check.
         cView::processDeferredDeletes();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cView behind;
    behind.show();
    behind.enable();
    cYesNo* dialog = open(&behind);
    ASSERT_FALSE(behind.isEnabled());
    c.end(dialog);
    EXPECT_TRUE(behind.isEnabled());
  }
}

TEST_F(YesNo, AViewBehindThatDiesFirstIsLeftAlone) {
  auto* behind = new cView;
  behind->show();
  behind->enable();
  cYesNo* dialog = open(behind);
  // The frame after this would disable the view again and the answer would give it back; both have
  // to notice that it no longer exists.
  delete behind;
  input.frame();
  tap(Engine::KEY_ESCAPE);
  EXPECT_FALSE(cView::isLive(dialog));
}

TEST_F(YesNo, WithoutAViewBehindNothingElseChanges) {
  cView other;
  other.show();
  other.enable();
  cYesNo* dialog = open(nullptr);
  EXPECT_EQ(dialog->getViewBehind(), nullptr);
  input.frame(2);
  tap(Engine::KEY_ENTER);
  EXPECT_FALSE(cView::isLive(dialog));
  EXPECT_TRUE(other.isEnabled());
}

TEST_F(YesNo, ALayoutWithoutANoButtonStillAnswersNoByEscape) {
  cYesNo* dialog = open(nullptr, "UI/NoNo.xml");
  dialog->setNoCallback(&countNo);
  // The button object exists even though the layout lacks its element; it just stays hidden, so
  // getNoButton can still be called.
  EXPECT_FALSE(dialog->getNoButton().getVisibleFlag());
  EXPECT_TRUE(dialog->getYesButton().getVisibleFlag());
  tap(Engine::KEY_ESCAPE);
  EXPECT_EQ(g_no, 1);
  EXPECT_FALSE(cView::isLive(dialog));
}

TEST_F(YesNo, AMissingLayoutFileThrows) {
  EXPECT_ANY_THROW(cYesNo(nullptr, "UI/Missing.xml"));
}

} // namespace

namespace {

using test::shippedDataRoot;

// Works on the data the program ships instead of the fixture's small layouts, so it fails when an
// edit there drops a picture, a label or a glyph.
TEST(YesNoShipped, TheShippedLayoutLoadsItsButtonsTextAndPanel) {
  test::ScopedDataHome home;
  test::FakeFrameSource frames;
  test::FoundationServices services(shippedDataRoot());
  test::UiInputRig input;

  // Every picture and font the shipped layouts name is there.
  for (const char* art : {"UI/art/panel.png", "UI/art/button.png", "UI/art/field.png", "UI/art/list.png",
                          "UI/art/logo.png", "UI/art/font.png", "UI/art/font.fnt"})
    EXPECT_TRUE(services.files().exists(art)) << art;

  cYesNo dialog;
  // Unlike the fixture's default layout, the shipped one must set a yes pause.
  EXPECT_GT(dialog.getShowTime(), 0.0f);
  EXPECT_GT(dialog.getPauseYes(), 0.0f);
  ASSERT_EQ(dialog.getBackViews().size(), 1u);

  Engine::cTextAnimButton* buttons[] = {&dialog.getYesButton(), &dialog.getNoButton()};
  const wchar_t* labels[] = {L"Yes", L"No"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    Engine::cTextAnimButton& button = *buttons[i];
    EXPECT_TRUE(button.getVisibleFlag());
    EXPECT_TRUE(button.getEnabledFlag());
    EXPECT_EQ(button.getLabel().getText(), labels[i]);
    // The label's font covers what it says.
    for (wchar_t ch : std::wstring(labels[i])) EXPECT_TRUE(button.getLabel().hasGlyph(ch));
    EXPECT_EQ(button.getAnimColumns(), 4u);
    EXPECT_EQ(button.getFramesCount(), 4u);
  }
  EXPECT_LT(dialog.getYesButton().getPosition().x, dialog.getNoButton().getPosition().x);
  // Checked before setText below replaces the text that came from the layout.
  EXPECT_FALSE(dialog.getTextControl().getText().empty());

  // Shown and answered like any dialog.
  dialog.setYesCallback(nullptr);
  dialog.setNoCallback(nullptr);
  dialog.show();
  dialog.enable();
  dialog.setText(L"Delete the profile?");
  EXPECT_EQ(dialog.getTextControl().getText(), L"Delete the profile?");
  input.devices->key(Engine::KEY_ESCAPE, true);
  input.frame();
  input.devices->key(Engine::KEY_ESCAPE, false);
  input.frame();
  EXPECT_FALSE(dialog.isVisible());
}

} // namespace
