// The main screen alone: a layout without any one of its six elements still
// loads and leaves that control unshown; Escape clicks Exit only while the
// screen is shown and enabled; the name follows the profile store.
#include "game/states/MainScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/InputCodes.h"
#include "engine/core/Profiles.h"
#include "engine/core/StringTable.h"
#include "host/Utf.h"
#include "engine/ui/View.h"
#include "support/game/MenuLayouts.h"

namespace {

// The order must match controls() below, because the test uses one index for both the element left
// out and the control it belongs to.
const char* const kElements[] = {"PlayButton", "ExitButton",    "ChangeUserButton",
                                 "Options",    "CreditsButton", "UserNameText"};

std::vector<Engine::cView*> controls(cMainScreen& screen) {
  return {&screen.getPlayButton(),    &screen.getExitButton(),    &screen.getChangeUserButton(),
          &screen.getOptionsButton(), &screen.getCreditsButton(), &screen.getUserNameText()};
}

// Hands the screen to the view system's deferred deletion, where a plain unique_ptr would delete
// it on the spot.
struct ScreenDeleter {
  void operator()(cMainScreen* screen) const { Engine::cView::deleteLater(screen); }
};

} // namespace

// Each round builds its own rig, as the layout files are given at construction. With missing = 1,
// for example, ExitButton is left out, so all[1] must be unshown and the other five shown.
TEST(MainScreenTest, ALayoutWithoutOneElementLoadsAndLeavesThatControlUnshown) {
  for (size_t missing = 0; missing < 6; ++missing) {
    SCOPED_TRACE(kElements[missing]);
    test::FakeFrameSource frames;
    test::addMenuFontFrame(frames);
    test::DialogRig rig{test::menuFiles({kElements[missing]})};
    std::unique_ptr<cMainScreen, ScreenDeleter> screen(new cMainScreen(nullptr));
    // A freshly loaded screen is itself neither shown nor enabled. The controls' flags checked
    // below are their own and don't depend on that.
    EXPECT_FALSE(screen->getVisibleFlag());
    EXPECT_FALSE(screen->getEnabledFlag());
    const std::vector<Engine::cView*> all = controls(*screen);
    for (size_t i = 0; i < all.size(); ++i) {
      SCOPED_TRACE(kElements[i]);
      EXPECT_EQ(all[i]->getVisibleFlag(), i != missing);
    }
  }
}

TEST(MainScreenTest, EscapeClicksExitOnlyWhileShownAndEnabledAndTheNameFollowsTheStore) {
  test::FakeFrameSource frames;
  test::addMenuFontFrame(frames);
  test::DialogRig rig{test::menuFiles()};
  std::unique_ptr<cMainScreen, ScreenDeleter> screen(new cMainScreen(nullptr));
  std::vector<Engine::cView*> clicked;
  // Records the sender, so the test sees both how often Exit was clicked and that the click names
  // the Exit button.
  screen->getExitButton().connectClicked([&](Engine::cView* sender) { clicked.push_back(sender); });

  rig.releaseKey(Engine::KEY_ESCAPE);
  EXPECT_TRUE(clicked.empty());
  // showScreen both shows and enables, which is why it is also used further down to undo
  // disable().
  screen->showScreen();
  rig.releaseKey(Engine::KEY_ESCAPE);
  EXPECT_EQ(clicked, std::vector<Engine::cView*>{&screen->getExitButton()});
  // The two conditions are tried one at a time: a release while hidden, then one while shown but
  // disabled. Neither may add a click, so the count stays at 1.
  screen->hide();
  rig.releaseKey(Engine::KEY_ESCAPE);
  screen->show();
  screen->disable();
  rig.releaseKey(Engine::KEY_ESCAPE);
  EXPECT_EQ(clicked.size(), 1u);
  screen->showScreen();
  rig.releaseKey(Engine::KEY_ESCAPE);
  EXPECT_EQ(clicked.size(), 2u);

  for (const wchar_t* name : {L"Ann", L"Bob"}) {
    delete Engine::getProfiles();
    // The pointer isn't kept because the store is reached, and later deleted, through
    // getProfiles(). The old store goes first, and setUserName is called after each change to
    // bring the screen up to date.
    new Engine::cProfiles(name);
    screen->setUserName();
    EXPECT_EQ(screen->getUserNameText().getText(), name);
  }
  delete Engine::getProfiles();
}

// A name is the player's, not a text of the game: the string table's entry for
// the same letters must not change it.
TEST(MainScreenTest, ThePlayersNameShowsAsTypedNotTranslated) {
  test::FakeFrameSource frames;
  test::addMenuFontFrame(frames);
  test::DialogRig::Files files = test::menuFiles();
  files.push_back({"sys/strings.xml",
                   host::wideToUtf16le(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Strings><s><text>Play</text>"
                                       L"<translation>Play now</translation></s></Strings>",
                                       true)});
  test::DialogRig rig{files};
  auto strings = std::make_unique<Engine::cStringTable>();
  // Proves the table is loaded and does translate these letters; otherwise the final check would
  // pass even if names went through translation.
  ASSERT_EQ(strings->translate(L"Play"), L"Play now");
  std::unique_ptr<cMainScreen, ScreenDeleter> screen(new cMainScreen(nullptr));
  new Engine::cProfiles(L"Play");
  screen->setUserName();
  EXPECT_EQ(screen->getUserNameText().getText(), L"Play");
  delete Engine::getProfiles();
}
