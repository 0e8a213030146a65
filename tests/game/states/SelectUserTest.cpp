// The stand-alone profile picker over the real profile store in a private data
// folder, with its callbacks set by the test and its delete question pushed
// over the rig's base state: OK and Delete following the typed name (the
// filter refusing what the font cannot draw), choosing a list item, Enter and
// Escape, and deleting a player (the only one; another than the current one,
// whose latest values must survive).
#include "game/states/SelectUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/InputCodes.h"
#include "engine/core/Profiles.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/TextButton.h"
#include "game/states/DialogState.h"
#include "game/states/YesNoPanel.h"
#include "support/AssetWriter.h"
#include "support/FakeFrameSource.h"
#include "support/game/DialogRig.h"

namespace {

using QuestionState = CDialogState<cYesNoPanel>;
using Names = std::vector<std::wstring>;

// The path serves twice: as the key under which the rig gets the font bytes and as the Font
// attribute in the layout, so both uses must stay equal. The texture path likewise ties the layout
// to the image added in the constructor.
const char* const kFont = "fonts/names.fnt";
const char* const kTexture = "fonts/names.png";

// Glyphs of 8 x 32 points for printable ASCII only.
std::string namesFont() {
  // Texture coordinates are fractions of the 256 x 128 image: 8 / 256 gives the width, and 1.0 -
  // 0.75 = 0.25 of 128 gives the height of 32.
  test::FontGlyph glyph;
  glyph.right = 8.0f / 256.0f;
  glyph.top = 1.0f;
  glyph.bottom = 0.75f;
  glyph.advance = 8.0f / 256.0f;
  // One range from 0x20 to 0x7E starting at glyph 0 needs 95 glyphs, all the same here. U+4E2D
  // lies outside it, which the refused character case relies on.
  return test::fontFile({{0x20, 0x7E, 0}}, std::vector<test::FontGlyph>(0x7E - 0x20 + 1, glyph));
}

std::string font() { return std::string("Font=\"") + kFont + "\" Texture=\"" + kTexture + "\""; }

// The Text child is the label okLabel() reads; x is the only part of the position that differs
// between the three buttons.
std::string button(const char* name, int x) {
  return std::string("<") + name + " Visible=\"1\" Enable=\"1\" position=\"" + std::to_string(x) +
         " 600\" size=\"120 40\" deep=\"5\"><Text Visible=\"1\" " + font() + "/></" + name + ">";
}

// The tests compare against StringOK, StringNew and StringConfirm word for word, so a change here
// must be made in their expectations too.
std::string layout() {
  return "<SelectUser Visible=\"1\" Enable=\"1\" position=\"512 384\" size=\"600 500\" StringOK=\"Play\" "
         "StringNew=\"New player\" StringConfirm=\"Delete this player?\">"
         "<NameEdit Visible=\"1\" Enable=\"1\" " + font() + " position=\"512 180\" MaxLength=\"280\" deep=\"2\"/>" +
         button("OkButton", 312) + button("ExitButton", 512) + button("DeleteButton", 712) +
         "<UserList Visible=\"1\" Enable=\"1\" position=\"512 380\" size=\"300 300\" TopLeft=\"362 250\" "
         "BottomRight=\"662 450\" Interlinear=\"50\"><Button Visible=\"1\" Enable=\"1\" size=\"200 40\" deep=\"3\">"
         "<Text Visible=\"1\" " + font() + "/></Button></UserList></SelectUser>";
}

// Text carries no wording of its own; deleteChosen() checks that the dialog's StringConfirm has
// arrived in it.
const char* const kQuestion =
    "<PanelYesNo><StyleCommon Visible=\"1\" Enable=\"1\" position=\"512 384\" size=\"480 260\"/>"
    "<YesButton Visible=\"1\" Enable=\"1\" position=\"432 450\" size=\"128 48\"/>"
    "<NoButton Visible=\"1\" Enable=\"1\" position=\"592 450\" size=\"128 48\"/>"
    "<Text Visible=\"1\" position=\"512 350\" size=\"340 110\"/></PanelYesNo>";

// Each test drives one dialog through typed text, keys or direct clicks, then reads its controls
// and heard_, the log its callbacks write to.
class SelectUserTest : public testing::Test {
protected:
  SelectUserTest()
      : rig_({{"MainMenu/SelectUser.xml", layout()}, {"Common/PanelYesNo.xml", kQuestion}, {kFont, namesFont()}}) {
    frames_.addImage(kTexture, 256.0f, 128.0f);
    // The state comes from instance() and not from the fixture, so each test sets this anew
    // instead of relying on what ran before.
    QuestionState::instance()->setHideOnPause(false);
  }
  // Pops down to the rig's base state first, so a question left open by a failed check goes before
  // the dialog that asked it. The store goes last; deleting it is harmless when a test has left
  // none, as the pointer is then null.
  ~SelectUserTest() override {
    while (rig_.engine().getStateCount() > 1) rig_.engine().popState();
    dialog_.reset();
    delete Engine::getProfiles();
  }

  // Each player's profile (saved), then a store for current (none when empty).
  static void makeProfiles(const Names& names, const std::wstring& current) {
    // The constructor makes the new store the one getProfiles() returns, so its pointer isn't kept
    // here. The old store is deleted first to have one at a time. For {Ann, Bob} with current Ann,
    // stores open for Ann, Bob and Ann again, and the list still holds two names.
    for (const std::wstring& name : names) {
      delete Engine::getProfiles();
      new Engine::cProfiles(name);
    }
    delete Engine::getProfiles();
    if (!current.empty()) new Engine::cProfiles(current);
  }
  // The dialog as an owner shows it, its callbacks noting what they hear, and
  // the frame that shows it run: keys struck from now on reach it.
  cSelectUser& open() {
    // The assignment builds the new dialog before it frees an old one, so a test that opens
    // several resets dialog_ in between.
    dialog_ = std::make_unique<cSelectUser>(nullptr);
    // Both callbacks hold the fixture's pointer and write to heard_, so the dialog must not
    // outlive the fixture.
    dialog_->onChosen = [this](const std::wstring& name) { heard_.push_back(L"chosen " + name); };
    dialog_->onClosed = [this] { heard_.push_back(L"closed"); };
    dialog_->show();
    dialog_->enable();
    rig_.ui.frame();
    return *dialog_;
  }
  void type(const std::wstring& text) {
    // The cast keeps one 16-bit unit per character, enough for the texts here, U+4E2D included. An
    // empty text still runs the frame.
    for (wchar_t ch : text) rig_.ui.type(static_cast<char16_t>(ch));
    rig_.ui.frame();
  }
  // Raises the signal directly, so the result doesn't depend on the cursor or on where the layout
  // puts the button.
  static void click(Engine::cButtonPrototype& button) { button.clickSignal(&button); }
  static Names listed(cSelectUser& dialog) {
    Names names;
    for (unsigned i = 0; i < dialog.getUserList().getItemCount(); ++i)
      names.push_back(dialog.getUserList().getItemText(i));
    return names;
  }
  static const std::wstring& okLabel(cSelectUser& dialog) { return dialog.getOkButton().getLabel().getText(); }
  // Chooses the player's list item, asks to delete and answers.
  void deleteChosen(cSelectUser& dialog, unsigned item, bool yes) {
    click(*dialog.getUserList().getItem(item));
    click(dialog.getDeleteButton());
    // A failed ASSERT leaves only this helper, before the question is touched; the calling test
    // goes on with its own checks.
    ASSERT_EQ(rig_.engine().getStateCount(), 2u);
    cYesNoPanel& question = *QuestionState::instance()->getDialog();
    EXPECT_EQ(question.getText().getText(), L"Delete this player?");
    click(yes ? question.getYesButton() : question.getNoButton());
    EXPECT_EQ(rig_.engine().getStateCount(), 1u);
  }

  // Members are destroyed in reverse order, heard_ before dialog_ and rig_ last. That is why the
  // destructor resets dialog_ itself, while its log and the rig still exist.
  test::DialogRig rig_;
  test::FakeFrameSource frames_;
  std::unique_ptr<cSelectUser> dialog_;
  Names heard_;
};

} // namespace

TEST_F(SelectUserTest, OkAndDeleteFollowTheTypedName) {
  const struct {
    const char* name;
    std::wstring typed;  // "\b" is Backspace
    std::wstring field;
    const wchar_t* label;
    bool okEnabled;
    bool deleteShown;
  } cases[] = {
      {"a listed player", L"Bob", L"Bob", L"Play", true, true},
      {"one letter changed", L"Bom", L"Bom", L"New player", true, false},
      {"another case", L"bob", L"bob", L"New player", true, false},
      {"a character the font lacks is refused", L"Bo\u4E2Db", L"Bob", L"Play", true, true},
      {"cleared", L"Bob\b\b\b", L"", L"Play", false, false},
  };
  makeProfiles({L"Ann", L"Bob"}, L"Ann");
  cSelectUser& dialog = open();
  EXPECT_EQ(listed(dialog), (Names{L"Ann", L"Bob"}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This is the dialog's own reset(), not the smart pointer's: it empties the name, so each
    // case's field holds only what that case typed.
    dialog.reset();
    type(c.typed);
    EXPECT_EQ(dialog.getName(), c.field);
    // The label depends on an exact, case-sensitive match with a listed name: "Bob" gives Play,
    // "bob" gives New player. An empty name shows Play too, but with the button disabled.
    EXPECT_EQ(okLabel(dialog), c.label);
    EXPECT_TRUE(dialog.getOkButton().isVisible());
    EXPECT_EQ(dialog.getOkButton().isEnabled(), c.okEnabled);
    EXPECT_EQ(dialog.getDeleteButton().isVisible(), c.deleteShown);
  }
}

TEST_F(SelectUserTest, ChoosingAPlayerFillsTheNameAndOffersOkAndDelete) {
  makeProfiles({L"Ann", L"Bob"}, L"Ann");
  cSelectUser& dialog = open();
  // Text already in the field shows that choosing replaces the name: appending would give
  // "ZedBob".
  type(L"Zed");
  click(*dialog.getUserList().getItem(1));
  EXPECT_EQ(dialog.getName(), L"Bob");
  EXPECT_EQ(okLabel(dialog), L"Play");
  EXPECT_TRUE(dialog.getOkButton().isEnabled());
  EXPECT_TRUE(dialog.getDeleteButton().isVisible());
  EXPECT_TRUE(dialog.getDeleteButton().isEnabled());
  click(dialog.getOkButton());
  // Exactly one entry: OK reports the choice and hides the dialog without also reporting it as
  // closed.
  EXPECT_EQ(heard_, Names{L"chosen Bob"});
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SelectUserTest, EnterAndEscapeActOnlyWhenTheyMay) {
  const struct {
    const char* name;
    Names players;
    std::wstring typed;
    uint8_t key;
    Names heard;
  } cases[] = {
      {"Enter with a new name", {L"Ann"}, L"Zed", Engine::KEY_ENTER, {L"chosen Zed"}},
      {"Enter without a name", {L"Ann"}, L"", Engine::KEY_ENTER, {}},
      {"Escape with a player listed", {L"Ann"}, L"", Engine::KEY_ESCAPE, {L"closed"}},
      {"Escape with an empty list", {}, L"", Engine::KEY_ESCAPE, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    makeProfiles(c.players, c.players.empty() ? L"" : c.players.front());
    heard_.clear();
    cSelectUser& dialog = open();
    type(c.typed);
    rig_.releaseKey(c.key);
    EXPECT_EQ(heard_, c.heard);
    // The dialog stays up exactly when the key was ignored, so an empty log and a visible dialog
    // go together.
    EXPECT_EQ(dialog.isVisible(), c.heard.empty());
    dialog_.reset();
    // Removes the case's player from the stored profiles, not just from memory; an Ann left behind
    // would fill the list that the last case needs empty. That case has no store, hence the null
    // check.
    if (Engine::cProfiles* store = Engine::getProfiles()) store->deleteProfile(store->getCurrentUser());
    delete Engine::getProfiles();
  }
}

TEST_F(SelectUserTest, DeletingTheOnlyPlayerLeavesNoStoreAndNoExit) {
  makeProfiles({L"Ann"}, L"Ann");
  cSelectUser& dialog = open();
  deleteChosen(dialog, 0, true);
  EXPECT_EQ(Engine::getProfiles(), nullptr);
  EXPECT_FALSE(Engine::cProfiles::hasProfilesFile());
  EXPECT_TRUE(listed(dialog).empty());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.getExitButton().isVisible());
  EXPECT_EQ(dialog.getName(), L"");
  EXPECT_FALSE(dialog.getOkButton().isEnabled());
  // Escape follows the same rule as the hidden Exit button: with nobody listed the dialog can't be
  // left this way.
  rig_.releaseKey(Engine::KEY_ESCAPE);
  EXPECT_TRUE(heard_.empty());
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(SelectUserTest, DeletingAnotherPlayerKeepsTheCurrentPlayersLatestValues) {
  makeProfiles({L"Ann", L"Bob", L"Cy"}, L"Ann");
  // The 7 exists only in Ann's open store, so a deletion that reloaded her from disk without
  // saving first would lose it.
  Engine::cProfiles::setProp<int>(L"CurrentLevel", 7);  // not saved yet
  cSelectUser& dialog = open();
  deleteChosen(dialog, 1, false);
  EXPECT_EQ(listed(dialog), (Names{L"Ann", L"Bob", L"Cy"}));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.getExitButton().isVisible());

  // Index 1 is still Bob, since the No above left the list unchanged.
  deleteChosen(dialog, 1, true);
  EXPECT_EQ(listed(dialog), (Names{L"Ann", L"Cy"}));
  ASSERT_NE(Engine::getProfiles(), nullptr);
  EXPECT_EQ(Engine::getProfiles()->getCurrentUser(), L"Ann");
  EXPECT_EQ(Engine::cProfiles::getProp<int>(L"CurrentLevel"), 7);
  // Exit is hidden after the deletion although Ann and Cy are still listed; after the No it was
  // still shown.
  EXPECT_FALSE(dialog.getExitButton().isVisible());
  EXPECT_FALSE(dialog.getDeleteButton().isVisible());
  EXPECT_TRUE(heard_.empty());
}
