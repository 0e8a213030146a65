// The SDL input path end to end, without a display (SDL_VIDEODRIVER=dummy):
// SDL events as the window's pump takes them -> SdlInputBackend -> the input
// service's signals; SDL's virtual joystick stands in for a gamepad (also one
// unplugged and plugged in again). Also the
// scan-code table and the character messages made from SDL events.
#include "host/SdlInputBackend.h"

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Input.h"
#include "host/InputCharacters.h"
#include "host/SdlInputInjector.h"
#include "support/ScopedEnv.h"

namespace {

using Engine::cInput;
using host::SdlInputInjector;
using Value = std::pair<uint32_t, int32_t>;

// SDL scan codes (USB HID usage ids) used below.
enum Scancode : int {
  // The digit row counts up from 1 and puts 0 last, so Sc1 is 30 and Sc0 is 39, whereas the
  // letters simply run from A at 4 to Z at 29.
  ScA = 4, ScL = 15, ScM = 16, ScQ = 20, ScZ = 29, Sc1 = 30, Sc0 = 39, ScReturn = 40,
  ScEscape = 41, ScBackspace = 42, ScTab = 43, ScSpace = 44, ScF1 = 58, ScF12 = 69,
  ScPrintScreen = 70, ScF13 = 104, ScKpEnter = 88, ScNonUsHash = 50, ScBackslash = 49,
  ScLeftGui = 227, ScRightCtrl = 228,
};

// Each test gets its own SDL session and its own recorders. The service is built by startInput and
// not in SetUp, so a test can attach a joystick or send events before it exists.
class SdlInputBackend : public testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so no test goes on without a working
  // SDL.
  void SetUp() override { ASSERT_TRUE(sdl.ready()) << sdl.errorText(); }

  // The slots are disconnected while the service that owns their signals still exists, and the
  // service goes before SDL does.
  void TearDown() override {
    connections.clear();
    input.reset();
  }

  // The service over SDL, devices acquired, every code and value recorded.
  void startInput() {
    input = std::make_unique<cInput>(Engine::cApplicationParams{});
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(input->acquire());
    // The slot receives no argument, so each one captures its own code by value. In the lists
    // expected below, a press or release code may be followed by 1100: after both for keys, but
    // only after the press for mouse and joystick buttons.
    for (int code = 0; code < static_cast<int>(Engine::INPUT_CODE_COUNT); ++code)
      connections.emplace_back(input->connectKey(code, [this, code] { codes.push_back(code); }));
    connections.emplace_back(input->connectMouseValue(
        [this](Engine::eControl c, int32_t v) { mouseValues.emplace_back(c, v); }));
    connections.emplace_back(input->connectJoystickValue(
        [this](Engine::eControl c, int32_t v) { joystickValues.emplace_back(c, v); }));
  }

  // What the window's pump does with each event: the input layer sees it first,
  // then the translation queues its characters on the service.
  void pump() {
    // The service must exist here, because characters are queued on it directly; a test without
    // one calls sdl.pump with its own callback.
    sdl.pump([this](const void* event) {
      host::input::feedSdlEvent(event);
      for (char16_t ch : host::input::charactersFromSdlEvent(event)) input->queueChar(ch);
    });
  }
  // The recorders are emptied after the pump and before the poll, so what a test compares was
  // delivered by this poll alone.
  void pumpAndPoll() {
    pump();
    codes.clear();
    mouseValues.clear();
    joystickValues.clear();
    input->poll();
  }

  // Declared before the SDL object so that the driver name is in the environment when SDL starts;
  // members are destroyed in reverse, so it also outlasts SDL.
  test::ScopedEnv videoDriver{"SDL_VIDEODRIVER", "dummy"};
  SdlInputInjector sdl;
  std::unique_ptr<cInput> input;
  // Destroying an element disconnects its slot, which makes clear() enough to silence the service.
  std::vector<boost::signals2::scoped_connection> connections;
  std::vector<int> codes;
  std::vector<Value> mouseValues;
  std::vector<Value> joystickValues;
};

TEST_F(SdlInputBackend, ScancodesMapToDirectInputKeyNumbers) {
  struct Case {
    const char* name;
    int scancode;
    int dik;
  } cases[] = {
      {"A", ScA, 0x1E},          {"L", ScL, 0x26},          {"M", ScM, 0x32},
      {"Q", ScQ, 0x10},          {"Z", ScZ, 0x2C},          {"1", Sc1, 0x02},
      {"0", Sc0, 0x0B},          {"Escape", ScEscape, 0x01}, {"Return", ScReturn, 0x1C},
      {"Space", ScSpace, 0x39},  {"F1", ScF1, 0x3B},        {"F12", ScF12, 0x58},
      {"F13", ScF13, 0x64},      {"Print Screen", ScPrintScreen, 0xB7},
      {"keypad Enter", ScKpEnter, 0x9C}, {"right Ctrl", ScRightCtrl, 0x9D},
      {"left GUI", ScLeftGui, 0xDB}, {"ISO hash key", ScNonUsHash, 0x2B},
      {"no key", 0, 0},          {"negative", -1, 0},       {"beyond SDL", 600, 0},
  };
  // The last three rows fix the rule for input outside the table: zero, negative and too large
  // scan codes all give 0, meaning no key.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host::directInputKey(c.scancode), c.dik);
  }

  // Every key SDL can report has a name, and no two keys share a number except
  // the two backslash positions.
  startInput();
  // Holds, for each key number, the first scan code that claimed it, or -1. It is indexed by the
  // mapped number, so the table must stay below 256.
  std::vector<int> owner(256, -1);
  for (int sc = 0; sc < 512; ++sc) {
    const int dik = host::directInputKey(sc);
    if (dik == 0) continue;
    SCOPED_TRACE(sc);
    EXPECT_FALSE(input->keyName(dik).empty());
    // Scan codes rise through the loop, so 49 claims 0x2B first and only 50 may then share it. Any
    // other second claim is reported with both scan codes.
    if (owner[dik] >= 0 && !(dik == 0x2B && sc == ScNonUsHash))
      ADD_FAILURE() << "scan codes " << owner[dik] << " and " << sc << " share " << dik;
    if (owner[dik] < 0) owner[dik] = sc;
  }
  EXPECT_EQ(owner[0x2B], ScBackslash);
}

TEST_F(SdlInputBackend, KeysReachTheCodeSignalsWithoutRepeats) {
  startInput();
  sdl.key(ScPrintScreen, true);
  sdl.key(ScPrintScreen, true, SdlInputInjector::ModNone, true);
  sdl.key(ScPrintScreen, true, SdlInputInjector::ModNone, true);
  sdl.key(ScPrintScreen, false);
  pumpAndPoll();
  // A press is the key number plus 256 and a release the bare number: 0xB7 is 183, so 439 comes
  // first and 183 later. The two repeats between them add nothing.
  EXPECT_EQ(codes, (std::vector<int>{183 + 256, 1100, 183, 1100}));
}

TEST_F(SdlInputBackend, HeldKeysFollowTheEventsAndAreForgottenWhenReleased) {
  startInput();
  sdl.key(ScSpace, true);
  sdl.key(ScL, true);
  sdl.key(ScL, false);
  pumpAndPoll();
  EXPECT_TRUE(input->isKeyDown(0x39));
  EXPECT_FALSE(input->isKeyDown(0x26));

  // No release of the space is ever sent, so only giving up the devices can clear its held state.
  input->unacquire();
  input->poll(); // re-acquires; the space was pressed before the release and is forgotten
  EXPECT_FALSE(input->isKeyDown(0x39));
}

TEST_F(SdlInputBackend, MouseButtonsMotionAndWheel) {
  startInput();
  struct Case {
    const char* name;
    int sdlButton;
    std::vector<int> expected;
  } cases[] = {
      {"left", 1, {0x208, 1100, 0x200}},
      {"right", 3, {0x209, 1100, 0x201}},
      {"middle", 2, {0x20A, 1100, 0x202}},
      {"first side button", 4, {0x20B, 1100, 0x203}},
      {"second side button", 5, {0x20C, 1100, 0x204}},
      {"button 9 has no code", 9, {}},
  };
  // Presses count from 0x208 and releases from 0x200. SDL numbers middle 2 and right 3, while the
  // service puts right before middle, so SDL button 3 gives 0x209 and button 2 gives 0x20A. Both
  // changes fall in one poll and must still arrive in order.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sdl.mouseButton(c.sdlButton, true);
    sdl.mouseButton(c.sdlButton, false);
    pumpAndPoll();
    EXPECT_EQ(codes, c.expected);
  }

  sdl.mouseMotion(3, 4);
  sdl.mouseMotion(2, -1);
  sdl.wheel(2);
  pumpAndPoll();
  // Movement between polls is summed per axis: 3 + 2 = 5 and 4 - 1 = 3. A wheel step counts 120,
  // so two steps give 240.
  EXPECT_EQ(mouseValues, (std::vector<Value>{{0x210, 5}, {0x211, 3}, {0x212, 240}}));

  sdl.wheel(1, true);     // natural scrolling: SDL reports it mirrored
  sdl.wheel(-0.5f);       // a fine-grained wheel
  pumpAndPoll();
  // The mirrored step counts as -1, and with the half step that makes -1.5 × 120 = -180. The two
  // motion axes stood still and so report no value.
  EXPECT_EQ(mouseValues, (std::vector<Value>{{0x212, -180}}));

  pumpAndPoll();
  EXPECT_TRUE(mouseValues.empty()) << "motion is counted from the previous poll";
}

TEST_F(SdlInputBackend, LostFocusReleasesTheDevicesUntilItComesBack) {
  startInput();
  sdl.focus(false);
  // Sent while the focus is away, so neither the key nor the motion may show up, now or after the
  // focus returns.
  sdl.key(ScEscape, true);
  sdl.mouseMotion(10, 10);
  pumpAndPoll();
  EXPECT_TRUE(codes.empty());
  EXPECT_TRUE(mouseValues.empty());
  EXPECT_FALSE(input->acquire()) << "nothing can be taken in the background";

  sdl.focus(true);
  pumpAndPoll(); // the devices are taken again here
  sdl.key(ScEscape, false);
  pumpAndPoll();
  // The release is reported as code 1 although its press was dropped during the focus loss.
  EXPECT_EQ(codes, (std::vector<int>{1, 1100}));
}

TEST_F(SdlInputBackend, CharactersFromEvents) {
  using Mod = SdlInputInjector::Mod;
  // A row with a scan code sends a key press, the others send UTF-8 text and expect UTF-16. In the
  // rows, Ctrl with a letter gives its place in the alphabet, so Z becomes 0x1A. The literal
  // before "b" is split because b is a hex digit and would otherwise join the \x80 escape.
  struct Case {
    const char* name;
    int scancode; // 0: a text event instead
    uint16_t mods;
    bool repeat;
    std::string text;
    std::u16string expected;
  } cases[] = {
      {"backspace", ScBackspace, Mod::ModNone, false, "", {0x08}},
      {"backspace held", ScBackspace, Mod::ModNone, true, "", {0x08}},
      {"tab", ScTab, Mod::ModNone, false, "", {0x09}},
      {"enter", ScReturn, Mod::ModNone, false, "", {0x0D}},
      {"keypad enter", ScKpEnter, Mod::ModNone, false, "", {0x0D}},
      {"escape", ScEscape, Mod::ModNone, false, "", {0x1B}},
      {"Ctrl+A", ScA, Mod::ModCtrl, false, "", {0x01}},
      {"Ctrl+Shift+Z", ScZ, uint16_t(Mod::ModCtrl | Mod::ModShift), false, "", {0x1A}},
      {"Alt+Enter is a system key", ScReturn, Mod::ModAlt, false, "", {}},
      {"a letter comes as text", ScA, Mod::ModNone, false, "", {}},
      {"F1 gives none", ScF1, Mod::ModNone, false, "", {}},
      {"text", 0, 0, false, "h\xC3\xA9\xE2\x82\xAC", u"h\u00E9\u20AC"},
      {"beyond U+FFFF dropped", 0, 0, false, "a\xF0\x9F\x98\x80" "b", u"ab"},
      {"control characters in text dropped", 0, 0, false, "a\tb\x7F", u"ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.scancode != 0)
      ASSERT_TRUE(sdl.key(c.scancode, true, c.mods, c.repeat));
    else
      ASSERT_TRUE(sdl.text(c.text));
    std::u16string got;
    // No service is needed here: the translation is called on each event by itself and its results
    // are joined.
    sdl.pump([&](const void* event) { got += host::input::charactersFromSdlEvent(event); });
    EXPECT_EQ(got, c.expected);
  }
  EXPECT_TRUE(host::input::charactersFromSdlEvent(nullptr).empty());
}

TEST_F(SdlInputBackend, CharactersReachTheServiceInArrivalOrder) {
  startInput();
  std::u16string got;
  // The slot refers to a local string but stays connected until TearDown, so nothing may deliver
  // characters once the test body has ended.
  connections.emplace_back(input->connectChar([&](char16_t c) { got.push_back(c); }));
  sdl.key(ScA, true);
  sdl.text("a");
  sdl.key(ScBackspace, true);
  sdl.text("b\xC3\xA9");
  sdl.key(ScReturn, true);
  sdl.key(ScA, true, SdlInputInjector::ModCtrl);
  pumpAndPoll();
  // The plain A key adds nothing itself; its letter comes from the text event. Key-made and
  // text-made characters share one queue, so backspace lands between the two texts.
  EXPECT_EQ(got, (std::u16string{u'a', 0x08, u'b', 0xE9, 0x0D, 0x01}));
}

TEST_F(SdlInputBackend, VirtualJoystickButtonsAxesAndHats) {
  ASSERT_TRUE(sdl.attachJoystick(8, 40, 4));
  startInput();
  ASSERT_TRUE(input->hasJoystick());
  for (int axis = 0; axis < 8; ++axis) sdl.joystickAxis(axis, 0);
  // The negative end is already -32768 and passes unchanged, while 32767 is stretched to 32768.
  // The same scaling leaves 100 at 100 after rounding.
  sdl.joystickAxis(0, 32767);
  sdl.joystickAxis(1, -32768);
  sdl.joystickAxis(5, 100);
  sdl.joystickAxis(6, -5);
  sdl.joystickAxis(7, 16384); // positive values stretch to 32768: 16384.5
  sdl.joystickHat(0, SdlInputInjector::HatCentred);
  // Hat directions are reported in hundredths of a degree clockwise from up: right and up together
  // is 4500, left is 27000. The centred hats, 0 and 3, report nothing, so 0x448 and 0x44B are
  // missing from the list.
  sdl.joystickHat(1, SdlInputInjector::HatRight | SdlInputInjector::HatUp);
  sdl.joystickHat(2, SdlInputInjector::HatLeft);
  sdl.joystickHat(3, SdlInputInjector::HatCentred);
  // The virtual stick is sampled at each pump.
  sdl.joystickButton(3, true);
  sdl.joystickButton(35, true); // DirectInput has 32 buttons
  // This pump has no poll after it, so the press is sampled before the button is let go. With a
  // single pump at the end the stick would show only the released state; the later poll must
  // deliver both changes.
  pump();
  sdl.joystickButton(3, false);
  pumpAndPoll();

  // Button 3 gives 0x420 + 3 when pressed and 0x400 + 3 when released. Button 35 leaves no code
  // although the stick was attached with 40 buttons.
  EXPECT_EQ(codes, (std::vector<int>{0x423, 1100, 0x403}));
  EXPECT_EQ(joystickValues, (std::vector<Value>{{0x440, 32768},
                                                {0x441, -32768},
                                                {0x442, 0},
                                                {0x443, 0},
                                                {0x444, 0},
                                                {0x445, 100},
                                                {0x446, -5},
                                                {0x447, 16385},
                                                {0x449, 4500},
                                                {0x44A, 27000}}));
}

TEST_F(SdlInputBackend, UnpluggedJoystickIsDroppedWhetherOrNotTheRemovalWasPumped) {
  for (bool pumpRemoval : {true, false}) {
    SCOPED_TRACE(pumpRemoval ? "removal event seen" : "removal found by the read");
    // The second pass starts from a fresh service, and the old one's slots are dropped first, as
    // in TearDown.
    connections.clear();
    input.reset();
    ASSERT_TRUE(sdl.attachJoystick(2, 4, 1));
    startInput();
    ASSERT_TRUE(input->hasJoystick());
    pumpAndPoll();
    EXPECT_FALSE(joystickValues.empty());

    ASSERT_TRUE(sdl.detachJoystick());
    if (pumpRemoval) {
      EXPECT_NO_THROW(pumpAndPoll());
    } else {
      // Without a pump no removal event reaches the backend, so the poll itself has to notice that
      // the stick is gone. The recorders are emptied by hand because pumpAndPoll is not used, and
      // values from the earlier poll would fail the check below.
      codes.clear();
      joystickValues.clear();
      EXPECT_NO_THROW(input->poll());
    }
    EXPECT_FALSE(input->hasJoystick());
    EXPECT_TRUE(joystickValues.empty());

    sdl.key(ScSpace, true);
    pumpAndPoll();
    EXPECT_EQ(codes, (std::vector<int>{0x39 + 256, 1100})) << "the keyboard goes on";
    EXPECT_TRUE(joystickValues.empty());
  }
}

TEST_F(SdlInputBackend, PadPluggedInAgainWorksAgain) {
  ASSERT_TRUE(sdl.attachJoystick(2, 4, 1));
  startInput();
  ASSERT_TRUE(input->hasJoystick());
  ASSERT_TRUE(sdl.detachJoystick());
  pumpAndPoll();
  ASSERT_FALSE(input->hasJoystick());

  // SDL's device-added event opens it; the service's next poll takes it.
  ASSERT_TRUE(sdl.attachJoystick(2, 4, 1));
  sdl.joystickAxis(0, 32767);
  pumpAndPoll();
  EXPECT_TRUE(input->hasJoystick());
  // Pressed only after the poll that took the stick, so the press is a change the service can see.
  sdl.joystickButton(1, true);
  pumpAndPoll();
  EXPECT_EQ(codes, (std::vector<int>{0x421, 1100}));
  ASSERT_FALSE(joystickValues.empty());
  // The earlier poll's values were cleared, so this one comes from the second poll, after the
  // stick was taken again.
  EXPECT_EQ(joystickValues.front(), (Value{0x440, 32768}));
}

TEST_F(SdlInputBackend, EventsGoNowhereWithoutABackend) {
  sdl.key(ScSpace, true);
  // One event is handed over, and feeding it with no service must be harmless, as must the null
  // event that follows.
  EXPECT_EQ(sdl.pump([](const void* event) { host::input::feedSdlEvent(event); }), 1);
  host::input::feedSdlEvent(nullptr);
  startInput();
  // Polling without a new pump shows that the early key press was not kept for a service created
  // later.
  input->poll();
  EXPECT_TRUE(codes.empty());
}

} // namespace
