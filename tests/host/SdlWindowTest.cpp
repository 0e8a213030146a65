// The SDL window on a real display (Xvfb in tools/test.sh): creation, the
// desktop, full screen over the desktop and back, and the translation of SDL
// events into window messages.
#include "host/XHandles.h"
#include "host/SdlWindow.h"

#include "host/SdlEventInjector.h"
#include "support/Display.h"
#include "support/HangGuard.h"
#include "support/DeliveredEvents.h"
#include "support/OutsidePointer.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using host::SdlEventInjector;
using host::WinMsg;
using host::WinMsgType;

bool sameRect(const host::Rect& a, const host::Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::string describe(const host::Rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

TEST(SdlWindow, CreatesHiddenAndShowsOnRequest) {
  QM_REQUIRE_DISPLAY();
  host::SdlWindow window;
  ASSERT_TRUE(window.create(L"Quillmoor \u00e9", true)) << window.errorText();
  EXPECT_TRUE(window.exists());
  EXPECT_FALSE(window.isVisible());
  window.show();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.isMinimised());
  EXPECT_NE(window.nativeHandle(), nullptr);

  const host::Size desktop = window.desktopMode();
  const host::Rect work = window.workArea();
  EXPECT_GT(desktop.width, 0);
  EXPECT_GT(desktop.height, 0);
  EXPECT_GT(work.width, 0);
  EXPECT_LE(work.x + work.width, desktop.width);
  EXPECT_LE(work.y + work.height, desktop.height);
  const host::Borders b = window.borders();
  EXPECT_GE(b.top, 0);
  EXPECT_EQ(window.frameSize({800, 600}).width, 800 + b.left + b.right);

  window.destroy();
  EXPECT_FALSE(window.exists());
}

TEST(SdlWindow, TakesAnIconAndTellsWhereThePointerIs) {
  QM_REQUIRE_DISPLAY();
  host::SdlWindow window;
  const uint32_t pixels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x00000000u};
  EXPECT_FALSE(window.setIcon(pixels, 2, 2));   // no window yet
  ASSERT_TRUE(window.create(L"", true)) << window.errorText();
  EXPECT_TRUE(window.setIcon(pixels, 2, 2)) << window.errorText();
  EXPECT_FALSE(window.setIcon(nullptr, 2, 2));
  const host::Point cursor = window.cursorPosition();
  const host::Size desktop = window.desktopMode();
  EXPECT_GE(cursor.x, 0);
  EXPECT_GE(cursor.y, 0);
  EXPECT_LE(cursor.x, desktop.width);
  EXPECT_LE(cursor.y, desktop.height);
}

TEST(SdlWindow, FullScreenCoversTheDesktopAndGivesTheWindowBack) {
  QM_REQUIRE_DISPLAY();
  host::SdlWindow window;
  ASSERT_TRUE(window.create(L"", false)) << window.errorText();
  const host::Rect placed{40, 30, 640, 480};
  window.setClientRect(placed);
  window.pump();
  EXPECT_TRUE(sameRect(window.clientRectOnDesktop(), placed)) << describe(window.clientRectOnDesktop());

  ASSERT_TRUE(window.setFullscreenDesktop(true)) << window.errorText();
  window.pump();
  EXPECT_TRUE(window.isFullscreenDesktop());
  const host::Size desktop = window.desktopMode();
  const host::Rect full = window.clientRectOnDesktop();
  EXPECT_TRUE(sameRect(full, {0, 0, desktop.width, desktop.height})) << describe(full);

  ASSERT_TRUE(window.setFullscreenDesktop(false)) << window.errorText();
  window.pump();
  EXPECT_FALSE(window.isFullscreenDesktop());
  EXPECT_TRUE(sameRect(window.clientRectOnDesktop(), placed)) << describe(window.clientRectOnDesktop());
}

// Remote desktops and input tools move the pointer through the X test
// extension: the window must follow it from the events the server sends.
TEST(SdlWindow, SerialFollowsThePointerMovedFromOutsideTheProgram) {
  QM_REQUIRE_DISPLAY();
  test::OutsidePointer pointer;
  ASSERT_TRUE(pointer.ready()) << pointer.why();
  host::SdlWindow window;
  ASSERT_TRUE(window.create(L"", false)) << window.errorText();
  const host::Rect placed{100, 80, 320, 240};
  window.setClientRect(placed);
  window.pump();
  // The game asks every frame, before any move too.
  window.cursorPosition();
  // Both ways tools move the pointer: a motion of the test extension's device,
  // and a warp (xdotool's mousemove), which no raw input event reports.
  const struct {
    host::Point target;
    bool warp;
  } moves[] = {{{placed.x + 50, placed.y + 60}, false},  {{placed.x + 250, placed.y + 30}, false},
               {{placed.x + 10, placed.y + 200}, false}, {{placed.x + 120, placed.y + 90}, true},
               {{placed.x + 300, placed.y + 220}, true}, {{placed.x + 40, placed.y + 20}, false}};
  for (const auto& move : moves) {
    const host::Point target = move.target;
    SCOPED_TRACE(std::to_string(target.x) + "," + std::to_string(target.y) + (move.warp ? " warped" : " moved"));
    move.warp ? pointer.warpTo(target.x, target.y) : pointer.moveTo(target.x, target.y);
    // The server has taken the move; its events reach the window's queue soon after.
    host::Point seen = window.cursorPosition();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::kHangGuardMs);
    while ((seen.x != target.x || seen.y != target.y) && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      window.pump();
      seen = window.cursorPosition();
    }
    EXPECT_EQ(seen.x, target.x);
    EXPECT_EQ(seen.y, target.y);
  }
}

// Creates a hidden window whose handler records every message; the events the
// system sent on its own are drained first.
struct PumpRig {
  PumpRig() {
    created = window.create(L"", true);
    window.pump();
    window.setHandler([this](const WinMsg& msg) {
      seen.push_back(msg);
      return handleClose && msg.type == WinMsgType::Close;
    });
  }
  host::SdlWindow window;
  std::vector<WinMsg> seen;
  bool created = false;
  bool handleClose = true;
};

struct Expected {
  WinMsgType type;
  uint32_t param;
  uint32_t key = 0;  // the DirectInput number of the key that made it
};

void expectMessages(const std::vector<WinMsg>& seen, const std::vector<Expected>& expected) {
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE("message " + std::to_string(i));
    EXPECT_EQ(seen[i].type, expected[i].type);
    EXPECT_EQ(seen[i].param, expected[i].param);
    EXPECT_EQ(seen[i].key, expected[i].key);
  }
}

TEST(SdlWindow, TranslatesKeysAndTextIntoKeyAndCharacterMessages) {
  QM_REQUIRE_DISPLAY();
  PumpRig rig;
  ASSERT_TRUE(rig.created) << rig.window.errorText();
  SdlEventInjector inject(rig.window);

  struct Case {
    const char* name;
    std::function<void()> send;
    std::vector<Expected> expected;
  };
  // Each message names its key by DirectInput number: A 30, 1 2, Backspace 14,
  // Return 28, Escape 1, C 46, Q 16, Left 203, F12 88, minus 12, keypad 7 71.
  const Case cases[] = {
      {"letter with its text", [&] { inject.keyDown(host::hid::A); inject.text("a"); },
       {{WinMsgType::KeyDown, 0x41, 30}, {WinMsgType::Char, 'a', 30}}},
      {"repeat is a key down too", [&] { inject.keyDown(host::hid::Key1, 0, true); },
       {{WinMsgType::KeyDown, 0x31, 2}}},
      {"backspace makes its control character", [&] { inject.keyDown(host::hid::Backspace); },
       {{WinMsgType::KeyDown, 0x08, 14}, {WinMsgType::Char, 0x08, 14}}},
      {"enter and escape", [&] { inject.keyDown(host::hid::Return); inject.keyDown(host::hid::Escape); },
       {{WinMsgType::KeyDown, 0x0D, 28}, {WinMsgType::Char, 0x0D, 28}, {WinMsgType::KeyDown, 0x1B, 1},
        {WinMsgType::Char, 0x1B, 1}}},
      {"ctrl+c", [&] { inject.keyDown(host::hid::A + 2, SdlEventInjector::ModCtrl); },
       {{WinMsgType::KeyDown, 0x43, 46}, {WinMsgType::Char, 0x03, 46}}},
      {"alt+enter is a system key", [&] { inject.keyDown(host::hid::Return, SdlEventInjector::ModAlt); },
       {{WinMsgType::SysKeyDown, 0x0D, 28}}},
      {"text typed with the left Alt is a system character's: none",
       [&] { inject.keyDown(host::hid::A + 16, SdlEventInjector::ModAlt); inject.text("q"); },
       {{WinMsgType::SysKeyDown, 0x51, 16}}},
      // With no X event to tell AltGr from Alt (Wayland reports AltGr as the
      // right Alt), the right Alt's text is typed: "@" on a German layout.
      {"text typed with the right Alt, no X event to judge it, is typed",
       [&] { inject.keyDown(host::hid::A + 16, SdlEventInjector::ModRightAlt); inject.text("@"); },
       {{WinMsgType::SysKeyDown, 0x51, 16}, {WinMsgType::Char, '@', 16}}},
      {"ctrl+alt is no system key and makes no control character",
       [&] { inject.keyDown(host::hid::A + 16, SdlEventInjector::ModCtrl | SdlEventInjector::ModAlt); },
       {{WinMsgType::KeyDown, 0x51, 16}}},
      {"arrows and function keys", [&] { inject.keyDown(host::hid::Left); inject.keyDown(host::hid::F12); },
       {{WinMsgType::KeyDown, 0x25, 203}, {WinMsgType::KeyDown, 0x7B, 88}}},
      {"keys without a virtual-key code send no key-down, but their text names them",
       [&] {
         inject.keyDown(host::hid::Minus);
         inject.text("-");
         inject.keyDown(host::hid::Keypad7);
         inject.text("7");
       },
       {{WinMsgType::Char, '-', 12}, {WinMsgType::Char, '7', 71}}},
      {"text that follows no key-down (an input method's) names no key; beyond U+FFFF dropped",
       [&] { inject.text("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"); },
       {{WinMsgType::Char, 0xE9}, {WinMsgType::Char, 0x20AC}}},
      {"key releases send nothing", [&] { inject.keyUp(host::hid::A); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rig.seen.clear();
    c.send();
    EXPECT_TRUE(rig.window.pump());
    expectMessages(rig.seen, c.expected);
  }
}

// The keys a window under real X key events hands on: its messages, and the
// key events its sink (the input service) gets, by scancode and press.
struct KeyRig : host::RawEventSink {
  KeyRig() {
    outside.stopKeyRepeat();
    created = window.create(L"", false);
    window.setClientRect(placed);
    window.setRawEventSink(this);
    window.setHandler([this](const WinMsg& msg) {
      seen.push_back(msg);
      // The application takes Alt+Enter for its display switch.
      return msg.type == WinMsgType::SysKeyDown && msg.param == host::vk::Return;
    });
    pumpUntilPointerAt(placed.x + 100, placed.y + 100);
    seen.clear();
    sunk.clear();
  }
  // The display is shared: its focus goes back to the window under the pointer.
  ~KeyRig() { outside.focusFollowsPointer(); }
  void onRawEvent(const void* event) override {
    const auto& e = *static_cast<const SDL_Event*>(event);
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP)
      sunk.push_back((e.type == SDL_KEYDOWN ? "+" : "-") + std::to_string(e.key.keysym.scancode));
  }
  // Warps the pointer to (x, y) of the screen and pumps until the window has
  // seen it there: every X event sent before the warp has been taken then.
  void pumpUntilPointerAt(int x, int y) {
    outside.warpTo(x, y);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::kHangGuardMs);
    host::Point at = window.cursorPosition();
    while ((at.x != x || at.y != y) && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      window.pump();
      at = window.cursorPosition();
    }
    ASSERT_EQ(at.x, x);
    ASSERT_EQ(at.y, y);
  }
  // The pointer leaves the window and comes back, as a display switch moves
  // the window away from a resting pointer and back under it.
  void pointerAwayAndBack() {
    outside.moveTo(placed.x + placed.width + 200, placed.y + placed.height + 200);
    outside.moveTo(placed.x + 50, placed.y + 50);
  }
  // The X window under the SDL window.
  unsigned long xWindow() { return host::xHandlesOf(window.nativeHandle()).window; }
  // The keyboard's focus goes to another window and back.
  void focusAwayAndBack() {
    outside.focusOnRoot();
    outside.focusOn(xWindow());
  }
  int count(WinMsgType type, uint32_t param) const {
    int n = 0;
    for (const WinMsg& msg : seen) n += msg.type == type && msg.param == param ? 1 : 0;
    return n;
  }

  test::OutsidePointer outside;
  const host::Rect placed{100, 80, 320, 240};
  host::SdlWindow window;
  std::vector<WinMsg> seen;
  std::vector<std::string> sunk;
  bool created = false;
};

// Keys struck faster than the frames come wait together in the window's queue:
// letters typed before an Alt press keep their text, as typed, though Alt is
// down by the time they are taken out. Real X key events, all in the queue
// before the first pump.
TEST(SdlWindow, SerialTextTypedBeforeAnAltPressIsKeptWhenTheyArriveTogether) {
  QM_REQUIRE_DISPLAY();
  test::OutsidePointer outside;
  ASSERT_TRUE(outside.ready()) << outside.why();
  outside.stopKeyRepeat();
  host::SdlWindow window;
  ASSERT_TRUE(window.create(L"", false)) << window.errorText();
  const host::Rect placed{100, 80, 320, 240};
  window.setClientRect(placed);
  // Keys go to the window under the pointer: the server has no window manager.
  outside.moveTo(placed.x + 100, placed.y + 100);
  window.pump();
  std::vector<WinMsg> seen;
  window.setHandler([&](const WinMsg& msg) {
    seen.push_back(msg);
    return false;
  });
  const SdlEventInjector queue(window);

  // Waits until count key events have reached the window's connection, then
  // takes them in one pump.
  const auto pumpWhenQueued = [&](int count) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::kHangGuardMs);
    while (queue.systemEventsWaiting() < count && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GE(queue.systemEventsWaiting(), count);
    EXPECT_TRUE(window.pump());
  };
  // "an", then Alt+Enter with Alt still down when the pump takes them all.
  outside.keys({{XK_a, true}, {XK_a, false}, {XK_n, true}, {XK_n, false}, {XK_Alt_L, true},
                {XK_Return, true}, {XK_Return, false}});
  pumpWhenQueued(7);
  // A letter with Alt held is a system key's: no text. Then "e" once Alt is up.
  outside.keys({{XK_x, true}, {XK_x, false}, {XK_Alt_L, false}, {XK_e, true}, {XK_e, false}});
  pumpWhenQueued(5);

  std::string typed;
  int switches = 0;
  for (const WinMsg& msg : seen) {
    if (msg.type == WinMsgType::Char) typed += static_cast<char>(msg.param);
    if (msg.type == WinMsgType::SysKeyDown && msg.param == 0x0D) ++switches;
  }
  EXPECT_EQ(typed, "ane");
  EXPECT_EQ(switches, 1);
}

// SDL reconciles its keyboard with the live one when the pointer comes back
// into the window, and sends the differences as key events of its own, ahead
// of the X key events still queued. A lagging program (this test pumps only at
// the end) then met a quick Alt+Enter as an Alt release and a plain Enter,
// which answered the question on the screen. Each key is judged by its own X
// event instead.
TEST(SdlWindow, SerialKeysAreJudgedByTheirOwnXEventsWhenThePointerComesBack) {
  QM_REQUIRE_DISPLAY();
  const std::string returnKey = std::to_string(SDL_SCANCODE_RETURN);
  {
    SCOPED_TRACE("Alt+Enter struck and Alt released before the program takes them");
    KeyRig rig;
    ASSERT_TRUE(rig.outside.ready()) << rig.outside.why();
    ASSERT_TRUE(rig.created) << rig.window.errorText();
    rig.outside.key(XK_Alt_L, true);
    rig.pumpUntilPointerAt(rig.placed.x + 110, rig.placed.y + 110);
    rig.pointerAwayAndBack();
    rig.outside.keys({{XK_Return, true}, {XK_Return, false}, {XK_Alt_L, false}});
    rig.pumpUntilPointerAt(rig.placed.x + 120, rig.placed.y + 120);
    EXPECT_EQ(rig.count(WinMsgType::SysKeyDown, host::vk::Return), 1);
    EXPECT_EQ(rig.count(WinMsgType::KeyDown, host::vk::Return), 0);
    EXPECT_EQ(rig.count(WinMsgType::Char, 0x0D), 0);
    for (const std::string& key : rig.sunk) EXPECT_NE(key.substr(1), returnKey) << "the sink got " << key;
  }
  {
    // As a window manager gives the focus to another window and back.
    // SDL presses the modifiers it finds down then; Alt held as the window
    // comes back is no press the player made in the game ("any key").
    SCOPED_TRACE("Alt pressed while the window had lost the focus");
    KeyRig rig;
    ASSERT_TRUE(rig.created) << rig.window.errorText();
    rig.outside.focusFollowsPointer();
    rig.outside.moveTo(rig.placed.x + rig.placed.width + 200, rig.placed.y + rig.placed.height + 200);
    rig.outside.key(XK_Alt_L, true);
    rig.outside.focusOn(rig.xWindow());
    rig.pumpUntilPointerAt(rig.placed.x + 110, rig.placed.y + 110);
    rig.outside.key(XK_Alt_L, false);
    rig.pumpUntilPointerAt(rig.placed.x + 120, rig.placed.y + 120);
    EXPECT_EQ(rig.count(WinMsgType::SysKeyDown, host::vk::Menu), 0);
    EXPECT_TRUE(rig.sunk.empty()) << rig.sunk.front();
    // A key struck once the window is back counts as ever.
    rig.outside.strokeKey(XK_Return);
    rig.pumpUntilPointerAt(rig.placed.x + 130, rig.placed.y + 130);
    EXPECT_EQ(rig.count(WinMsgType::KeyDown, host::vk::Return), 1);
    EXPECT_EQ(rig.sunk, (std::vector<std::string>{"+" + returnKey, "-" + returnKey}));
  }
  {
    // AltGr sets the level-3 shift, which SDL reports as the right Alt.
    SCOPED_TRACE("AltGr+Enter is an Enter");
    KeyRig rig;
    ASSERT_TRUE(rig.created) << rig.window.errorText();
    rig.outside.keys({{XK_ISO_Level3_Shift, true}, {XK_Return, true}, {XK_Return, false},
                      {XK_ISO_Level3_Shift, false}});
    rig.pumpUntilPointerAt(rig.placed.x + 110, rig.placed.y + 110);
    EXPECT_EQ(rig.count(WinMsgType::SysKeyDown, host::vk::Return), 0);
    EXPECT_EQ(rig.count(WinMsgType::KeyDown, host::vk::Return), 1);
    EXPECT_EQ(rig.count(WinMsgType::Char, 0x0D), 1);
  }
}

// A key the window took (the Enter of Alt+Enter) stays its own until the X
// server shows it up. The program lags: Alt and Enter are struck and taken,
// then the window loses the pointer or the focus and gets it back, and Alt
// comes up and Enter repeats and comes up, all before the next pump. SDL
// rewrites its keyboard from the live one as the window comes back, where
// both are up by then: it used to release Enter there, and the repeat queued
// behind reached the screens as a fresh Enter.
TEST(SdlWindow, SerialAKeyTheWindowTookStaysItsUntilTheServerShowsItUp) {
  QM_REQUIRE_DISPLAY();
  const std::string returnKey = std::to_string(SDL_SCANCODE_RETURN);
  const struct {
    const char* name;
    bool focus;     // the focus goes and comes back, else the pointer
    bool altFirst;  // Alt comes up before Enter repeats, else after Enter
  } cases[] = {
      {"the pointer leaves and comes back; Alt up, then Enter repeats and comes up", false, true},
      {"the pointer leaves and comes back; Enter repeats and comes up, then Alt", false, false},
      {"the focus goes and comes back; Alt up, then Enter repeats and comes up", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyRig rig;
    ASSERT_TRUE(rig.outside.ready()) << rig.outside.why();
    ASSERT_TRUE(rig.created) << rig.window.errorText();
    ASSERT_TRUE(rig.outside.setKeyRepeat(40, 40));
    if (c.focus) rig.outside.focusOn(rig.xWindow());
    rig.outside.keys({{XK_Alt_L, true}, {XK_Return, true}});
    rig.pumpUntilPointerAt(rig.placed.x + 110, rig.placed.y + 110);
    ASSERT_EQ(rig.count(WinMsgType::SysKeyDown, host::vk::Return), 1);
    if (c.focus)
      rig.focusAwayAndBack();
    else
      rig.pointerAwayAndBack();
    if (c.altFirst) rig.outside.key(XK_Alt_L, false);
    {
      // A repeat of Enter sent after the window came back (and after Alt's
      // release, when that comes first).
      test::DeliveredEvents deliveries(rig.xWindow());
      ASSERT_TRUE(deliveries.ready()) << deliveries.why();
      ASSERT_TRUE(deliveries.waitForPresses(XK_Return, 1));
    }
    rig.outside.key(XK_Return, false);
    if (!c.altFirst) rig.outside.key(XK_Alt_L, false);
    rig.pumpUntilPointerAt(rig.placed.x + 120, rig.placed.y + 120);
    EXPECT_EQ(rig.count(WinMsgType::SysKeyDown, host::vk::Return), 1);
    EXPECT_EQ(rig.count(WinMsgType::KeyDown, host::vk::Return), 0);
    EXPECT_EQ(rig.count(WinMsgType::Char, 0x0D), 0);
    for (const std::string& key : rig.sunk) EXPECT_NE(key.substr(1), returnKey) << "the sink got " << key;
    // Up, it is a key like any other again.
    rig.outside.stopKeyRepeat();
    rig.sunk.clear();
    rig.outside.strokeKey(XK_Return);
    rig.pumpUntilPointerAt(rig.placed.x + 130, rig.placed.y + 130);
    EXPECT_EQ(rig.count(WinMsgType::KeyDown, host::vk::Return), 1);
    EXPECT_EQ(rig.sunk, (std::vector<std::string>{"+" + returnKey, "-" + returnKey}));
  }
}

// A key struck just after the pointer comes back, while the program lags, is
// a press: the live keyboard SDL reads as the window comes back already has
// it down, but the X server's stream has it pressed after that point. The
// modifier is held over a pump (so the live keyboard has it down), then comes up.
TEST(SdlWindow, SerialKeysStruckAsThePointerComesBackArePresses) {
  QM_REQUIRE_DISPLAY();
  const struct {
    const char* name;
    unsigned long modifier;
    int scancode;
    WinMsgType modifierMessage, letterMessage;
    uint32_t modifierKey;
    int characters;  // 'A' typed
  } cases[] = {
      {"Shift, then a letter", XK_Shift_L, SDL_SCANCODE_LSHIFT, WinMsgType::KeyDown, WinMsgType::KeyDown,
       host::vk::Shift, 1},
      {"Alt, then a letter", XK_Alt_L, SDL_SCANCODE_LALT, WinMsgType::SysKeyDown, WinMsgType::SysKeyDown,
       host::vk::Menu, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyRig rig;
    ASSERT_TRUE(rig.outside.ready()) << rig.outside.why();
    ASSERT_TRUE(rig.created) << rig.window.errorText();
    rig.pointerAwayAndBack();
    rig.outside.keys({{c.modifier, true}, {XK_a, true}, {XK_a, false}});
    rig.pumpUntilPointerAt(rig.placed.x + 110, rig.placed.y + 110);
    rig.outside.key(c.modifier, false);
    rig.pumpUntilPointerAt(rig.placed.x + 120, rig.placed.y + 120);
    EXPECT_EQ(rig.count(c.modifierMessage, c.modifierKey), 1);
    EXPECT_EQ(rig.count(c.letterMessage, host::vk::KeyA), 1);
    EXPECT_EQ(rig.count(WinMsgType::Char, 'A'), c.characters);
    const std::string modifier = std::to_string(c.scancode), letter = std::to_string(SDL_SCANCODE_A);
    EXPECT_EQ(rig.sunk, (std::vector<std::string>{"+" + modifier, "+" + letter, "-" + letter, "-" + modifier}));
  }
}

TEST(SdlWindow, TranslatesActivationAndSystemCommands) {
  QM_REQUIRE_DISPLAY();
  PumpRig rig;
  ASSERT_TRUE(rig.created) << rig.window.errorText();
  SdlEventInjector inject(rig.window);

  inject.windowEvent(SdlEventInjector::WindowEvent::FocusLost);
  inject.windowEvent(SdlEventInjector::WindowEvent::FocusGained);
  inject.windowEvent(SdlEventInjector::WindowEvent::Maximized);
  inject.windowEvent(SdlEventInjector::WindowEvent::Minimized);
  EXPECT_TRUE(rig.window.pump());
  expectMessages(rig.seen, {{WinMsgType::Activate, 0},
                            {WinMsgType::ActivateApp, 0},
                            {WinMsgType::ActivateApp, 1},
                            {WinMsgType::Activate, 1},
                            {WinMsgType::SysCommand, uint32_t(host::SysCommand::Maximize)},
                            {WinMsgType::SysCommand, uint32_t(host::SysCommand::Minimize)}});
  EXPECT_FALSE(rig.seen[3].minimised);
  EXPECT_TRUE(rig.window.isMinimised());

  // Activation while minimised carries the flag the engine tests for.
  rig.seen.clear();
  inject.windowEvent(SdlEventInjector::WindowEvent::FocusGained);
  inject.windowEvent(SdlEventInjector::WindowEvent::Restored);
  EXPECT_TRUE(rig.window.pump());
  expectMessages(rig.seen, {{WinMsgType::ActivateApp, 1},
                            {WinMsgType::Activate, 1},
                            {WinMsgType::SysCommand, uint32_t(host::SysCommand::Restore)}});
  EXPECT_TRUE(rig.seen[1].minimised);
  EXPECT_FALSE(rig.window.isMinimised());
}

TEST(SdlWindow, CloseRunsTheDestroyAndQuitChain) {
  QM_REQUIRE_DISPLAY();
  PumpRig rig;
  ASSERT_TRUE(rig.created) << rig.window.errorText();
  SdlEventInjector inject(rig.window);

  // Handled: the window stays.
  inject.windowEvent(SdlEventInjector::WindowEvent::Close);
  EXPECT_TRUE(rig.window.pump());
  EXPECT_TRUE(rig.window.exists());

  // A request from the system to end is a close request as well; unhandled,
  // the window is destroyed, and the handler posts the quit as the engine does.
  rig.handleClose = false;
  rig.seen.clear();
  rig.window.setHandler([&rig](const WinMsg& msg) {
    rig.seen.push_back(msg);
    if (msg.type == WinMsgType::Destroy) rig.window.postQuit();
    return false;
  });
  inject.systemQuit();
  EXPECT_FALSE(rig.window.pump());
  EXPECT_FALSE(rig.window.exists());
  expectMessages(rig.seen, {{WinMsgType::Close, 0}, {WinMsgType::Destroy, 0}});
}

} // namespace
