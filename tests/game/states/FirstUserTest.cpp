// The first-user dialog in its dialog state over the menus' test font: the
// name filter, OK and Enter held back while the name is empty, and the name
// handed on, without the spaces around it, only after the dialog's state is gone.
#include "engine/platform/InputCodes.h"
#include "game/states/FirstUser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/states/DialogState.h"
#include "support/game/MenuLayouts.h"

namespace {

using FirstUserState = CDialogState<cFirstUser>;


class FirstUserTest : public testing::Test {
protected:
  FirstUserTest() {
    test::addMenuFontFrame(frames);
    FirstUserState::instance()->setPopOnClose(true);
    FirstUserState::instance()->setEscapeCloses(false);
  }

  // The dialog pushed and shown by a frame: the keys struck from now on are the
  // player's answer.
  cFirstUser& open() {
    rig.engine().pushState(FirstUserState::instance());
    cFirstUser& dialog = *FirstUserState::instance()->getDialog();
    dialog.setCallback([this](const std::wstring& name) {
      handed.push_back(name + L" with " + std::to_wstring(rig.engine().getStateCount()) + L" state");
    });
    rig.ui.frame();
    return dialog;
  }

  void type(const std::wstring& text) {
    for (wchar_t ch : text) rig.ui.type(static_cast<char16_t>(ch));
    rig.ui.frame();
  }

  test::FakeFrameSource frames;
  test::DialogRig rig{test::menuFiles()};
  std::vector<std::wstring> handed;
};

} // namespace

TEST_F(FirstUserTest, FilterRefusesPunctuationAndSymbolsAndLettersTheFontLacks) {
  cFirstUser& dialog = open();
  std::vector<std::pair<wchar_t, bool>> cases = {{8, true},       {L'-', true}, {L'a', true},   {L'Z', true},
                                                  {L'0', true},    {L'9', true}, {L' ', true},   {L'q', false},
                                                  {0x4E00, false}, {8470, false}, {132, false}, {L'_', false}};
  const std::pair<int, int> refused[] = {{33, 44}, {46, 47}, {58, 64}, {91, 96}, {123, 126}, {160, 191}, {147, 150}};
  for (const auto& range : refused) {
    for (int code = range.first; code <= range.second; ++code) cases.push_back({static_cast<wchar_t>(code), false});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.first));
    wchar_t ch = c.first;
    EXPECT_EQ(dialog.filterChar(ch), c.second);
    EXPECT_EQ(ch, c.first);
  }
  // The box itself runs the filter.
  type(L"a.q_-1");
  EXPECT_EQ(dialog.getNameEdit().getText(), L"a-1");
}

TEST_F(FirstUserTest, OkIsDisabledWhileTheNameIsEmptyAndEnterThenDoesNothing) {
  cFirstUser& dialog = open();
  rig.ui.frame();
  EXPECT_FALSE(dialog.getOkButton().getEnabledFlag());
  rig.releaseKey(Engine::KEY_ENTER);
  EXPECT_TRUE(dialog.getVisibleFlag());
  EXPECT_EQ(rig.engine().getStateCount(), 2u);
  EXPECT_TRUE(handed.empty());
  type(L"A");
  EXPECT_TRUE(dialog.getOkButton().getEnabledFlag());
  type(L"\b");
  EXPECT_FALSE(dialog.getOkButton().getEnabledFlag());
}

TEST_F(FirstUserTest, TheNameIsHandedOnAfterTheDialogsStateIsPopped) {
  for (const bool byEnter : {true, false}) {
    SCOPED_TRACE(byEnter ? "Enter" : "OK");
    handed.clear();
    cFirstUser& dialog = open();
    type(L"Ann Lee");
    if (byEnter)
      rig.releaseKey(Engine::KEY_ENTER);
    else
      test::fireClick(dialog.getOkButton());
    // The frames after the pop deleted the dialog.
    EXPECT_EQ(handed, std::vector<std::wstring>{L"Ann Lee with 1 state"});
    EXPECT_FALSE(FirstUserState::instance()->getDialog());
    rig.ui.frame();
  }
}

// A space struck to hurry the intro along can land in the box, where it shows
// as nothing: the name is what the player sees, and spaces alone are no name.
TEST_F(FirstUserTest, TheNameIsHandedOnWithoutTheSpacesAroundItAndSpacesAloneAreNone) {
  const struct {
    const char* name;
    const wchar_t* typed;
    const wchar_t* handedName;  // null: OK stays disabled and Enter does nothing
  } cases[] = {{"a leading space", L" Wren", L"Wren"},
               {"spaces at both ends, one inside", L"  Ann Lee ", L"Ann Lee"},
               {"spaces alone", L"   ", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    handed.clear();
    cFirstUser& dialog = open();
    type(c.typed);
    EXPECT_EQ(dialog.getOkButton().getEnabledFlag(), c.handedName != nullptr);
    rig.releaseKey(Engine::KEY_ENTER);
    if (c.handedName == nullptr) {
      EXPECT_TRUE(handed.empty());
      EXPECT_TRUE(dialog.getVisibleFlag());
      rig.engine().popState();
    } else {
      EXPECT_EQ(handed, std::vector<std::wstring>{std::wstring(c.handedName) + L" with 1 state"});
    }
    rig.ui.frame();
  }
}
