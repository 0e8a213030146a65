// The main menu on the real state stack over the menus' test layouts, the real
// profile store in a private data folder and the sound system on SDL's dummy
// driver: the first run, the volumes a player brings, the change of player,
// the music of each entry, Escape on the main screen and under a dialog, the
// buttons' states, and a profiles file that names no current player.
#include "game/states/MainMenuState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/InputCodes.h"
#include "engine/core/Profiles.h"
#include "engine/core/String.h"
#include "engine/platform/Sound.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/TextAnimButton.h"
#include "engine/ui/TextBox.h"
#include "engine/ui/View.h"
#include "game/scene/GameSounds.h"
#include "game/states/Credits.h"
#include "game/states/DialogState.h"
#include "game/states/FirstUser.h"
#include "game/states/MainScreen.h"
#include "game/states/MapState.h"
#include "game/states/Options.h"
#include "game/states/SelectProfileWrapper.h"
#include "game/states/YesNoExitPanel.h"
#include "host/Utf.h"
#include "support/FoundationServices.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/ThrownText.h"
#include "support/game/GameConfigRig.h"
#include "support/game/MapLayout.h"
#include "support/game/MenuLayouts.h"

namespace {


// A state that does nothing on entry or exit. Changing to it makes the menu leave the stack
// without a second state adding music, views or volumes of its own to what the test then checks.
class OtherState : public CGameState {
public:
  void Init() override {}
  void Cleanup() override {}
  void Pause() override {}
  void Resume() override {}
  void Update(CGameEngine&) override {}
};

// One row of a volume test: what makePlayer writes into the player's store, and the volumes the
// menu must set from it. makePlayer doesn't read the two expected fields, so a player made only to
// be chosen later can carry zeros there.
struct Volumes {
  const char* name;
  bool keepsSettings;  // "SaveSettings" written
  int music;           // -1: not written
  int sound;
  unsigned expectedMusic;
  unsigned expectedSound;
};

// The menu's files and a level map of two levels for its Play button to lead to.
test::DialogRig::Files withMap(test::DialogRig::Files files) {
  for (const auto& file : test::MapLayout().files()) files.push_back(file);
  const test::GameDataFiles game;
  files.insert(files.end(), {{"Game/Game.xml", "<Game><LevelsCount>2</LevelsCount></Game>"},
                             {"Units/StartPoint.xml", game.startPoint},
                             {"Resources/Resources.xml", game.resources},
                             {"Units/Units.xml", game.units}});
  // This runs after the map's files are appended, so it rewrites a GameSounds.xml from either set.
  // It only replaces an existing entry and adds none. Both music ids get a path, as the tests
  // enter the menu and, through Play, the map.
  for (auto& file : files) {
    if (file.first == "GameSounds.xml")
      file.second = "<Sounds><m id=\"main_menu_music\" path=\"sfx/menu.wav\"/><m id=\"map_music\" path=\"sfx/menu.wav\"/></Sounds>";
  }
  return files;
}

// Runs the menu on the rig's engine with a real sound system and no profile store at the start.
// Each test first calls makePlayer, or leaves the data folder empty for the first run, and then
// calls enter().
class MainMenuStateTest : public testing::Test {
protected:
  MainMenuStateTest() {
    test::addMenuFontFrame(frames);
    for (const char* name : test::MapLayout::pictureNames()) frames.add(name);
    // Built here and not in the member list, so SDL_AUDIODRIVER is already set when the sound
    // system starts. The game's sounds come after it and are released before it.
    sound = std::make_unique<Engine::cSound>();
    sounds = std::make_unique<cGameSounds>();
    // 90 differs from every volume the tests expect (0, 20, 30, 40, 50, 70), so an expected value
    // can only appear if the menu has set it.
    sound->setMusicVolume(90);
    sound->setSoundVolume(90);
  }
  ~MainMenuStateTest() override {
    while (rig.engine().getStateCount() > 0) rig.engine().popState();
    // The order matters: the states are popped first, while the store and the sounds they use
    // still exist. The frame and the deferred deletions then remove the views they let go, and
    // only after that do the store, the game's sounds and the sound system follow.
    rig.ui.frame();
    Engine::cView::processDeferredDeletes();
    delete Engine::getProfiles();
    sounds.reset();
    sound.reset();
  }

  static CMainMenuState& menu() { return *CMainMenuState::instance(); }
  // Usable only between enter() and the menu's exit: leaving lets the main screen go, and this
  // would then dereference an empty pointer.
  cMainScreen& screen() { return *menu().getMainScreen(); }
  void enter() { rig.engine().changeState(&menu()); }
  void type(const std::wstring& text) {
    // Each wchar_t goes in as a single UTF-16 unit, so the text must not need surrogate pairs. The
    // one frame at the end covers all the characters.
    for (wchar_t ch : text) rig.ui.type(static_cast<char16_t>(ch));
    rig.ui.frame();
  }

  // A saved player with the given settings; no store is left.
  static void makePlayer(const std::wstring& name, const Volumes& v) {
    // The store is reached through a global accessor and setProp is static, so the old store goes
    // before the new one is made. The settings are saved before the new store is deleted, which
    // forces the menu to read them back from the files.
    delete Engine::getProfiles();
    auto* store = new Engine::cProfiles(name);
    if (v.keepsSettings) Engine::cProfiles::setProp<bool>(L"SaveSettings", true);
    if (v.music >= 0) Engine::cProfiles::setProp<unsigned int>(L"MusicVolume", static_cast<unsigned>(v.music));
    if (v.sound >= 0) Engine::cProfiles::setProp<unsigned int>(L"SoundVolume", static_cast<unsigned>(v.sound));
    store->saveAll();
    delete store;
  }
  // Music first, then sound, the order in which the tests write their expected pairs.
  std::vector<unsigned> volumes() const { return {sound->getMusicVolume(), sound->getSoundVolume()}; }

  test::FakeFrameSource frames;
  test::DialogRig rig{withMap(test::menuFiles())};
  // Declared before the sound members, so the variable is set before they are created and outlives
  // them at destruction.
  test::ScopedEnv driver{"SDL_AUDIODRIVER", std::string("dummy")};
  std::unique_ptr<Engine::cSound> sound;
  std::unique_ptr<cGameSounds> sounds;
  OtherState other;
};

// Nothing is written for this player, so both volumes must come out at the menu's default of 50.
const Volumes kPlain = {"no settings", false, -1, -1, 50, 50};

} // namespace

TEST_F(MainMenuStateTest, TheFirstRunAsksANameOverTheBackdropAndShowsTheMainScreenAfterIt) {
  // The rest of the test means nothing if a profiles file is already there, hence the assert.
  ASSERT_FALSE(Engine::cProfiles::hasProfilesFile());
  enter();
  rig.ui.frame();
  // Two states: the menu, which shows only its backdrop, and the name dialog above it.
  EXPECT_EQ(rig.engine().getStateCount(), 2u);
  EXPECT_TRUE(menu().getBackground()->getVisibleFlag());
  EXPECT_FALSE(screen().getVisibleFlag());
  cFirstUser& dialog = *CDialogState<cFirstUser>::instance()->getDialog();
  EXPECT_TRUE(dialog.getVisibleFlag());

  type(L"Ann");
  rig.releaseKey(Engine::KEY_ENTER);
  EXPECT_EQ(rig.engine().getStateCount(), 1u);
  EXPECT_TRUE(screen().getVisibleFlag());
  EXPECT_TRUE(screen().isEnabled());
  EXPECT_EQ(screen().getUserNameText().getText(), L"Ann");
  ASSERT_NE(Engine::getProfiles(), nullptr);
  EXPECT_EQ(Engine::getProfiles()->getCurrentUser(), L"Ann");
  EXPECT_TRUE(Engine::cProfiles::hasProfilesFile());
}

TEST_F(MainMenuStateTest, APlayerBringsTheirVolumesOrFiftyPercent) {
  // SaveSettings decides whether stored volumes count. Without it the stored 20 and 30 are ignored
  // and both become 50; with it 20 and 70 are taken as they are. With the flag but no volumes the
  // result is 0 and 0, not the default 50.
  const Volumes cases[] = {kPlain,
                           {"volumes without SaveSettings", false, 20, 30, 50, 50},
                           {"own volumes", true, 20, 70, 20, 70},
                           {"SaveSettings without volumes", true, -1, -1, 0, 0}};
  for (const Volumes& c : cases) {
    SCOPED_TRACE(c.name);
    makePlayer(L"Ann", c);
    // Set back for every case: the second case expects the same 50 and 50 the first one leaves,
    // and would otherwise pass even if the menu set nothing.
    sound->setMusicVolume(90);
    sound->setSoundVolume(90);
    enter();
    EXPECT_EQ(rig.engine().getStateCount(), 1u);
    EXPECT_TRUE(screen().getVisibleFlag());
    EXPECT_EQ(screen().getUserNameText().getText(), L"Ann");
    EXPECT_EQ(volumes(), (std::vector<unsigned>{c.expectedMusic, c.expectedSound}));
    // The menu leaves before its player is deleted. Deleting Ann keeps one case's settings out of
    // the next, since the last case needs a player who has the flag but not the 20 and 70 of the
    // case before.
    rig.engine().changeState(&other);
    rig.ui.frame();
    Engine::getProfiles()->deleteProfile(L"Ann");
    delete Engine::getProfiles();
  }
}

TEST_F(MainMenuStateTest, OkInTheChangeOfPlayerAppliesTheirVolumesCancelOnlyTheName) {
  // Ann is made last so that she is the current player on entry. Bob's expected volumes are zeros
  // because nothing reads them here; his own 20 and 40 are checked at the end.
  makePlayer(L"Bob", {"Bob", true, 20, 40, 0, 0});
  makePlayer(L"Ann", kPlain);
  enter();
  ASSERT_EQ(volumes(), (std::vector<unsigned>{50, 50}));
  using ProfileState = CDialogState<cSelectProfileWrapper>;

  // Choosing Bob in the list makes him current at once; leaving by Exit (the
  // Cancel function) leaves the volumes.
  test::fireClick(screen().getChangeUserButton());
  EXPECT_FALSE(screen().getVisibleFlag());
  cSelectProfileWrapper* panel = ProfileState::instance()->getDialog().get();
  // Emits the list's own signal in place of a mouse click. Row 1 is Bob although he was saved
  // first, as the name check below confirms.
  panel->getUserList()->selectionSignal(1, panel->getUserList());
  rig.releaseKey(Engine::KEY_ESCAPE);
  EXPECT_EQ(rig.engine().getStateCount(), 1u);
  EXPECT_TRUE(screen().getVisibleFlag());
  EXPECT_EQ(screen().getUserNameText().getText(), L"Bob");
  EXPECT_EQ(volumes(), (std::vector<unsigned>{50, 50}));

  rig.ui.frame();
  test::fireClick(screen().getChangeUserButton());
  // Fetched again after the second opening; the pointer from the first belongs to a dialog that
  // has been closed.
  panel = ProfileState::instance()->getDialog().get();
  panel->getNameEdit()->setText(L"Bob");
  rig.releaseKey(Engine::KEY_ENTER);
  EXPECT_EQ(rig.engine().getStateCount(), 1u);
  EXPECT_EQ(screen().getUserNameText().getText(), L"Bob");
  EXPECT_EQ(volumes(), (std::vector<unsigned>{20, 40}));
}

TEST_F(MainMenuStateTest, EachEntryStartsTheMusicAndLeavingStopsIt) {
  makePlayer(L"Ann", kPlain);
  // The second round shows that leaving lets go of everything the menu needs to build afresh on
  // re-entry.
  for (int entry = 1; entry <= 2; ++entry) {
    SCOPED_TRACE(entry);
    enter();
    EXPECT_TRUE(sounds->hasMusic());
    EXPECT_EQ(sounds->getMusicSound(), sounds->getSound(CMainMenuState::MUSIC));
    rig.engine().changeState(&other);
    EXPECT_FALSE(sounds->hasMusic());
    EXPECT_FALSE(menu().getMainScreen());
    EXPECT_FALSE(menu().getBackground());
  }
}

TEST_F(MainMenuStateTest, EscapeAsksToExitAndGoesToAnOpenDialogAlone) {
  makePlayer(L"Ann", kPlain);
  enter();
  using ExitState = CDialogState<cYesNoExitPanel>;
  // The release that opens the question does not also answer it.
  rig.releaseKey(Engine::KEY_ESCAPE);
  // If the release that opened the question also reached it, Escape would close it at once and the
  // count would be 1.
  ASSERT_EQ(rig.engine().getStateCount(), 2u);
  ASSERT_TRUE(ExitState::instance()->getDialog());
  EXPECT_TRUE(ExitState::instance()->getDialog()->getVisibleFlag());
  EXPECT_FALSE(screen().getVisibleFlag());
  rig.releaseKey(Engine::KEY_ESCAPE);
  EXPECT_EQ(rig.engine().getStateCount(), 1u);
  EXPECT_TRUE(screen().getVisibleFlag());

  // Escape closes the options, and only them.
  rig.ui.frame();
  test::fireClick(screen().getOptionsButton());
  ASSERT_EQ(rig.engine().getStateCount(), 2u);
  rig.releaseKey(Engine::KEY_ESCAPE);
  EXPECT_EQ(rig.engine().getStateCount(), 1u);
  EXPECT_TRUE(screen().getVisibleFlag());
  EXPECT_TRUE(screen().isEnabled());

  // Yes closes the question, then asks the frame core to quit, which closes the window.
  const auto closed = [this] {
    // Searches the whole call log of the rig's window, so calls made after the close don't hide
    // it. The log is read again each time the lambda runs.
    const std::vector<std::string>& calls = rig.ui.window.calls();
    return std::find(calls.begin(), calls.end(), "close") != calls.end();
  };
  rig.releaseKey(Engine::KEY_ESCAPE);
  ASSERT_EQ(rig.engine().getStateCount(), 2u);
  // Checked before the answer, so that the close found afterwards can only come from Yes.
  EXPECT_FALSE(closed());
  rig.releaseKey(Engine::KEY_ENTER);
  EXPECT_EQ(rig.engine().getStateCount(), 1u);
  EXPECT_TRUE(closed());
}

TEST_F(MainMenuStateTest, PlayGoesToTheMapAndCreditsOpenOverTheMenu) {
  makePlayer(L"Ann", kPlain);
  enter();
  test::fireClick(screen().getCreditsButton());
  EXPECT_EQ(rig.engine().getStateCount(), 2u);
  EXPECT_TRUE(CDialogState<cCredits>::instance()->getDialog()->getVisibleFlag());
  // Pops the credits directly; the point is that the menu shows its screen again once the state
  // above it is gone.
  rig.engine().popState();
  EXPECT_TRUE(screen().getVisibleFlag());

  rig.engine().setFromMainMenu(false);
  // Comparing the thrown text puts the message of an exception into the failure report instead of
  // ending the test there.
  EXPECT_EQ(test::thrownText([&] { test::fireClick(screen().getPlayButton()); }), "(no exception)");
  ASSERT_NE(CMapState::instance()->getMap(), nullptr) << "the map state runs";
  EXPECT_FALSE(rig.engine().getFromMainMenu()) << "the map's entry took it";
  EXPECT_FALSE(menu().getMainScreen());
}

TEST_F(MainMenuStateTest, AProfilesFileWithoutCurrentPlayerAsksANameAsOnTheFirstRun) {
  makePlayer(L"Ann", kPlain);
  // The list keeps Ann, but names nobody as the current player.
  const std::string list = rig.home().dataFolder() + Engine::cProfiles::getProfilesFolder() + "profiles.xml";
  std::wstring text = test::readUtf16File(list);
  const std::wstring current = L"CurrentUser=\"Ann\"";
  // Guards the replace below, which would throw if the attribute were not found, and prints the
  // file's text to show what it held.
  ASSERT_NE(text.find(current), std::wstring::npos) << Engine::toNarrow(text);
  text.replace(text.find(current), current.size(), L"CurrentUser=\"\"");
  test::TempDir::writeFile(list, host::wideToUtf16le(text, true));
  // Confirms the edit took effect as the game reads it, before any store is open.
  ASSERT_TRUE(Engine::cProfiles::readCurrentUser().empty());

  enter();
  EXPECT_EQ(rig.engine().getStateCount(), 2u);
  EXPECT_TRUE(CDialogState<cFirstUser>::instance()->getDialog()->getVisibleFlag());
  rig.ui.frame();
  type(L"Bob");
  rig.releaseKey(Engine::KEY_ENTER);
  ASSERT_NE(Engine::getProfiles(), nullptr);
  EXPECT_EQ(Engine::getProfiles()->getCurrentUser(), L"Bob");
  EXPECT_EQ(screen().getUserNameText().getText(), L"Bob");
  std::vector<std::wstring> names;
  Engine::getProfiles()->getNames(names);
  // Bob is added beside Ann: asking for a name must not discard the players already in the list.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Ann", L"Bob"}));
}
