// The main menu's profile panel in its dialog state over the real profile
// store: OK makes and selects a player and closes by hiding; Exit and Cancel
// close only while a player is listed; Delete asks with the panel shown but
// inert, and either answer gives it back.
#include "game/states/SelectProfileWrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/InputCodes.h"
#include "engine/core/Profiles.h"
#include "engine/platform/Logic.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/TextAnimButton.h"
#include "engine/ui/TextBox.h"
#include "engine/ui/View.h"
#include "engine/ui/YesNo.h"
#include "support/game/MenuLayouts.h"

namespace {

using ProfileState = CDialogState<cSelectProfileWrapper>;


std::vector<std::string> calls;
void okCalled() { calls.push_back("ok with " + std::to_string(CGameEngine::instance().getStateCount()) + " states"); }
void cancelCalled() { calls.push_back("cancel"); }

std::vector<std::wstring> storedNames() {
  std::vector<std::wstring> names;
  if (const Engine::cProfiles* store = Engine::getProfiles()) store->getNames(names);
  return names;
}

class SelectProfileWrapperTest : public testing::Test {
protected:
  SelectProfileWrapperTest() {
    test::addMenuFontFrame(frames);
    calls.clear();
    ProfileState::instance()->setHideOnPause(false);
    ProfileState::instance()->setPopOnClose(true);
  }
  ~SelectProfileWrapperTest() override {
    while (rig.engine().getStateCount() > 0) rig.engine().popState();
    Engine::cView::processDeferredDeletes();
    delete Engine::getProfiles();
  }

  // Each name made in turn; a store for current stays (none when empty).
  static void makeProfiles(const std::vector<std::wstring>& names, const std::wstring& current) {
    for (const std::wstring& name : names) {
      delete Engine::getProfiles();
      new Engine::cProfiles(name);
    }
    delete Engine::getProfiles();
    if (!current.empty()) new Engine::cProfiles(current);
  }

  cSelectProfileWrapper& open() {
    rig.engine().pushState(ProfileState::instance());
    cSelectProfileWrapper& panel = *ProfileState::instance()->getDialog();
    panel.okCallback = &okCalled;
    panel.cancelCallback = &cancelCalled;
    rig.ui.frame();
    return panel;
  }

  // The yes/no question that is live and shown, if any.
  static Engine::cYesNo* openQuestion() {
    for (Engine::cView* view : Engine::getUpdateSet()) {
      auto* found = dynamic_cast<Engine::cYesNo*>(view);
      if (found != nullptr && found->getVisibleFlag()) return found;
    }
    return nullptr;
  }

  test::FakeFrameSource frames;
  test::DialogRig rig{test::menuFiles()};
};

} // namespace

TEST_F(SelectProfileWrapperTest, OkWithANameMakesAndSelectsThePlayerThenCloses) {
  makeProfiles({L"Ann"}, L"Ann");
  cSelectProfileWrapper& panel = open();
  // Lifted as one: the lowest control (the list, at 0) to 10000 + 1000 x 2 states.
  EXPECT_FLOAT_EQ(panel.getUserList()->getDeep(), 12000.0f);
  EXPECT_FLOAT_EQ(panel.getNameEdit()->getDeep(), 12002.0f);
  EXPECT_FLOAT_EQ(panel.getOkButton()->getDeep(), 12005.0f);
  for (const wchar_t* none : {L"", L"  "}) {
    panel.getNameEdit()->setText(none);
    rig.releaseKey(Engine::KEY_ENTER);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(rig.engine().getStateCount(), 2u);
  }

  // Stored as the player sees it, without the spaces around it.
  panel.getNameEdit()->setText(L" Bob ");
  test::fireClick(*panel.getOkButton());
  EXPECT_EQ(calls, std::vector<std::string>{"ok with 2 states"});
  EXPECT_EQ(rig.engine().getStateCount(), 1u);
  ASSERT_NE(Engine::getProfiles(), nullptr);
  EXPECT_EQ(Engine::getProfiles()->getCurrentUser(), L"Bob");
  EXPECT_EQ(storedNames(), (std::vector<std::wstring>{L"Ann", L"Bob"}));
}

TEST_F(SelectProfileWrapperTest, ExitAndCancelCloseOnlyWhileAPlayerIsListed) {
  const struct {
    const char* name;
    bool listed;
    bool byExit;
    bool closes;
  } cases[] = {{"Exit with a player", true, true, true},
               {"Cancel with a player", true, false, true},
               {"Exit without players", false, true, false},
               {"Cancel without players", false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    if (c.listed) makeProfiles({L"Ann"}, L"Ann");
    cSelectProfileWrapper& panel = open();
    if (c.byExit)
      rig.releaseKey(Engine::KEY_ESCAPE);
    else
      panel.onCancel(nullptr);
    EXPECT_EQ(calls, c.closes ? std::vector<std::string>{"cancel"} : std::vector<std::string>{});
    EXPECT_EQ(rig.engine().getStateCount(), c.closes ? 1u : 2u);
    // A closed panel is gone with its state's frame.
    if (!c.closes) { EXPECT_TRUE(panel.getVisibleFlag()); }
    while (rig.engine().getStateCount() > 1) rig.engine().popState();
    rig.ui.frame();
    Engine::cView::processDeferredDeletes();
    if (Engine::cProfiles* store = Engine::getProfiles()) store->deleteProfile(L"Ann");
    delete Engine::getProfiles();
  }
}

TEST_F(SelectProfileWrapperTest, DeleteQuestionGoesWithThePanelWhenTheProgramEnds) {
  makeProfiles({L"Ann", L"Bob"}, L"Bob");
  test::fireClick(*open().getDeleteButton());
  const Engine::cYesNo* question = nullptr;
  for (Engine::cView* view : Engine::getUpdateSet()) {
    if (auto* found = dynamic_cast<Engine::cYesNo*>(view)) question = found;
  }
  ASSERT_NE(question, nullptr);
  // The engine's end: every state's Cleanup, then the deferred deletions.
  while (rig.engine().getStateCount() > 0) rig.engine().popState();
  Engine::cView::processDeferredDeletes();
  EXPECT_FALSE(Engine::cView::isLive(question));
  if (Engine::cProfiles* store = Engine::getProfiles()) store->deleteProfile(L"Ann");
}

TEST_F(SelectProfileWrapperTest, DeleteAsksWithThePanelShownButInert) {
  makeProfiles({L"Ann", L"Bob"}, L"Bob");
  cSelectProfileWrapper& panel = open();
  ASSERT_EQ(panel.getNameEdit()->getText(), L"Bob");
  // No keeps the player; Yes deletes it; either way the panel takes input again.
  for (const int answer : {Engine::KEY_ESCAPE, Engine::KEY_ENTER}) {
    SCOPED_TRACE(answer == Engine::KEY_ENTER ? "yes" : "no");
    test::fireClick(*panel.getDeleteButton());
    EXPECT_TRUE(panel.getVisibleFlag());
    EXPECT_FALSE(panel.isEnabled());
    // The question names the player the answer deletes: the one in the box.
    EXPECT_EQ(panel.getConfirmText(), L"Delete Bob and all of their progress?");
    EXPECT_EQ(rig.engine().getStateCount(), 2u);
    // The question itself is up: shown, taking input, asking with the panel's text.
    Engine::cYesNo* question = openQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->isVisible());
    EXPECT_TRUE(question->isEnabled());
    EXPECT_TRUE(question->getYesButton().isVisible());
    EXPECT_TRUE(question->getNoButton().isVisible());
    EXPECT_EQ(question->getTextControl().getText(), L"Delete Bob and all of their progress?");
    rig.releaseKey(answer);
    Engine::cView::processDeferredDeletes();
    EXPECT_EQ(openQuestion(), nullptr) << "answered, it goes";
    EXPECT_TRUE(panel.getVisibleFlag());
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(rig.engine().getStateCount(), 2u);
  }
  EXPECT_EQ(storedNames(), std::vector<std::wstring>{L"Ann"});
}

// What the player sees decides: every drawn control of the question comes after
// (over) every drawn control of the panel, whatever depths the layouts carry.
TEST_F(SelectProfileWrapperTest, DeleteQuestionIsDrawnOverThePanel) {
  makeProfiles({L"Ann"}, L"Ann");
  cSelectProfileWrapper& panel = open();
  test::fireClick(*panel.getDeleteButton());
  rig.ui.frame(2);
  int lastOfPanel = -1, firstOfQuestion = -1, drawn = 0, questionDrawn = 0;
  Engine::drawViews([&](Engine::cView* view) {
    bool inQuestion = false, inPanel = false;
    for (const Engine::cView* v = view; v != nullptr; v = v->getParent()) {
      inQuestion = inQuestion || dynamic_cast<const Engine::cYesNo*>(v) != nullptr;
      inPanel = inPanel || v == &panel;
    }
    if (inPanel) lastOfPanel = drawn;
    if (inQuestion) {
      ++questionDrawn;
      if (firstOfQuestion < 0) firstOfQuestion = drawn;
    }
    ++drawn;
  });
  EXPECT_GE(questionDrawn, 3) << "its frame, text and buttons";
  EXPECT_GE(lastOfPanel, 0);
  EXPECT_GT(firstOfQuestion, lastOfPanel);
}
