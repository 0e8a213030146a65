// The key that ends the intro, sent as real X key events to the game's program
// on an X server of the test's own, must not type into the first player's name
// box that opens then: neither a tap nor a key held across the opening, whose
// auto-repeats go on after it (Shift pressed meanwhile, as for a capital, must
// not make them count), while a key struck as it is still held types. A new
// player (a fresh data home) strikes the key on the last card, then types a
// name that fills the box; the name stored in the profiles file must be exactly
// the one typed after the box opened, and as long as a name typed into an
// empty box: spaces before it, which the store trims, would leave room for less.
// Alt+Enter, sent the same way, switches between window and full screen and
// answers nothing: the name box keeps its name (letters struck just before it,
// still waiting when it comes, included), "Leave Quillmoor now?" stays,
// and a quit made while a switch is still pending ends as a quit; in a level,
// the pause menu and "Leave this level?" stay, and the level keeps its place.
// So do the questions when Alt+Enter is struck again quickly while the game
// lags behind the keyboard and the pointer leaves the window and comes back.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/ChildProcess.h"
#include "support/HangGuard.h"
#include "support/DeliveredEvents.h"
#include "support/Display.h"
#include "support/OutsidePointer.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramCopy.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TrialGame.h"

namespace {

// Hang guards: a starved machine and the sanitizer build start the program
// slowly, and answer its keys slowly; only a hang takes this long. kAnswerMs also
// bounds a display switch and the game's end.
constexpr int kStartMs = test::kHangGuardMs;
constexpr int kAnswerMs = test::kHangGuardMs;
// The screen's centre, where the card and the dialog show, and the first-user
// dialog's name box around it.
constexpr int kCentreX = 640, kCentreY = 512;
constexpr int kBoxX = 448, kBoxY = 494, kBoxWidth = 384, kBoxHeight = 48;
// Typed after the name, more than the box has room for (its limit is a width).
constexpr char kFiller = 'm';
constexpr int kFillers = 48;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Until the screen's centre is drawn (the card fading in), within kStartMs.
bool waitForPicture(const test::PrivateDisplay& display) {
  for (int waited = 0; waited < kStartMs; waited += 20) {
    const std::vector<unsigned long> centre = display.screenArea(kCentreX, kCentreY, 1, 1);
    const unsigned long colour = centre.empty() ? 0 : centre[0];
    if (((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF) > 24) return true;
    sleepMs(20);
  }
  return false;
}

// The name box's place on the screen.
std::vector<unsigned long> nameBox(const test::PrivateDisplay& display) {
  return display.screenArea(kBoxX, kBoxY, kBoxWidth, kBoxHeight);
}

// Until the name box's place has changed twice (the dialog drawn, then a later
// frame: the caret's blink), within kAnswerMs. The frame after the one that
// opened the box drops the keys struck while it ran; a frame drawn after the
// dialog's first has polled past it, so keys struck from now on type.
bool waitForTyping(const test::PrivateDisplay& display) {
  std::vector<unsigned long> last = nameBox(display);
  int changes = 0;
  for (int waited = 0; waited < kAnswerMs && changes < 2; waited += 20) {
    sleepMs(20);
    std::vector<unsigned long> now = nameBox(display);
    if (now != last) ++changes;
    last = std::move(now);
  }
  return changes >= 2;
}

// The Name attributes of the UTF-16LE profiles file, as ASCII ("?" for others).
std::string storedNames(const std::string& path) {
  const std::string bytes = test::TempDir::read(path);
  std::string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    text += bytes[i + 1] == 0 && static_cast<unsigned char>(bytes[i]) < 0x80 ? bytes[i] : '?';
  std::string names;
  for (size_t at = text.find(" Name=\""); at != std::string::npos; at = text.find(" Name=\"", at + 1)) {
    const size_t from = at + 7;
    names += (names.empty() ? "" : ",") + text.substr(from, text.find('"', from) - from);
  }
  return names;
}

// How many of the filler letter follow prefix in name; -1 when name is not
// prefix followed by filler letters only.
int fillerAfter(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0) return -1;
  const std::string rest = name.substr(prefix.size());
  return rest.find_first_not_of(kFiller) == std::string::npos ? static_cast<int>(rest.size()) : -1;
}

// Alt+Enter as a player strikes it: Enter comes up before Alt.
void altEnter(test::OutsidePointer& outside) {
  outside.key(XK_Alt_L, true);
  outside.strokeKey(XK_Return);
  outside.key(XK_Alt_L, false);
}

// Alt+Enter struck twice quickly on a game that lags behind the keyboard
// (stopped while the keys are struck), Alt held across both: the window the
// first switch moves away from the resting pointer and back (the pointer
// leaves it and comes back) makes SDL rewrite its keyboard from the live one,
// where Alt is up by the time the game looks, ahead of the second press still
// queued. The game takes all of it in one go.
void secondAltEnterAsTheWindowComesBack(test::OutsidePointer& outside, test::ChildProcess& game,
                                        std::pair<int, int> away, std::pair<int, int> back) {
  ASSERT_TRUE(game.signal(SIGSTOP));
  outside.key(XK_Alt_L, true);
  outside.strokeKey(XK_Return);
  outside.moveTo(away.first, away.second);
  outside.moveTo(back.first, back.second);
  outside.key(XK_Return, true);
  outside.key(XK_Alt_L, false);
  outside.key(XK_Return, false);
  ASSERT_TRUE(game.signal(SIGCONT));
}

// Until the game's window has the size (width, height), within kAnswerMs;
// false at once when the game has ended.
bool waitForWindowSize(const test::PrivateDisplay& display, const test::ChildProcess& game,
                       std::pair<int, int> size) {
  for (int waited = 0; waited < kAnswerMs && game.running(); waited += 20) {
    if (display.windowSize(display.shownWindow()) == size) return true;
    sleepMs(20);
  }
  return false;
}

// How the window leaves the player and comes back while the game lags.
enum class Away { Pointer, Focus };

// Alt+Enter struck and Enter held on, as a player who lets go of Alt first
// does: the game takes Alt+Enter and switches the display to switchedSize,
// and then lags (it is stopped). Meanwhile the window loses the pointer (to
// away, and back to back) or the focus, and gets it back; Alt comes up; the
// server repeats the held Enter; Enter comes up; Escape is struck. Only then
// does the game go on, to find the live keyboard with every key up as the
// window comes back, and take all of it in one go: Escape is the only key
// that may answer the question on the screen.
void enterHeldAfterAltEnterAsTheGameLags(test::OutsidePointer& outside, test::ChildProcess& game,
                                         const test::PrivateDisplay& display, std::pair<int, int> switchedSize,
                                         Away how, std::pair<int, int> away, std::pair<int, int> back) {
  ASSERT_TRUE(outside.setKeyRepeat(40, 40));
  if (how == Away::Focus) outside.focusOn(display.shownWindow());
  outside.key(XK_Alt_L, true);
  outside.key(XK_Return, true);
  ASSERT_TRUE(waitForWindowSize(display, game, switchedSize));
  ASSERT_TRUE(game.signal(SIGSTOP));
  if (how == Away::Focus) {
    outside.focusOnRoot();
    outside.focusOn(display.shownWindow());
  } else {
    outside.moveTo(away.first, away.second);
    outside.moveTo(back.first, back.second);
  }
  outside.key(XK_Alt_L, false);
  {
    test::DeliveredEvents deliveries(display.shownWindow());
    ASSERT_TRUE(deliveries.ready()) << deliveries.why();
    ASSERT_TRUE(deliveries.waitForPresses(XK_Return, 1));
  }
  outside.key(XK_Return, false);
  outside.stopKeyRepeat();
  outside.strokeKey(XK_Escape);
  ASSERT_TRUE(game.signal(SIGCONT));
}

struct Case {
  const char* name;
  unsigned long key;
  bool held;             // held across the opening with quick repeats, else tapped
  unsigned long struck;  // a key struck while it is held, after the box opened (0: Shift pressed meanwhile)
  const char* typed;     // typed once the box takes keys, before the filler
  const char* stored;    // the stored name before the filler
};

// A new player's game on display, with its files in home. Empty cards are
// skipped: the intro shows its last card only.
std::unique_ptr<test::ChildProcess> startNewPlayersGame(const test::TempDir& home,
                                                        const test::PrivateDisplay& display) {
  home.write("data/Quillmoor/logo/logo.jpg", "");
  home.write("data/Quillmoor/logo/logo2.jpg", "");
  return std::make_unique<test::ChildProcess>(
      "/bin/sh", std::vector<std::string>{"-c", "exec \"$0\" 2>&1", test::programUnderOwnName(QM_QUILLMOOR, home)},
      std::map<std::string, std::optional<std::string>>{{"DISPLAY", display.name()},
                                                        {"HOME", home.file("home")},
                                                        {"XDG_DATA_HOME", home.file("data")},
                                                        {"QUILLMOOR_DATA_ROOT", std::string(QM_DATA_TREE)},
                                                        {"QUILLMOOR_HEADLESS", std::string("1")},
                                                        {"QUILLMOOR_DEBUG_OUTPUT", std::string("1")},
                                                        {"SDL_AUDIODRIVER", std::string("dummy")}});
}

// A new player's game on an X server of its own, at its first name box once
// the box takes keys; the pointer rests on the screen's centre, inside the
// window and the full screen alike.
struct NameBoxRig {
  // Asserts on the way: call it under ASSERT_NO_FATAL_FAILURE.
  void open() {
    ASSERT_TRUE(display.ready());
    displayName = std::make_unique<test::ScopedEnv>("DISPLAY", display.name());
    outside = std::make_unique<test::OutsidePointer>();
    ASSERT_TRUE(outside->ready()) << outside->why();
    outside->stopKeyRepeat();
    outside->moveTo(kCentreX, kCentreY);
    game = startNewPlayersGame(home, display);
    ASSERT_TRUE(game->readUntil("CIntroState Init", seen, kStartMs)) << seen;
    ASSERT_TRUE(waitForPicture(display)) << seen;
    outside->strokeKey(XK_space);
    ASSERT_TRUE(game->readUntil("CDialogState Init", seen, kAnswerMs)) << seen;
    ASSERT_TRUE(waitForTyping(display)) << seen;
  }

  test::TempDir serverFolder;
  test::PrivateDisplay display{serverFolder};
  std::unique_ptr<test::ScopedEnv> displayName;
  std::unique_ptr<test::OutsidePointer> outside;
  test::TempDir home;
  std::unique_ptr<test::ChildProcess> game;
  std::string seen;  // what the game printed so far
};

} // namespace

TEST(FirstNameKeys, TheKeyThatEndsTheIntroDoesNotTypeIntoTheNameBox) {
  QM_REQUIRE_DISPLAY();
  const Case cases[] = {
      {"a letter tapped", XK_w, false, 0, "wren", "wren"},
      {"space tapped", XK_space, false, 0, "wren", "wren"},
      {"a letter held", XK_w, true, 0, "wren", "wren"},
      {"space held", XK_space, true, 0, "wren", "wren"},
      // Minus has no virtual-key code: its key-down never reaches the input
      // service, only its character.
      {"minus struck while the letter is held", XK_w, true, XK_minus, "ren", "-ren"},
  };
  test::TempDir serverFolder;
  test::PrivateDisplay display(serverFolder);
  ASSERT_TRUE(display.ready());
  test::ScopedEnv displayName("DISPLAY", display.name());
  test::OutsidePointer outside;
  ASSERT_TRUE(outside.ready()) << outside.why();
  // Keys go to the window under the pointer: the server has no window manager.
  outside.moveTo(kCentreX, kCentreY);
  // The fillers a name of "wren" leaves room for in an empty box.
  int roomAfterWren = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Typed keys never repeat, however late their release comes on a busy
    // machine; a held key repeats quickly, so that a short hold makes many.
    outside.stopKeyRepeat();
    if (c.held) {
      ASSERT_TRUE(outside.setKeyRepeat(150, 10));
    }
    test::TempDir home;
    const std::unique_ptr<test::ChildProcess> started = startNewPlayersGame(home, display);
    test::ChildProcess& game = *started;
    std::string seen;
    ASSERT_TRUE(game.readUntil("CIntroState Init", seen, kStartMs)) << seen;
    ASSERT_TRUE(waitForPicture(display)) << seen;
    outside.key(c.key, true);
    if (!c.held) outside.key(c.key, false);
    ASSERT_TRUE(game.readUntil("CDialogState Init", seen, kAnswerMs)) << seen;
    if (c.held) sleepMs(300);  // repeats after the box opened
    if (c.held && c.struck != 0) {
      outside.stopKeyRepeat();
      ASSERT_TRUE(waitForTyping(display)) << seen;
      outside.strokeKey(c.struck);
      outside.key(c.key, false);
    } else {
      if (c.held) {
        outside.key(XK_Shift_L, true);
        // Enough repeats to fill the box.
        sleepMs(1000);
        outside.key(c.key, false);
        outside.key(XK_Shift_L, false);
        outside.stopKeyRepeat();
      }
      ASSERT_TRUE(waitForTyping(display)) << seen;
    }
    for (const char* letter = c.typed; *letter != '\0'; ++letter) outside.strokeKey(static_cast<unsigned long>(*letter));
    for (int i = 0; i < kFillers; ++i) outside.strokeKey(static_cast<unsigned long>(kFiller));
    outside.strokeKey(XK_Return);
    ASSERT_TRUE(game.readUntil("CMenuState Resume", seen, kAnswerMs))
        << "the name box took no name; its end:\n" << seen;
    const std::string profiles = home.file("data/Quillmoor/profiles/profiles.xml");
    std::string names;
    for (int waited = 0; waited < kAnswerMs && names.empty(); waited += 20) {
      names = storedNames(profiles);
      if (names.empty()) sleepMs(20);
    }
    const int fillers = fillerAfter(names, c.stored);
    EXPECT_GT(fillers, 0) << "stored " << names << ", not " << c.stored << " and fillers\n" << seen;
    EXPECT_LT(fillers, kFillers) << "the fillers did not fill the box: " << names;
    if (std::string(c.stored) != "wren") continue;
    if (roomAfterWren < 0) roomAfterWren = fillers;
    EXPECT_EQ(fillers, roomAfterWren) << "stored " << names << ": not what an empty box takes";
  }
}

TEST(FirstNameKeys, AltEnterSwitchesTheDisplayAndAnswersNothing) {
  QM_REQUIRE_DISPLAY();
  const std::pair<int, int> window{1024, 768}, fullScreen{1280, 1024};
  NameBoxRig rig;
  ASSERT_NO_FATAL_FAILURE(rig.open());
  test::PrivateDisplay& display = rig.display;
  test::OutsidePointer& outside = *rig.outside;
  test::ChildProcess& game = *rig.game;
  const test::TempDir& home = rig.home;
  std::string& seen = rig.seen;
  ASSERT_EQ(display.windowSize(display.shownWindow()), window);

  // The name box: a name confirmed by the switch would be stored as "ann".
  // The letters and Alt+Enter are struck while the game is stopped, as on a
  // machine too busy to take each key as it comes: they wait in its queue
  // together, and Alt is still down when it takes them.
  ASSERT_TRUE(game.signal(SIGSTOP));
  for (const char letter : std::string("ann")) outside.strokeKey(static_cast<unsigned long>(letter));
  outside.key(XK_Alt_L, true);
  outside.strokeKey(XK_Return);
  ASSERT_TRUE(game.signal(SIGCONT));
  ASSERT_TRUE(waitForWindowSize(display, game, fullScreen)) << seen;
  outside.key(XK_Alt_L, false);
  outside.strokeKey(XK_e);
  outside.strokeKey(XK_Return);
  ASSERT_TRUE(game.readUntil("CMenuState Resume", seen, kAnswerMs)) << seen;
  const std::string profiles = home.file("data/Quillmoor/profiles/profiles.xml");
  std::string names;
  for (int waited = 0; waited < kAnswerMs && names.empty(); waited += 20) {
    names = storedNames(profiles);
    if (names.empty()) sleepMs(20);
  }
  EXPECT_EQ(names, "anne");

  // "Leave Quillmoor now?": the switches leave the question up, and Escape
  // then answers No: the menu comes back, the game runs on.
  outside.strokeKey(XK_Escape);
  ASSERT_TRUE(game.readUntil("CDialogState Init", seen, kAnswerMs)) << seen;
  const size_t asked = seen.size();
  // Enter held after Alt+Enter on a lagging game, the pointer leaving the
  // window and coming back, then the focus: the Escape struck behind it
  // answers No, and asked again, the question comes again. A game that took
  // the Enter as Yes ends instead.
  for (const Away how : {Away::Pointer, Away::Focus}) {
    SCOPED_TRACE(how == Away::Pointer ? "the pointer came back" : "the focus came back");
    ASSERT_NO_FATAL_FAILURE(enterHeldAfterAltEnterAsTheGameLags(outside, game, display,
                                                                how == Away::Pointer ? window : fullScreen, how,
                                                                {10, 10}, {kCentreX, kCentreY}));
    ASSERT_TRUE(game.readUntil("CMenuState Resume", seen, kAnswerMs)) << seen;
    outside.strokeKey(XK_Escape);
    ASSERT_TRUE(game.readUntil("CDialogState Init", seen, kAnswerMs)) << "the game took Yes:\n" << seen;
  }
  outside.focusFollowsPointer();
  altEnter(outside);
  ASSERT_TRUE(waitForWindowSize(display, game, window)) << seen;
  // Two switches: the window ends as it was. Escape then answers No, and
  // asked again the question comes again (a game that took the second Enter
  // as Yes ends instead).
  ASSERT_NO_FATAL_FAILURE(secondAltEnterAsTheWindowComesBack(outside, game, {10, 10}, {kCentreX, kCentreY}));
  outside.focusOn(display.shownWindow());
  outside.strokeKey(XK_Escape);
  ASSERT_TRUE(game.readUntil("CMenuState Resume", seen, kAnswerMs)) << seen;
  outside.strokeKey(XK_Escape);
  ASSERT_TRUE(game.readUntil("CDialogState Init", seen, kAnswerMs)) << "the game took Yes:\n" << seen;
  outside.strokeKey(XK_Escape);
  ASSERT_TRUE(game.readUntil("CMenuState Resume", seen, kAnswerMs)) << seen;
  EXPECT_EQ(seen.find("CMenuState Cleanup", asked), std::string::npos) << "the switch answered Yes:\n" << seen;
  EXPECT_TRUE(game.running());
  ASSERT_TRUE(waitForWindowSize(display, game, window)) << seen;

  // Asked again, Yes comes with a switch, before the frame that would carry
  // it out: Enter is held while Alt and the keypad's Enter are struck, and
  // comes up with them. The game ends as a quit does.
  outside.strokeKey(XK_Escape);
  ASSERT_TRUE(game.readUntil("CDialogState Init", seen, kAnswerMs)) << seen;
  outside.keys({{XK_Return, true}, {XK_Alt_L, true}, {XK_KP_Enter, true}, {XK_KP_Enter, false},
                {XK_Alt_L, false}, {XK_Return, false}});
  seen += game.readRest(kAnswerMs);
  const int status = game.wait(kAnswerMs);
  EXPECT_EQ(status, 0) << seen;
  EXPECT_EQ(storedNames(profiles), "anne");
}

// Alt+Enter struck again and again as a player does when a switch seems slow,
// from full screen on "Leave Quillmoor now?", the pointer resting on the
// picture: a burst of ten 60 ms apart, then one of three 250 ms apart. The
// game runs on with the question up.
TEST(FirstNameKeys, QuickAltEnterBurstsFromFullScreenAnswerNothing) {
  QM_REQUIRE_DISPLAY();
  const std::pair<int, int> fullScreen{1280, 1024};
  NameBoxRig rig;
  ASSERT_NO_FATAL_FAILURE(rig.open());
  test::PrivateDisplay& display = rig.display;
  test::OutsidePointer& outside = *rig.outside;
  test::ChildProcess& game = *rig.game;
  std::string& seen = rig.seen;
  for (const char letter : std::string("ann")) outside.strokeKey(static_cast<unsigned long>(letter));
  outside.strokeKey(XK_Return);
  ASSERT_TRUE(game.readUntil("CMenuState Resume", seen, kAnswerMs)) << seen;
  altEnter(outside);
  ASSERT_TRUE(waitForWindowSize(display, game, fullScreen)) << seen;
  outside.strokeKey(XK_Escape);
  ASSERT_TRUE(game.readUntil("CDialogState Init", seen, kAnswerMs)) << seen;
  const size_t asked = seen.size();
  const struct {
    int presses;
    int gapMs;
  } bursts[] = {{10, 60}, {3, 250}};
  for (const auto& burst : bursts) {
    SCOPED_TRACE(std::to_string(burst.presses) + " presses " + std::to_string(burst.gapMs) + " ms apart");
    outside.key(XK_Alt_L, true);
    for (int i = 0; i < burst.presses; ++i) {
      if (i > 0) sleepMs(burst.gapMs);
      outside.strokeKey(XK_Return);
    }
    outside.key(XK_Alt_L, false);
  }
  // How many switches came is not known: a switch may take the window's
  // focus. Escape comes to the game behind the bursts and answers No.
  outside.focusOn(display.shownWindow());
  outside.strokeKey(XK_Escape);
  ASSERT_TRUE(game.readUntil("CMenuState Resume", seen, kAnswerMs)) << seen;
  EXPECT_EQ(seen.find("CMenuState Cleanup", asked), std::string::npos) << "a burst answered Yes:\n" << seen;
  EXPECT_TRUE(game.running());
}

TEST(FirstNameKeys, AltEnterInALevelLeavesItsMenuAndQuestionUp) {
  QM_REQUIRE_DISPLAY();
  const std::pair<int, int> window{1024, 768}, fullScreen{1280, 1024};
  // A point of the 1024 x 768 drawing space on the screen: the window is
  // centred on it, full screen scales the space by 1.25 below a bar of 32.
  const auto onScreen = [&](bool full, int x, int y) {
    return full ? std::pair<int, int>{x * 5 / 4, 32 + y * 5 / 4} : std::pair<int, int>{128 + x, 128 + y};
  };
  test::TrialGame::Options options;
  options.program = QM_QUILLMOOR;
  options.dataRoot = QM_DATA_TREE;
  options.level = 0;
  test::TrialGame trial(options);
  ASSERT_TRUE(trial.startLevel(0)) << trial.output();
  test::PrivateDisplay& display = trial.display();
  test::ChildProcess& game = trial.game();
  std::string& seen = trial.output();
  test::ScopedEnv displayName("DISPLAY", display.name());
  test::OutsidePointer outside;
  ASSERT_TRUE(outside.ready()) << outside.why();
  outside.stopKeyRepeat();
  outside.moveTo(kCentreX, kCentreY);
  ASSERT_EQ(display.windowSize(display.shownWindow()), window);

  // The pause menu stays through the switch: its Restart button asks then.
  outside.strokeKey(XK_Escape);
  ASSERT_TRUE(game.readUntil("CDialogState Init", seen, kAnswerMs)) << seen;
  altEnter(outside);
  ASSERT_TRUE(waitForWindowSize(display, game, fullScreen)) << seen;
  const auto restart = onScreen(true, 512, 420);
  outside.moveTo(restart.first, restart.second);
  outside.button(1, true);
  outside.button(1, false);
  ASSERT_TRUE(game.readUntil("CDialogState Init", seen, kAnswerMs)) << "the menu went:\n" << seen;

  // "Leave this level?" stays through the switches, through Enter held after
  // Alt+Enter on a lagging game as the pointer or the focus comes back, and
  // through a quick second Alt+Enter on a lagging game: the Escape struck
  // behind them answers No, and Restart asks again (a game that took an
  // Enter as Yes restarts the level instead). No keeps the level.
  const size_t asked = seen.size();
  for (const Away how : {Away::Pointer, Away::Focus}) {
    SCOPED_TRACE(how == Away::Pointer ? "the pointer came back" : "the focus came back");
    const bool full = how == Away::Focus;
    const auto again = onScreen(full, 512, 420);
    ASSERT_NO_FATAL_FAILURE(enterHeldAfterAltEnterAsTheGameLags(outside, game, display, full ? fullScreen : window,
                                                                how, {10, 10}, again));
    ASSERT_TRUE(game.readUntil("CDialogState Cleanup", seen, kAnswerMs)) << seen;
    outside.moveTo(again.first, again.second);
    outside.button(1, true);
    outside.button(1, false);
    ASSERT_TRUE(game.readUntil([](const std::string& line) { return line == "CDialogState Init" || line == "CPlayState Init"; },
                               seen, kAnswerMs))
        << seen;
    ASSERT_EQ(seen.find("CPlayState Init", asked), std::string::npos) << "the level restarted:\n" << seen;
  }
  outside.focusFollowsPointer();
  altEnter(outside);
  ASSERT_TRUE(waitForWindowSize(display, game, window)) << seen;
  const auto restartWindowed = onScreen(false, 512, 420);
  ASSERT_NO_FATAL_FAILURE(secondAltEnterAsTheWindowComesBack(outside, game, {10, 10}, restartWindowed));
  outside.focusOn(display.shownWindow());
  outside.strokeKey(XK_Escape);
  ASSERT_TRUE(game.readUntil("CDialogState Cleanup", seen, kAnswerMs)) << seen;
  ASSERT_EQ(seen.find("CPlayState Init", asked), std::string::npos) << "the level restarted:\n" << seen;

  // The menu is still up: Map, and Yes, leave the level with its place kept.
  const auto map = onScreen(false, 512, 480);
  outside.moveTo(map.first, map.second);
  outside.button(1, true);
  outside.button(1, false);
  ASSERT_TRUE(game.readUntil("CDialogState Init", seen, kAnswerMs)) << seen;
  outside.strokeKey(XK_Return);
  ASSERT_TRUE(game.readUntil("CMapState Init", seen, kAnswerMs)) << seen;
  size_t starts = 0;
  for (size_t at = seen.find("CPlayState Init"); at != std::string::npos; at = seen.find("CPlayState Init", at + 1))
    ++starts;
  EXPECT_EQ(starts, 1u) << "the level was started again:\n" << seen;
  EXPECT_TRUE(trial.saved()) << seen;
}
