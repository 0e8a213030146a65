// The profile selection panel over the real profile store in a private data
// folder, played through the real input service: one instance at a time, no way
// out without a profile, the name filter, new and known names, choosing (the
// current profile switches at once), confirming, leaving, deleting with the yes/no
// dialog (the current player, the last profile, a typed name), and names holding
// XML's special characters, which the store keeps and the panel lists, chooses and
// deletes, while the filter never lets the player type them.
#include "engine/ui/SelectProfile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileSystem.h"
#include "engine/core/Profiles.h"
#include "engine/core/StringTable.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/Picture.h"
#include "engine/ui/TextAnimButton.h"
#include "engine/ui/TextBox.h"
#include "engine/ui/TextButton.h"
#include "engine/ui/YesNo.h"
#include "host/Utf.h"
#include "support/AssetWriter.h"
#include "support/FakeFrameSource.h"
#include "support/FoundationServices.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"
#include "support/TextRig.h"
#include "support/UiInputRig.h"
#include "support/SourceTree.h"

namespace {

using Engine::cProfiles;
using Engine::cSelectProfile;
using Engine::cView;

using Engine::KEY_ENTER;
using Engine::KEY_ESCAPE;

// The layouts name these paths in their attributes, while DataRoot writes the font file and
// registers the texture under them, so both sides must use the same strings.
const char* const kFont = "fonts/names.fnt";
const char* const kTexture = "fonts/names.png";

// A bitmap font with 8 x 32 point glyphs for ASCII (U+0001..U+007E), the
// characters the name filter refuses (U+0084, U+0093..U+0096, U+00A0..U+00BF,
// U+2116), U+00E9 and Cyrillic capital and small letters (U+0410..U+044F).
// Nothing else, CJK included, has a glyph.
std::string namesFont() {
  // The third number is the index of the range's first glyph, the sum of the sizes before it: 126
  // characters in the first range, then 1, 4, 32, 1 and 64 lead to 228 for the last. With its
  // single glyph that makes 229, the length of the glyph vector below. A new range needs both the
  // indices and that count adjusted.
  const std::vector<test::FontRange> ranges = {
      {0x01, 0x7E, 0}, {0x84, 0x84, 126}, {0x93, 0x96, 127}, {0xA0, 0xBF, 131},
      {0xE9, 0xE9, 163}, {0x0410, 0x044F, 164}, {0x2116, 0x2116, 228},
  };
  // The edges are fractions of the 256 x 128 texture that DataRoot registers: 8 / 256 of the width
  // is 8 points, and 1.0 - 0.75 of the height is 32.
  test::FontGlyph glyph;
  glyph.right = 8.0f / 256.0f;
  glyph.top = 1.0f;
  glyph.bottom = 0.75f;
  glyph.advance = 8.0f / 256.0f;
  return test::fontFile(ranges, std::vector<test::FontGlyph>(229, glyph));
}

std::string font() { return std::string("Font=\"") + kFont + "\" Texture=\"" + kTexture + "\""; }

// A text-animated button of 100 x 40 points at (x, 550).
std::string button(const char* name, int x, const char* label) {
  // The name becomes the element's tag, opening and closing. The position is the button's centre,
  // which is where the click helpers of the fixture aim.
  return std::string("<") + name + " Visible=\"1\" Enable=\"1\" position=\"" + std::to_string(x) +
         " 550\" size=\"100 40\" deep=\"5\"><Text Visible=\"1\" Enable=\"1\" " + font() + " String=\"" + label +
         "\"/></" + name + ">";
}

// The panel's layout: the name field at the top, the list's four rows of 50
// points centred on y 225, 275, 325 and 375 (x 400), the buttons along the bottom.
std::string selectUserLayout() {
  // Four rows come from the list's area: y 200 to 400 in steps of 50, the first centred on 225.
  // chooseRow computes its clicks from these numbers, and the click helpers repeat the buttons'
  // positions, so a change here must be made there too. MaxLength is far above the names typed,
  // which leaves the character filter as the reason a character is missing.
  return "<SelectUser StringOK=\"Play\" StringNew=\"Create\" StringConfirm=\"Delete this player?\">"
         "<Background Visible=\"1\" position=\"400 300\" size=\"800 600\"/>"
         "<BigLogo Visible=\"1\" position=\"400 50\" size=\"200 60\" deep=\"1\"/>"
         "<PodlogkaPodImia Visible=\"1\" position=\"400 120\" size=\"300 40\" deep=\"1\"/>"
         "<EnterNameText Visible=\"1\" Enable=\"1\" " + font() + " String=\"abc\" position=\"400 90\" deep=\"2\"/>"
         "<NameEdit Visible=\"1\" Enable=\"1\" " + font() + " position=\"400 120\" MaxLength=\"1000\" deep=\"2\"/>" +
         button("OkButton", 100, "ok") + button("ExitButton", 300, "exit") + button("DeleteButton", 500, "delete") +
         button("CancelButton", 700, "cancel") +
         "<UserList Visible=\"1\" Enable=\"1\" position=\"400 300\" size=\"300 300\" TopLeft=\"100 200\" "
         "BottomRight=\"700 400\" Interlinear=\"50\">"
         "<UpButton Visible=\"1\" Enable=\"1\" position=\"750 150\" size=\"40 40\" deep=\"3\"/>"
         "<DownButton Visible=\"1\" Enable=\"1\" position=\"750 450\" size=\"40 40\" deep=\"3\"/>"
         "<Button Visible=\"1\" Enable=\"1\" size=\"200 40\" deep=\"3\"><Text Visible=\"1\" Enable=\"1\" " + font() +
         " String=\"x\"/></Button></UserList></SelectUser>";
}

// The yes/no dialog: yes at (300, 450), no at (500, 450), answered at once.
std::string yesNoLayout() {
  // With both times at 0 the tests need no extra frames for the dialog to appear or leave. Its
  // depth of 10 puts it over the panel's controls, which go up to 5, and its buttons lie at y 450,
  // clear of the panel's row at 550.
  return "<YesNo ShowTime=\"0\" HideTime=\"0\">"
         "<YesButton Visible=\"1\" Enable=\"1\" position=\"300 450\" size=\"100 40\" deep=\"10\"><Text Visible=\"1\" "
         "Enable=\"1\" " + font() + " String=\"yes\"/></YesButton>"
         "<NoButton Visible=\"1\" Enable=\"1\" position=\"500 450\" size=\"100 40\" deep=\"10\"><Text Visible=\"1\" "
         "Enable=\"1\" " + font() + " String=\"no\"/></NoButton>"
         "<Text Visible=\"1\" " + font() + " position=\"400 300\" size=\"400 100\" deep=\"10\"/></YesNo>";
}

// The data root (constants, the font, both layouts and a strings file that
// translates "cab") and the services over it, with the font's texture as a frame.
class DataRoot {
public:
  // The files are written before the services are made over the folder, so whatever these read at
  // the start is already there. The string table comes last because it is built on the services.
  DataRoot() {
    root_.write("sys/constants.xml", std::string("<constants><game app_directory=\"") +
                                         test::kTestAppDirectory + "\"/></constants>");
    // The declaration in the text says UTF-16, so the bytes are written in that encoding and not
    // as plain UTF-8 like the other files.
    root_.write("sys/strings.xml",
                host::wideToUtf16le(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Strings>" +
                                        test::stringEntry(L"cab", L"bac") + L"</Strings>",
                                    true));
    root_.write(kFont, namesFont());
    root_.write("UI/SelectUser.xml", selectUserLayout());
    root_.write("UI/YesNo.xml", yesNoLayout());
    // The texture exists as a frame of this size without any image file. The glyph fractions of
    // namesFont are measured against it.
    frames_.addImage(kTexture, 256.0f, 128.0f);
    services_ = std::make_unique<test::FoundationServices>(root_.path());
    strings_ = std::make_unique<Engine::cStringTable>();
  }
  // The table goes before the services it was made over.
  ~DataRoot() {
    strings_.reset();
    services_.reset();
  }

private:
  // Members are destroyed in reverse order, so the private data folder, declared first, outlives
  // the services and the temporary root.
  test::ScopedDataHome home_;
  test::TempDir root_;
  test::FakeFrameSource frames_;
  std::unique_ptr<test::FoundationServices> services_;
  std::unique_ptr<Engine::cStringTable> strings_;
};

// The panel's callbacks are given plain function addresses, which cannot carry a fixture pointer,
// so the counts live at namespace scope. SetUp zeroes them for each test.
int okCalls = 0;
int cancelCalls = 0;
void countOk() { ++okCalls; }
void countCancel() { ++cancelCalls; }

// Without a store the result is empty, so an empty list alone does not tell a missing store from
// one without names. Tests that care check getProfiles() too.
std::vector<std::wstring> storedNames() {
  std::vector<std::wstring> names;
  if (cProfiles* store = Engine::getProfiles()) store->getNames(names);
  return names;
}

class SelectProfile : public testing::Test {
protected:
  // The pointer is parked in the corner, away from the buttons, the list and the name field, and a
  // frame is run so that no control starts out hovered.
  void SetUp() override {
    okCalls = 0;
    cancelCalls = 0;
    input.moveTo(5, 5);
    input.frame();
  }

  // A panel may have deleted itself at the end of its fade, in which case getInstance() is null
  // and the delete does nothing. Views queued for deletion go next, and the store goes last, after
  // the panel that works with it.
  void TearDown() override {
    delete cSelectProfile::getInstance();
    cView::processDeferredDeletes();
    delete Engine::getProfiles();
  }

  // Makes each profile (the store saves it), then leaves a store for current
  // (none when it is empty: the panel then lists nothing).
  static void makeProfiles(const std::vector<std::wstring>& names, const std::wstring& current) {
    // Making a store installs it as the one getProfiles() returns, so the pointer is not kept
    // here. The former store is deleted before each new one, and the profiles it saved stay on
    // disk for the next to read.
    for (const std::wstring& name : names) {
      delete Engine::getProfiles();
      new cProfiles(name);
    }
    delete Engine::getProfiles();
    if (!current.empty()) new cProfiles(current);
  }

  // The panel as its owner opens it: loaded, shown and enabled, with the callbacks.
  cSelectProfile* open(bool exitHidden = false) {
    // The panel is on the heap because confirming or cancelling ends in its deleting itself. A
    // test that leaves it alive relies on TearDown. The second argument makes the constructor load
    // the layout, and the callbacks are in place before the first frame can deliver input.
    auto* panel = new cSelectProfile(exitHidden, true);
    panel->okCallback = &countOk;
    panel->cancelCallback = &countCancel;
    panel->show();
    panel->enable();
    input.frame();
    return panel;
  }

  // Press and release each get a frame, so the input service sees both changes and a second call
  // with the same key counts as a new press.
  void key(uint8_t dik) {
    input.devices->key(dik, true);
    input.frame();
    input.devices->key(dik, false);
    input.frame();
  }

  // All characters are queued first and handled by one frame. A \b removes the last character, so
  // L"\b\bAb" replaces a two-letter name.
  void type(const std::wstring& text) {
    for (wchar_t ch : text) input.type(static_cast<char16_t>(ch));
    input.frame();
  }

  static std::vector<std::wstring> listed(const cSelectProfile& panel) {
    std::vector<std::wstring> names;
    for (unsigned i = 0; i < panel.getUserList()->getItemCount(); ++i)
      names.push_back(panel.getUserList()->getItemText(i));
    return names;
  }

  // Clicks the list row (0 = top of the page).
  void chooseRow(int row) { input.clickAt(400, 225.0f + 50.0f * static_cast<float>(row)); }
  void clickOk() { input.clickAt(100, 550); }
  void clickExit() { input.clickAt(300, 550); }
  void clickDelete() { input.clickAt(500, 550); }
  void clickCancel() { input.clickAt(700, 550); }
  void clickYes() { input.clickAt(300, 450); }
  void clickNo() { input.clickAt(500, 450); }

  static const std::wstring& okLabel(const cSelectProfile& panel) {
    return panel.getOkButton()->getLabel().getText();
  }

  // The data root is built before the input rig and destroyed after it, so files and services are
  // there for the whole life of the rig.
  DataRoot data;
  test::UiInputRig input;
};

// The panel's constructor throws a std::string, not a std::exception, hence the catch type. The
// failed attempt must leave the first panel registered, and deleting that one must clear the
// registration so that another can be made.
TEST_F(SelectProfile, SecondInstanceThrowsUntilTheFirstIsGone) {
  auto* first = new cSelectProfile(false, false);
  try {
    cSelectProfile second(false, false);
    FAIL() << "a second panel was made";
  } catch (const std::string& error) {
    EXPECT_EQ(error, "Object already exist.");
  }
  EXPECT_EQ(cSelectProfile::getInstance(), first);
  delete first;
  EXPECT_EQ(cSelectProfile::getInstance(), nullptr);
  auto* again = new cSelectProfile(false, false);
  EXPECT_EQ(cSelectProfile::getInstance(), again);
  delete again;
}

// The layout marks all four buttons visible, so Delete and Cancel being hidden here is the panel's
// own doing. The four rows are the list's 200 points of height divided by 50.
TEST_F(SelectProfile, LoadsEveryChildAndTheStrings) {
  cSelectProfile* panel = open();
  EXPECT_EQ(panel->getStringOk(), L"Play");
  EXPECT_EQ(panel->getStringNew(), L"Create");
  EXPECT_EQ(panel->getStringConfirm(), L"Delete this player?");
  EXPECT_EQ(panel->getBackground()->getSize(), Engine::cVector2(800, 600));
  EXPECT_EQ(panel->getBigLogo()->getPosition(), Engine::cVector2(400, 50));
  EXPECT_EQ(panel->getNameUnderlay()->getPosition(), Engine::cVector2(400, 120));
  EXPECT_EQ(panel->getPrompt()->getText(), L"abc");
  EXPECT_FLOAT_EQ(panel->getNameEdit()->getMaxLength(), 1000.0f);
  EXPECT_EQ(panel->getUserList()->getRowCount(), 4u);
  for (auto* control : {panel->getOkButton(), panel->getExitButton(), panel->getDeleteButton(),
                        panel->getCancelButton()})
    EXPECT_EQ(control->getParent(), panel);
  EXPECT_TRUE(panel->getExitButton()->isVisible());
  EXPECT_FALSE(panel->getDeleteButton()->isVisible());
  EXPECT_FALSE(panel->getCancelButton()->isVisible());
}

// Children absent from the layout still exist as objects, so the getters can be used without a
// null check, and they stay hidden. The exit button is in the layout and visible there, but the
// constructor's first argument hides it.
TEST_F(SelectProfile, AMissingChildIsSkipped) {
  cSelectProfile panel(true, false);
  panel.loadXML(test::layout("<SelectUser Visible=\"1\">" + button("ExitButton", 300, "exit") + "</SelectUser>"));
  EXPECT_TRUE(panel.getStringOk().empty());
  EXPECT_EQ(panel.getUserList()->getItemCount(), 0u);
  EXPECT_FALSE(panel.getExitButton()->getVisibleFlag());
  EXPECT_FALSE(panel.getDeleteButton()->getVisibleFlag());
  EXPECT_FALSE(panel.getCancelButton()->getVisibleFlag());
  EXPECT_FALSE(panel.getOkButton()->getVisibleFlag());
}

TEST_F(SelectProfile, WithoutProfilesThereIsNoWayOutAndOkWaitsForAName) {
  cSelectProfile* panel = open();
  EXPECT_EQ(panel->getUserList()->getItemCount(), 0u);
  EXPECT_FALSE(panel->getOkButton()->isEnabled());

  key(KEY_ESCAPE);
  clickExit();
  clickOk();
  // The handlers are called directly because the buttons may not pass a click on. The refusal to
  // leave without a profile must hold in the handlers themselves.
  panel->onCancel(nullptr);
  panel->onExit(nullptr);
  key(KEY_ENTER);
  EXPECT_EQ(cancelCalls, 0);
  EXPECT_EQ(okCalls, 0);
  EXPECT_TRUE(panel->isEnabled());
  EXPECT_EQ(Engine::getProfiles(), nullptr);

  type(L"ab");
  EXPECT_TRUE(panel->getOkButton()->isEnabled());
  EXPECT_EQ(okLabel(*panel), L"Create");
  EXPECT_TRUE(panel->getCancelButton()->isVisible());
  EXPECT_FALSE(panel->getDeleteButton()->isVisible());

  // Enter does what OK does: the profile is made, becomes the current one, and the callback runs
  // at once, before the fade has ended.
  key(KEY_ENTER);
  EXPECT_EQ(okCalls, 1);
  ASSERT_NE(Engine::getProfiles(), nullptr);
  EXPECT_EQ(Engine::getProfiles()->getCurrentUser(), L"ab");
  EXPECT_EQ(storedNames(), std::vector<std::wstring>{L"ab"});
  // The fade ends in the panel's deletion.
  input.frame(10);
  EXPECT_EQ(cSelectProfile::getInstance(), nullptr);
}

// The button's state is refreshed by a frame, not by the change of text, so one more frame runs
// before OK is checked. Cancel stays visible although the field is empty again.
TEST_F(SelectProfile, OkFollowsTheNameEveryFrame) {
  cSelectProfile* panel = open();
  type(L"a");
  EXPECT_TRUE(panel->getOkButton()->isEnabled());
  type(L"\b");
  EXPECT_EQ(panel->getNameEdit()->getText(), L"");
  input.frame();
  EXPECT_FALSE(panel->getOkButton()->isEnabled());
  EXPECT_TRUE(panel->getCancelButton()->isVisible());
}

// The name field starts with the current player's name. As that name is listed, OK offers to play,
// and Delete shows in the place of Cancel; a new name turns both round.
TEST_F(SelectProfile, OpeningShowsTheCurrentPlayerAsAKnownName) {
  makeProfiles({L"aa", L"bb", L"cc"}, L"bb");
  cSelectProfile* panel = open();
  EXPECT_EQ(listed(*panel), (std::vector<std::wstring>{L"aa", L"bb", L"cc"}));
  EXPECT_EQ(panel->getNameEdit()->getText(), L"bb");
  EXPECT_EQ(okLabel(*panel), L"Play");
  EXPECT_TRUE(panel->getOkButton()->isEnabled());
  EXPECT_TRUE(panel->getDeleteButton()->isVisible());
  EXPECT_FALSE(panel->getCancelButton()->isVisible());
}

// The two backspaces clear the "ab" the panel opened with. The comparison is exact, so "Ab" counts
// as new and "ab" is found again. Adding "A" gives "abA", which is stored beside "ab".
TEST_F(SelectProfile, ANameDifferingOnlyInLetterCaseIsNew) {
  makeProfiles({L"ab"}, L"ab");
  cSelectProfile* panel = open();
  type(L"\b\bAb");
  EXPECT_EQ(okLabel(*panel), L"Create");
  EXPECT_FALSE(panel->getDeleteButton()->isVisible());
  EXPECT_TRUE(panel->getCancelButton()->isVisible());

  type(L"\b\bab");
  EXPECT_EQ(okLabel(*panel), L"Play");
  EXPECT_TRUE(panel->getDeleteButton()->isVisible());
  EXPECT_FALSE(panel->getCancelButton()->isVisible());

  type(L"A");
  clickOk();
  EXPECT_EQ(okCalls, 1);
  EXPECT_EQ(storedNames(), (std::vector<std::wstring>{L"ab", L"abA"}));
  EXPECT_EQ(Engine::getProfiles()->getCurrentUser(), L"abA");
}

// The spaces around a typed name show as nothing, so they are no part of it: a
// name differing from a player's only by them is that player's, a new one is
// stored without them, and spaces alone are no name. " cc" was stored before
// names were trimmed and is still found.
TEST_F(SelectProfile, SpacesAroundATypedNameAreNoPartOfIt) {
  // The store takes " cc" with its space, since trimming belongs to the typed name and not to the
  // store. Names come back ordered by character code: the space sorts before "W", and "W" before
  // "b".
  makeProfiles({L"bb", L" cc"}, L"bb");
  const struct {
    const char* name;
    const wchar_t* typed;
    const wchar_t* label;  // null: OK disabled, Enter does nothing
    bool deletable;
    const wchar_t* chosen;
    std::vector<std::wstring> stored;
  } cases[] = {
      {"spaces alone", L"   ", nullptr, false, L"bb", {L" cc", L"bb"}},
      {"a listed name with spaces around", L" bb ", L"Play", true, L"bb", {L" cc", L"bb"}},
      {"an older name as stored", L" cc", L"Play", true, L" cc", {L" cc", L"bb"}},
      {"an older name without its space", L"cc", L"Play", true, L" cc", {L" cc", L"bb"}},
      {"a new name after a space", L" Wren", L"Create", false, L"Wren", {L" cc", L"Wren", L"bb"}},
  };
  // The cases share one data folder, so what one stores the next still sees; that is why the case
  // adding "Wren" stands last. The current player is set back to "bb" each time because a
  // confirmed name changes it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    okCalls = 0;
    delete Engine::getProfiles();
    new cProfiles(L"bb");
    cSelectProfile* panel = open();
    // The panel opens with "bb" in the field. Emptying it makes the typed text the whole name.
    panel->getNameEdit()->setText(L"");
    type(c.typed);
    EXPECT_EQ(panel->getOkButton()->isEnabled(), c.label != nullptr);
    if (c.label != nullptr) EXPECT_EQ(okLabel(*panel), c.label);
    EXPECT_EQ(panel->getDeleteButton()->isVisible(), c.deletable);
    key(KEY_ENTER);
    EXPECT_EQ(okCalls, c.label != nullptr ? 1 : 0);
    ASSERT_NE(Engine::getProfiles(), nullptr);
    EXPECT_EQ(Engine::getProfiles()->getCurrentUser(), c.chosen);
    EXPECT_EQ(storedNames(), c.stored);
    input.frame(10);
    // After a confirmed name the panel has faded out by now and this does nothing. After spaces
    // alone it is still open and must go before the next one can be made.
    delete cSelectProfile::getInstance();
    cView::processDeferredDeletes();
  }
}

// The ampersand alone is dropped, so the spaces on both sides of it remain and stand next to each
// other.
TEST_F(SelectProfile, AnAmpersandTypedInsideANameIsDropped) {
  cSelectProfile* panel = open();
  type(L"Tom & Jerry");
  EXPECT_EQ(panel->getNameEdit()->getText(), L"Tom  Jerry");
}

TEST_F(SelectProfile, NameFilterLetsLettersDigitsSpaceAndHyphenThrough) {
  struct Case {
    const char* name;
    wchar_t ch;
    bool accepted;
  };
  // Each refused character except U+4E2D has a glyph in namesFont, so its refusal comes from the
  // filter. U+4E2D is the opposite case: nothing but its missing glyph keeps it out.
  const Case cases[] = {
      {"small letter", L'q', true},
      {"capital letter", L'Z', true},
      {"digit", L'7', true},
      {"space", L' ', true},
      {"hyphen-minus", L'-', true},
      {"e acute", 0x00E9, true},
      {"Cyrillic letter", 0x0416, true},
      {"no glyph in the font", 0x4E2D, false},
      {"exclamation mark", L'!', false},
      {"quotation mark", L'"', false},
      {"number sign", L'#', false},
      {"ampersand", L'&', false},
      {"apostrophe", L'\'', false},
      {"comma", L',', false},
      {"full stop", L'.', false},
      {"solidus", L'/', false},
      {"colon", L':', false},
      {"less-than sign", L'<', false},
      {"greater-than sign", L'>', false},
      {"commercial at", L'@', false},
      {"left square bracket", L'[', false},
      {"reverse solidus", L'\\', false},
      {"low line", L'_', false},
      {"grave accent", L'`', false},
      {"left curly bracket", L'{', false},
      {"tilde", L'~', false},
      {"no-break space", 0x00A0, false},
      {"left guillemet", 0x00AB, false},
      {"inverted question mark", 0x00BF, false},
      {"numero sign", 0x2116, false},
      {"U+0084", 0x0084, false},
      {"U+0093", 0x0093, false},
      {"U+0096", 0x0096, false},
  };
  cSelectProfile* panel = open();
  // Each character is checked on both paths, typed through the input service and asked of
  // acceptsNameCharacter. Resetting the text to "a" keeps one case from showing in the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel->getNameEdit()->setText(L"a");
    input.type(static_cast<char16_t>(c.ch));
    input.frame();
    EXPECT_EQ(panel->getNameEdit()->getText(), c.accepted ? std::wstring(L"a") + c.ch : std::wstring(L"a"));
    EXPECT_EQ(panel->acceptsNameCharacter(c.ch), c.accepted);
  }
  panel->getNameEdit()->setText(L"ab");
  // Backspace arrives as a typed character too, and the filter must not swallow it.
  type(L"\b");
  EXPECT_EQ(panel->getNameEdit()->getText(), L"a");
}

// A click on a row fills the field and switches the profile, both on the live store and as read by
// the static readCurrentUser. It confirms nothing: the callback is not called and the panel stays
// open.
TEST_F(SelectProfile, ChoosingAnItemSwitchesTheCurrentProfileAtOnce) {
  makeProfiles({L"aa", L"bb", L"cc"}, L"cc");
  cSelectProfile* panel = open();
  type(L"x");  // a new name: Delete hidden, Cancel shown
  ASSERT_TRUE(panel->getCancelButton()->isVisible());

  chooseRow(0);
  EXPECT_EQ(panel->getNameEdit()->getText(), L"aa");
  ASSERT_NE(Engine::getProfiles(), nullptr);
  EXPECT_EQ(Engine::getProfiles()->getCurrentUser(), L"aa");
  EXPECT_EQ(cProfiles::readCurrentUser(), L"aa");
  EXPECT_EQ(okLabel(*panel), L"Play");
  EXPECT_TRUE(panel->getDeleteButton()->isVisible());
  EXPECT_TRUE(panel->getDeleteButton()->isEnabled());
  EXPECT_FALSE(panel->getCancelButton()->isVisible());
  EXPECT_EQ(okCalls, 0);
  EXPECT_TRUE(panel->isEnabled());
}

TEST_F(SelectProfile, ProfileNamesAreListedAndChosenUntranslated) {
  // The strings file translates "cab"; a player of that name stays "cab".
  makeProfiles({L"cab"}, L"cab");
  // If the list or the choice went through the string table, the name would turn into "bac" and no
  // longer match the stored profile.
  cSelectProfile* panel = open();
  EXPECT_EQ(listed(*panel), std::vector<std::wstring>{L"cab"});
  chooseRow(0);
  EXPECT_EQ(Engine::getProfiles()->getCurrentUser(), L"cab");
  EXPECT_EQ(storedNames(), std::vector<std::wstring>{L"cab"});
}

// Leaving by Escape or Exit disables the panel but neither hides nor deletes it. The ten frames
// would be enough for a fade to finish, as in the Cancel test. The owner may enable the same panel
// again, and a second exit is then reported again.
TEST_F(SelectProfile, ExitLeavesThePanelAliveAndDisabled) {
  makeProfiles({L"aa"}, L"aa");
  cSelectProfile* panel = open();
  key(KEY_ESCAPE);
  EXPECT_EQ(cancelCalls, 1);
  EXPECT_FALSE(panel->isEnabled());
  EXPECT_TRUE(panel->isVisible());
  input.frame(10);
  EXPECT_EQ(cSelectProfile::getInstance(), panel);
  EXPECT_EQ(Engine::getProfiles()->getCurrentUser(), L"aa");

  panel->enable();
  input.frame();
  clickExit();
  EXPECT_EQ(cancelCalls, 2);
  EXPECT_FALSE(panel->isEnabled());
}

// Cancel reports at once, and the panel then fades into its deletion. The typed "aab" was not
// confirmed, so neither the list of profiles nor the current player changes.
TEST_F(SelectProfile, CancelFadesThePanelOutIntoItsDeletion) {
  makeProfiles({L"aa"}, L"aa");
  cSelectProfile* panel = open();
  type(L"b");  // "aab" is new: Cancel shows
  ASSERT_TRUE(panel->getCancelButton()->isVisible());
  clickCancel();
  EXPECT_EQ(cancelCalls, 1);
  EXPECT_EQ(okCalls, 0);
  input.frame(10);
  EXPECT_EQ(cSelectProfile::getInstance(), nullptr);
  EXPECT_EQ(Engine::getProfiles()->getCurrentUser(), L"aa");
  EXPECT_EQ(storedNames(), std::vector<std::wstring>{L"aa"});
}

// Escape stands for the exit button, so hiding that button takes the key away as well.
TEST_F(SelectProfile, EscapeDoesNothingWithTheExitButtonHidden) {
  makeProfiles({L"aa"}, L"aa");
  cSelectProfile* panel = open(true);
  EXPECT_FALSE(panel->getExitButton()->isVisible());
  key(KEY_ESCAPE);
  EXPECT_EQ(cancelCalls, 0);
  EXPECT_TRUE(panel->isEnabled());
}

TEST_F(SelectProfile, DeletingTheCurrentPlayer) {
  makeProfiles({L"aa", L"bb", L"cc"}, L"bb");
  // A value is set and saved so that the profile has something of its own on disk. The id is taken
  // now because the player it belongs to is gone when the file name is checked below.
  cProfiles::setProp<int>(L"Level1", 0);
  Engine::getProfiles()->saveAll();
  const std::string id = Engine::getProfiles()->getCurrentId();
  cSelectProfile* panel = open();

  clickDelete();
  // While the dialog asks, the panel is hidden and disabled. It comes back after the answer, in
  // the frame run below.
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(panel->isEnabled());
  clickYes();
  input.frame();

  EXPECT_EQ(storedNames(), (std::vector<std::wstring>{L"aa", L"cc"}));
  EXPECT_EQ(listed(*panel), (std::vector<std::wstring>{L"aa", L"cc"}));
  ASSERT_NE(Engine::getProfiles(), nullptr);
  // The first remaining name takes over as current player. Exit is withdrawn with the deletion,
  // since the player who was current when the panel opened no longer exists.
  EXPECT_EQ(Engine::getProfiles()->getCurrentUser(), L"aa");
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(panel->isEnabled());
  // Back on the panel, the new current player is the name.
  EXPECT_EQ(panel->getNameEdit()->getText(), L"aa");
  EXPECT_FALSE(panel->getExitButton()->isVisible());
  EXPECT_EQ(okCalls + cancelCalls, 0);
  EXPECT_FALSE(Engine::getFileSystem()->exists(cProfiles::getProfilesFolder() + id + ".xml"));

  // Exit stays hidden for the rest of the panel's life.
  key(KEY_ESCAPE);
  clickExit();
  // Showing the panel again must not bring the exit button back, although the panel was made with
  // it visible.
  panel->hide();
  panel->show();
  EXPECT_FALSE(panel->getExitButton()->isVisible());
  EXPECT_EQ(cancelCalls, 0);
}

// With the last player gone the store object and the profiles file go too. Cancel takes Delete's
// place but is disabled, and OK waits for a name, so the panel is in the same position as one
// opened without profiles.
TEST_F(SelectProfile, DeletingTheLastProfileLeavesNoStore) {
  makeProfiles({L"aa"}, L"aa");
  cSelectProfile* panel = open();
  clickDelete();
  clickYes();
  input.frame();
  EXPECT_EQ(panel->getUserList()->getItemCount(), 0u);
  EXPECT_EQ(panel->getNameEdit()->getText(), L"");
  EXPECT_EQ(Engine::getProfiles(), nullptr);
  EXPECT_FALSE(cProfiles::hasProfilesFile());
  EXPECT_FALSE(panel->getDeleteButton()->isVisible());
  EXPECT_TRUE(panel->getCancelButton()->isVisible());
  EXPECT_FALSE(panel->getCancelButton()->isEnabled());
  EXPECT_FALSE(panel->getOkButton()->isEnabled());

  // Only a new name leads on.
  key(KEY_ESCAPE);
  clickCancel();
  EXPECT_EQ(cancelCalls, 0);
  type(L"bb");
  key(KEY_ENTER);
  EXPECT_EQ(okCalls, 1);
  EXPECT_EQ(storedNames(), std::vector<std::wstring>{L"bb"});
}

// Declining must restore everything the question took away: the panel is shown and enabled, and
// the name, the list and the buttons are as before.
TEST_F(SelectProfile, DecliningTheDeletionReturnsToThePanelUnchanged) {
  makeProfiles({L"aa", L"bb"}, L"bb");
  cSelectProfile* panel = open();
  clickDelete();
  clickNo();
  input.frame();
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(panel->isEnabled());
  EXPECT_EQ(listed(*panel), (std::vector<std::wstring>{L"aa", L"bb"}));
  EXPECT_EQ(storedNames(), (std::vector<std::wstring>{L"aa", L"bb"}));
  EXPECT_EQ(Engine::getProfiles()->getCurrentUser(), L"bb");
  EXPECT_EQ(panel->getNameEdit()->getText(), L"bb");
  EXPECT_TRUE(panel->getDeleteButton()->isVisible());
  EXPECT_TRUE(panel->getExitButton()->isVisible());
  EXPECT_EQ(okCalls + cancelCalls, 0);
  // The dialog is gone.
  for (cView* view : cView::getDeleteQueue()) EXPECT_EQ(dynamic_cast<Engine::cYesNo*>(view), nullptr);
}

// The dialog and the panel both react to Escape and Enter, and the panel is enabled again after
// the answer. One key press must therefore not answer the dialog and then act on the panel too.
TEST_F(SelectProfile, KeysAnsweringTheDialogDoNotReachThePanel) {
  makeProfiles({L"aa", L"bb"}, L"bb");
  cSelectProfile* panel = open();
  clickDelete();
  key(KEY_ESCAPE);  // no: the panel's Escape must not exit
  EXPECT_TRUE(panel->isEnabled());
  EXPECT_EQ(cancelCalls, 0);

  clickDelete();
  key(KEY_ENTER);  // yes: the panel's Enter must not confirm
  // Ten frames give a wrongly confirmed panel time to fade out and disappear, which the next check
  // would notice.
  input.frame(10);
  EXPECT_EQ(cSelectProfile::getInstance(), panel);
  EXPECT_TRUE(panel->isEnabled());
  EXPECT_EQ(okCalls, 0);
  EXPECT_EQ(storedNames(), std::vector<std::wstring>{L"aa"});
}

// The score exists in the live store alone when another player is deleted. The deletion must not
// lose it by reloading from disk, so the store is closed and opened again and has to read back 7.
TEST_F(SelectProfile, DeletingATypedNameKeepsTheCurrentPlayersValues) {
  makeProfiles({L"aa", L"bb", L"zz"}, L"zz");
  cSelectProfile* panel = open();
  // Set after the store was made and not saved yet.
  cProfiles::setProp<int>(L"Score", 7);
  type(L"\b\baa");
  ASSERT_TRUE(panel->getDeleteButton()->isVisible());
  clickDelete();
  clickYes();
  input.frame();
  EXPECT_EQ(storedNames(), (std::vector<std::wstring>{L"bb", L"zz"}));

  delete Engine::getProfiles();
  new cProfiles(L"zz");
  EXPECT_EQ(cProfiles::getProp<int>(L"Score"), 7);
}

TEST_F(SelectProfile, NamesWithXmlCharactersAreListedChosenAndDeleted) {
  const std::wstring markup = L"<b>";
  const std::wstring ampersand = L"Tom & Jerry";
  const std::wstring quoted = L"say \"hi\" 'x'";
  makeProfiles({markup, ampersand, quoted}, ampersand);
  // The store wrote them into profiles.xml and reads them back.
  delete Engine::getProfiles();
  // Opening the store again sends the names through writing and parsing, so the special characters
  // must survive both. The expected order follows character codes: "<", then "T", then "s".
  new cProfiles(ampersand);
  ASSERT_EQ(storedNames(), (std::vector<std::wstring>{markup, ampersand, quoted}));

  cSelectProfile* panel = open();
  EXPECT_EQ(listed(*panel), (std::vector<std::wstring>{markup, ampersand, quoted}));
  EXPECT_EQ(panel->getNameEdit()->getText(), ampersand);
  EXPECT_EQ(okLabel(*panel), L"Play");

  chooseRow(0);
  EXPECT_EQ(Engine::getProfiles()->getCurrentUser(), markup);
  EXPECT_EQ(cProfiles::readCurrentUser(), markup);
  chooseRow(2);
  EXPECT_EQ(Engine::getProfiles()->getCurrentUser(), quoted);

  // The player just chosen is the one deleted. The store is then reopened to show that the two
  // other names are still intact in the file.
  clickDelete();
  clickYes();
  input.frame();
  EXPECT_EQ(listed(*panel), (std::vector<std::wstring>{markup, ampersand}));
  delete Engine::getProfiles();
  new cProfiles(markup);
  EXPECT_EQ(storedNames(), (std::vector<std::wstring>{markup, ampersand}));

  // Typing the same characters is refused.
  panel->getNameEdit()->setText(L"");
  // Of the eight characters the letter and the two spaces pass, which leaves "b" followed by two
  // spaces.
  type(L"<b> & \"'");
  EXPECT_EQ(panel->getNameEdit()->getText(), L"b  ");
}

} // namespace

namespace {

using test::shippedDataRoot;

// The objects are declared so that each is destroyed before those it may depend on: input first,
// then the services, the frames and the data folder. The loop leaves Bob as the current player.
TEST(SelectProfileShipped, TheShippedLayoutLoadsTheListNameFieldAndButtons) {
  test::ScopedDataHome home;
  test::FakeFrameSource frames;
  test::FoundationServices services(shippedDataRoot());
  test::UiInputRig input;
  for (const wchar_t* name : {L"Ann", L"Bob"}) {
    delete Engine::getProfiles();
    new cProfiles(name);
  }

  {
    // The panel is a local in a block of its own, so it is gone before the deferred deletes run
    // and the store is deleted.
    cSelectProfile panel(false, true);
    EXPECT_FALSE(panel.getStringOk().empty());
    EXPECT_FALSE(panel.getStringNew().empty());
    EXPECT_FALSE(panel.getStringConfirm().empty());
    EXPECT_GT(panel.getUserList()->getRowCount(), 2u);
    ASSERT_EQ(panel.getUserList()->getItemCount(), 2u);
    EXPECT_EQ(panel.getUserList()->getItemText(0), L"Ann");
    EXPECT_GT(panel.getNameEdit()->getMaxLength(), 100.0f);
    for (Engine::cPicture* picture : {panel.getBackground(), panel.getBigLogo(), panel.getNameUnderlay()})
      EXPECT_GT(picture->getSize().x * picture->getSize().y, 0.0f);
    EXPECT_FALSE(panel.getPrompt()->getText().empty());

    // Each button needs a size, a label and a place of its own. Two at the same position would
    // cover each other and could not be told apart by a click.
    Engine::cTextAnimButton* buttons[] = {panel.getOkButton(), panel.getExitButton(), panel.getDeleteButton(),
                                          panel.getCancelButton()};
    for (Engine::cTextAnimButton* control : buttons) {
      EXPECT_GT(control->getSize().x * control->getSize().y, 0.0f);
      EXPECT_FALSE(control->getLabel().getText().empty());
      for (Engine::cTextAnimButton* other : buttons)
        if (other != control) { EXPECT_FALSE(control->getPosition() == other->getPosition()); }
    }
    // The panel has not been shown yet, so the buttons' own flags are read here.
    EXPECT_TRUE(panel.getExitButton()->getVisibleFlag());
    EXPECT_FALSE(panel.getDeleteButton()->getVisibleFlag());
    EXPECT_FALSE(panel.getCancelButton()->getVisibleFlag());

    // The shipped font lets a plain name through and the filter still refuses markup.
    panel.show();
    panel.enable();
    input.frame();
    EXPECT_EQ(panel.getNameEdit()->getText(), L"Bob");
    // Three backspaces remove "Bob". From the rest the markup characters are dropped and the
    // trailing space stays in the field, while the label shows that the name counts as new.
    for (char16_t ch : std::u16string(u"\b\b\bZoe-7 <&>")) input.type(ch);
    input.frame();
    EXPECT_EQ(panel.getNameEdit()->getText(), L"Zoe-7 ");
    EXPECT_EQ(panel.getOkButton()->getLabel().getText(), panel.getStringNew());
  }
  cView::processDeferredDeletes();
  delete Engine::getProfiles();
}

} // namespace
