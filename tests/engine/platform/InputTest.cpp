// The input service over a scripted backend: codes and any-input, mouse buttons
// and swap, click and wheel injections, the character and key-down queues, key
// names, the lazy key state, device loss and a joystick that is unplugged.
#include "engine/platform/Input.h"

#include <gtest/gtest.h>

#include <boost/signals2/shared_connection_block.hpp>
#include <string>
#include <utility>
#include <vector>

#include "host/ScriptedInputBackend.h"
#include "host/Window.h"

namespace {

using Engine::cInput;
using Device = host::InputBackend::Device;
using Value = std::pair<uint32_t, int32_t>;

class Input : public testing::Test {
protected:
  void SetUp() override { start(false); }

  // A fresh service over a fresh backend, with every device acquired.
  void start(bool withJoystick) {
    input.reset();
    auto owned = std::make_unique<host::ScriptedInputBackend>();
    backend = owned.get();
    if (withJoystick) backend->plugJoystick();
    input = std::make_unique<cInput>(Engine::cApplicationParams{}, std::move(owned));
    ASSERT_TRUE(input->acquire());
  }

  // Every code signal, in firing order.
  void recordCodes() {
    for (int code = 0; code < static_cast<int>(Engine::INPUT_CODE_COUNT); ++code)
      connections.emplace_back(input->connectKey(code, [this, code] { codes.push_back(code); }));
  }
  void recordValues() {
    connections.emplace_back(input->connectMouseValue(
        [this](Engine::eControl c, int32_t v) { mouseValues.emplace_back(c, v); }));
    connections.emplace_back(input->connectJoystickValue(
        [this](Engine::eControl c, int32_t v) { joystickValues.emplace_back(c, v); }));
  }
  int anyInputCount() const {
    int n = 0;
    for (int c : codes) n += c == Engine::INPUT_ANY ? 1 : 0;
    return n;
  }

  host::ScriptedInputBackend* backend = nullptr;
  std::unique_ptr<cInput> input;
  std::vector<boost::signals2::scoped_connection> connections;
  std::vector<int> codes;
  std::vector<Value> mouseValues;
  std::vector<Value> joystickValues;

  void TearDown() override {
    connections.clear();
    input.reset();
  }
};

TEST_F(Input, KeyPressAndReleaseFireTheirCodesEachFollowedByAnyInput) {
  recordCodes();
  backend->key(183, true); // Print Screen
  backend->key(183, false);
  input->poll();
  EXPECT_EQ(codes, (std::vector<int>{183 + 256, 1100, 183, 1100}));

  codes.clear();
  input->poll();
  EXPECT_TRUE(codes.empty()) << "a poll delivers each event once";
}

TEST_F(Input, AnyInputFiresForEveryKeyButOncePerPollForAllButtons) {
  struct Case {
    const char* name;
    int keys;
    int mouseButtons;
    int joystickButtons;
    int expected;
  } cases[] = {
      {"nothing", 0, 0, 0, 0},
      {"two mouse button events", 0, 2, 0, 1},
      {"three keys and one mouse button", 3, 1, 0, 3},
      {"mouse and joystick buttons", 0, 2, 3, 1},
      {"joystick buttons only", 0, 0, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connections.clear();
    codes.clear();
    start(true);
    recordCodes();
    for (int i = 0; i < c.keys; ++i) backend->key(static_cast<uint8_t>(30 + i), true);
    for (int i = 0; i < c.mouseButtons; ++i) backend->mouseButton(0, i % 2 == 0);
    for (int i = 0; i < c.joystickButtons; ++i) backend->joystickButton(1, i % 2 == 0);
    input->poll();
    EXPECT_EQ(anyInputCount(), c.expected);
  }
}

// A screen that ends on a press (Escape on the last intro card) drops the
// releases of what is held, so the next screen's release handlers stay quiet.
TEST_F(Input, ReleasesOfWhatWasHeldAreDroppedOnceWhenAsked) {
  recordCodes();
  connections.emplace_back(input->connectKey(Engine::INPUT_KEY_PRESSED + 1, [this] { input->dropReleasesOfHeld(); }));
  backend->key(42, true);     // held before: its release is dropped too
  backend->mouseButton(0, true);
  input->poll();
  backend->key(1, true);      // Escape: its handler asks for the drop
  backend->key(1, false);     // in the same poll
  input->poll();
  EXPECT_EQ(codes, (std::vector<int>{42 + 256, 1100, 0x208, 256 + 1, 1100}));
  codes.clear();
  backend->key(42, false);
  backend->mouseButton(0, false);
  input->poll();
  EXPECT_TRUE(codes.empty());
  // Only once: the next stroke counts in full.
  connections.pop_back();
  backend->key(1, true);
  backend->key(1, false);
  backend->mouseButton(0, true);
  backend->mouseButton(0, false);
  input->poll();
  EXPECT_EQ(codes, (std::vector<int>{256 + 1, 1100, 1, 1100, 0x208, 0x200}));
}

TEST_F(Input, MouseButtonCodesAndTheSwapOfTheFirstTwo) {
  struct Case {
    const char* name;
    bool swapped;
    uint8_t button;
    std::vector<int> expected; // press, any-input, release
  } cases[] = {
      {"left", false, 0, {0x208, 1100, 0x200}},
      {"right", false, 1, {0x209, 1100, 0x201}},
      {"eighth", false, 7, {0x20F, 1100, 0x207}},
      {"left swapped", true, 0, {0x209, 1100, 0x201}},
      {"right swapped", true, 1, {0x208, 1100, 0x200}},
      {"middle unaffected by swap", true, 2, {0x20A, 1100, 0x202}},
      {"side button unaffected by swap", true, 4, {0x20C, 1100, 0x204}},
  };
  recordCodes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    codes.clear();
    backend->setButtonsSwapped(c.swapped);
    backend->mouseButton(c.button, true);
    backend->mouseButton(c.button, false);
    input->poll();
    EXPECT_EQ(codes, c.expected);
  }
}

TEST_F(Input, QueuedClickIsAPrimaryPressAndReleaseWithoutAnyInputOrSwap) {
  recordCodes();
  backend->setButtonsSwapped(true);
  input->queueClick();
  input->queueClick(); // one pending flag: still one click
  input->poll();
  EXPECT_EQ(codes, (std::vector<int>{0x208, 0x200}));
  codes.clear();
  input->poll();
  EXPECT_TRUE(codes.empty());
}

TEST_F(Input, MouseValuesOnlyWhenMovedAndTheWheelResetComesFirst) {
  recordValues();
  input->poll();
  EXPECT_TRUE(mouseValues.empty()) << "no movement, no values";

  backend->moveMouse(5, 0);
  backend->moveMouse(2, 0);
  input->poll();
  EXPECT_EQ(mouseValues, (std::vector<Value>{{0x210, 7}}));

  mouseValues.clear();
  input->queueWheelReset();
  backend->turnWheel(-240);
  backend->moveMouse(0, -3);
  input->poll();
  EXPECT_EQ(mouseValues, (std::vector<Value>{{0x212, 0}, {0x211, -3}, {0x212, -240}}));
}

TEST_F(Input, PollDeliversEverythingInItsFixedOrder) {
  start(true);
  std::vector<std::string> log;
  const auto note = [&log](const std::string& what, long n) {
    log.push_back(what + " " + std::to_string(n));
  };
  connections.emplace_back(input->connectChar([&](char16_t c) { note("char", c); }));
  connections.emplace_back(input->connectKeyDown([&](uint32_t k) { note("vk", k); }));
  for (int code : {1 + 256, 0x208, 0x420, 1100, 0x200})
    connections.emplace_back(input->connectKey(code, [&note, code] { note("code", code); }));
  connections.emplace_back(input->connectMouseValue([&](Engine::eControl c, int32_t v) {
    note("mouse", c);
    note("=", v);
  }));
  connections.emplace_back(input->connectJoystickValue([&](Engine::eControl c, int32_t) {
    if (c == Engine::INPUT_JOYSTICK_X) log.push_back("joystick");
  }));

  backend->joystickButton(0, true);
  backend->mouseButton(0, true);
  backend->key(1, true);
  backend->moveMouse(4, 0);
  input->queueWheelReset();
  input->queueClick();
  input->queueKeyDown(0x1B);
  input->queueChar(u'x');
  input->poll();

  EXPECT_EQ(log, (std::vector<std::string>{
                     "char 120", "vk 27",               // the window's queues
                     "code 257", "code 1100",           // keyboard
                     "code 520",                        // mouse button (any-input has fired)
                     "code 1056",                       // joystick button
                     "code 520", "code 512",            // the queued click
                     "mouse 530", "= 0",                // the wheel reset
                     "mouse 528", "= 4",                // movement
                     "joystick"}));
}

TEST_F(Input, CharacterQueueKeepsTheFirst1024InOrder) {
  std::u16string got;
  connections.emplace_back(input->connectChar([&](char16_t c) { got.push_back(c); }));
  std::u16string sent;
  for (int i = 0; i < 1500; ++i) {
    const char16_t c = static_cast<char16_t>(0x20 + i);
    sent.push_back(c);
    input->queueChar(c);
  }
  input->poll();
  EXPECT_EQ(got, sent.substr(0, 1024));

  got.clear();
  input->queueChar(0x08);
  input->queueChar(u'a');
  input->queueChar(0x0D);
  input->poll();
  EXPECT_EQ(got, (std::u16string{0x08, u'a', 0x0D})) << "the queue was emptied; room again";
}

TEST_F(Input, CharactersWithoutAListenerAreDiscarded) {
  input->queueChar(u'a');
  input->poll();
  std::u16string got;
  connections.emplace_back(input->connectChar([&](char16_t c) { got.push_back(c); }));
  input->poll();
  EXPECT_TRUE(got.empty());
}

// A screen that ends on a key and builds the next one in the same frame asks
// for the characters struck meanwhile to go: those queued then and those the
// next poll would deliver; the poll after that delivers again.
TEST_F(Input, CharactersUntilTheNextPollAreDroppedOnceWhenAsked) {
  std::u16string got;
  connections.emplace_back(input->connectChar([&](char16_t c) { got.push_back(c); }));
  connections.emplace_back(
      input->connectKey(Engine::INPUT_KEY_PRESSED + 57, [this] { input->dropCharactersUntilNextPoll(); }));
  input->queueChar(u'a');
  backend->key(57, true);  // its handler asks, after this poll's characters went out
  input->poll();
  EXPECT_EQ(got, u"a");
  input->queueChar(u' ');  // struck while the next screen was built
  input->queueChar(u' ');
  input->poll();
  EXPECT_EQ(got, u"a");
  input->queueChar(u'b');
  input->poll();
  EXPECT_EQ(got, u"ab") << "only once";
}

// A key held when the drop is asked belongs to the screen that ended: the
// characters it makes (its auto-repeat, a key-down with no new press from the
// backend, or its own character an input method hands over polls later) are
// dropped until it comes up or is pressed anew. Every other character types,
// queued among those repeats: a key pressed meanwhile, with a virtual-key code
// or without one (minus, the keypad: no key-down message), and text no key
// made (an input method's). A modifier pressed meanwhile makes no repeat count.
TEST_F(Input, CharactersOfTheKeyHeldAtADropAreDroppedUntilItComesUpOrIsPressedAnew) {
  constexpr uint8_t kW = 17, kShift = 42;
  constexpr uint32_t vkW = 'W';
  const auto repeatW = [this] {
    input->queueKeyDown(vkW);
    input->queueChar(u'W', kW);
  };
  const struct {
    const char* name;
    bool releaseFirst;  // W comes up in a poll of its own, else up and down again in one poll
  } cases[] = {{"until the held key comes up", true}, {"until it is pressed anew within one poll", false}};
  const struct {
    const char* name;
    uint8_t key;         // 0: no key made it
    uint32_t keyDown;    // the window's key-down message, 0 for none
    char16_t ch;
  } others[] = {{"a letter", 30, 'A', u'A'},
                {"minus, which has no virtual-key code", 12, 0, u'-'},
                {"a keypad digit", 71, 0, u'7'},
                {"an input method's text", 0, 0, u'\u00e9'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(false);
    std::u16string got;
    connections.clear();
    connections.emplace_back(input->connectChar([&](char16_t ch) { got.push_back(ch); }));
    // W ends a screen: its press handler asks for the drop.
    connections.emplace_back(input->connectKey(Engine::INPUT_KEY_PRESSED + kW, [this] { input->dropReleasesOfHeld(); }));
    backend->key(kW, true);
    input->queueKeyDown(vkW);
    input->poll();
    connections.pop_back();
    input->poll();
    input->queueChar(u'w', kW);  // its own character, handed over late
    input->poll();
    EXPECT_EQ(got, u"") << "the late character of the key that ended the screen";
    backend->key(kShift, true);  // a capital begun while W is still held
    input->queueKeyDown(host::vk::Shift);
    for (int repeat = 0; repeat < 3; ++repeat) {
      repeatW();
      input->poll();
    }
    EXPECT_EQ(got, u"") << "W's repeats with Shift held";
    std::u16string typed;
    for (const auto& other : others) {
      SCOPED_TRACE(other.name);
      if (other.key != 0) backend->key(other.key, true);
      if (other.keyDown != 0) input->queueKeyDown(other.keyDown);
      input->queueChar(other.ch, other.key);
      repeatW();
      if (other.key != 0) backend->key(other.key, false);
      input->poll();
      typed.push_back(other.ch);
      EXPECT_EQ(got, typed);
    }
    backend->key(kW, false);
    if (c.releaseFirst) input->poll();
    backend->key(kW, true);
    repeatW();
    input->poll();
    EXPECT_EQ(got, typed + u"W") << "W pressed anew types";
  }
  // Nothing held at the drop: characters are not held back.
  start(false);
  std::u16string got;
  connections.clear();
  connections.emplace_back(input->connectChar([&](char16_t ch) { got.push_back(ch); }));
  input->dropReleasesOfHeld();
  input->queueKeyDown('A');
  input->queueChar(u'a', 30);
  input->poll();
  EXPECT_EQ(got, u"a");
}

TEST_F(Input, CharacterQueuedByAHandlerWaitsForTheNextPoll) {
  std::u16string got;
  connections.emplace_back(input->connectChar([&](char16_t c) {
    got.push_back(c);
    if (c == u'a') input->queueChar(u'b');
  }));
  input->queueChar(u'a');
  input->poll();
  EXPECT_EQ(got, u"a");
  input->poll();
  EXPECT_EQ(got, u"ab");
}

TEST_F(Input, KeyDownQueueKeepsTheFirst1024InOrder) {
  std::vector<uint32_t> got;
  connections.emplace_back(input->connectKeyDown([&](uint32_t k) { got.push_back(k); }));
  for (uint32_t i = 0; i < 1100; ++i) input->queueKeyDown(i);
  input->poll();
  ASSERT_EQ(got.size(), 1024u);
  for (uint32_t i = 0; i < 1024; ++i) ASSERT_EQ(got[i], i);
  got.clear();
  input->poll();
  EXPECT_TRUE(got.empty());
}

TEST_F(Input, KeyNames) {
  struct Case {
    int key;
    const char* name;
  } cases[] = {
      {1, "Esc"},       {14, "Back"},          {28, "Enter"},     {38, "L"},
      {41, "`"},        {43, "\\"},            {57, "Space"},     {83, "NumPad ."},
      {179, "NumPad ."}, {156, "NumPad Enter"}, {183, "SYSRQ"},   {237, "MediaSelect"},
      {0, ""},          {84, ""},              {255, ""},         {439, ""},
      {500, ""},        {-1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(input->keyName(c.key), c.name);
  }

  // Every letter key is named by its letter, row by row.
  const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const int rowStart[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i] != '\0'; ++i)
      EXPECT_EQ(input->keyName(rowStart[r] + i), std::string(1, rows[r][i]));

  const std::string& unnamed = input->keyName(500);
  EXPECT_EQ(&unnamed, &input->keyName(500)) << "an unnamed code keeps its (empty) entry";
}

TEST_F(Input, KeyStateIsReadAtMostOncePerPoll) {
  backend->key(57, true);
  input->poll();
  EXPECT_TRUE(input->isKeyDown(57));
  EXPECT_FALSE(input->isKeyDown(1));
  EXPECT_EQ(backend->keyStateReads(), 1);

  backend->key(57, false);
  EXPECT_TRUE(input->isKeyDown(57)) << "the state read since the last poll still holds";
  EXPECT_EQ(backend->keyStateReads(), 1);

  input->poll();
  EXPECT_FALSE(input->isKeyDown(57));
  EXPECT_EQ(backend->keyStateReads(), 2);

  for (int key : {256, 1100, -1}) EXPECT_FALSE(input->isKeyDown(key)) << key;
}

TEST_F(Input, ReleasedDeviceIsAcquiredAgainAndDeliversFromTheNextPoll) {
  recordCodes();
  recordValues();
  input->unacquire();
  backend->key(28, true);
  backend->mouseButton(0, true);
  backend->moveMouse(3, 3);
  input->poll();
  EXPECT_TRUE(codes.empty());
  EXPECT_TRUE(mouseValues.empty());
  EXPECT_TRUE(backend->isAcquired(Device::Keyboard));
  EXPECT_TRUE(backend->isAcquired(Device::Mouse));

  backend->key(28, false);
  backend->moveMouse(1, 0);
  input->poll();
  EXPECT_EQ(codes, (std::vector<int>{28, 1100}));
  EXPECT_EQ(mouseValues, (std::vector<Value>{{0x210, 1}}));
}

TEST_F(Input, LostKeyboardOrMouseIsAcquiredAgainInsteadOfEndingTheProgram) {
  for (Device device : {Device::Keyboard, Device::Mouse}) {
    SCOPED_TRACE(device == Device::Keyboard ? "keyboard" : "mouse");
    connections.clear();
    codes.clear();
    start(false);
    recordCodes();
    backend->loseDevice(device);
    EXPECT_NO_THROW(input->poll());
    EXPECT_TRUE(codes.empty());
    EXPECT_TRUE(backend->isAcquired(device));

    backend->key(1, true);
    backend->mouseButton(1, true);
    input->poll();
    EXPECT_EQ(codes, (std::vector<int>{257, 1100, 0x209}));
  }
}

TEST_F(Input, JoystickButtonsAndValuesEveryPoll) {
  start(true);
  ASSERT_TRUE(input->hasJoystick());
  recordCodes();
  recordValues();
  host::InputBackend::JoystickState state;
  state.axes[0] = -32768;
  state.axes[1] = 32768;
  state.axes[5] = 6;
  state.sliders[0] = 7;
  state.sliders[1] = 8;
  state.hats[0] = 9000;
  state.hats[2] = 0; // up is a position, not centred
  backend->setJoystickState(state);
  backend->joystickButton(31, true);
  backend->joystickButton(31, false);

  const std::vector<Value> expected = {
      {0x440, -32768}, {0x441, 32768}, {0x442, 0}, {0x443, 0}, {0x444, 0}, {0x445, 6},
      {0x446, 7},      {0x447, 8},     {0x448, 9000}, {0x44A, 0}};
  input->poll();
  EXPECT_EQ(codes, (std::vector<int>{0x43F, 1100, 0x41F}));
  EXPECT_EQ(joystickValues, expected);

  joystickValues.clear();
  input->poll();
  EXPECT_EQ(joystickValues, expected) << "unchanged axes are reported again";
  EXPECT_TRUE(mouseValues.empty()) << "joystick values never go to the mouse signal";
}

TEST_F(Input, UnpluggedJoystickIsDroppedAndItsStepsSkipped) {
  start(true);
  recordCodes();
  recordValues();
  backend->unplugJoystick();
  EXPECT_NO_THROW(input->poll());
  EXPECT_FALSE(input->hasJoystick());
  EXPECT_TRUE(joystickValues.empty());

  const int acquires = backend->acquireCalls(Device::Joystick);
  input->poll();
  input->acquire();
  input->setJoystickExclusive(true);
  EXPECT_EQ(backend->acquireCalls(Device::Joystick), acquires);
  EXPECT_FALSE(input->isJoystickExclusive());
  EXPECT_TRUE(joystickValues.empty());

  backend->key(57, true);
  input->poll();
  EXPECT_EQ(codes, (std::vector<int>{57 + 256, 1100})) << "keyboard and mouse go on";
}

TEST_F(Input, ReconnectedJoystickWorksAgain) {
  start(true);
  input->setJoystickExclusive(true);
  recordCodes();
  recordValues();
  backend->unplugJoystick();
  input->poll();
  ASSERT_FALSE(input->hasJoystick());

  // Plugged in again: the next poll takes it, with the exclusive use it had,
  // and reads it at once.
  backend->plugJoystick();
  host::InputBackend::JoystickState state;
  state.axes[0] = 100;
  backend->setJoystickState(state);
  codes.clear();
  input->poll();
  EXPECT_TRUE(input->hasJoystick());
  EXPECT_TRUE(backend->isAcquired(Device::Joystick));
  EXPECT_TRUE(backend->isExclusive(Device::Joystick));
  ASSERT_FALSE(joystickValues.empty());
  EXPECT_EQ(joystickValues.front(), (Value{0x440, 100}));

  backend->joystickButton(2, true);
  codes.clear();
  input->poll();
  EXPECT_EQ(codes, (std::vector<int>{0x422, 1100}));
  // Released and taken again with the window, like the other devices.
  input->unacquire();
  EXPECT_FALSE(backend->isAcquired(Device::Joystick));
  EXPECT_TRUE(input->acquire());
  EXPECT_TRUE(backend->isAcquired(Device::Joystick));
}

TEST_F(Input, AcquireFailsInTheBackgroundAndUnacquireReleasesEverything) {
  start(true);
  EXPECT_TRUE(input->unacquire());
  EXPECT_FALSE(backend->isAcquired(Device::Keyboard));
  EXPECT_FALSE(backend->isAcquired(Device::Mouse));
  EXPECT_FALSE(backend->isAcquired(Device::Joystick));
  backend->setForeground(false);
  EXPECT_FALSE(input->acquire());
  backend->setForeground(true);
  EXPECT_TRUE(input->acquire());
  EXPECT_TRUE(backend->isAcquired(Device::Joystick));
}

TEST_F(Input, ExclusiveModeChangesOnlyWhenItDiffers) {
  const int acquires = backend->acquireCalls(Device::Mouse);
  input->setMouseExclusive(false);
  EXPECT_EQ(backend->acquireCalls(Device::Mouse), acquires);
  input->setMouseExclusive(true);
  EXPECT_TRUE(input->isMouseExclusive());
  EXPECT_TRUE(backend->isExclusive(Device::Mouse));
  EXPECT_TRUE(backend->isAcquired(Device::Mouse));
  EXPECT_EQ(backend->acquireCalls(Device::Mouse), acquires + 1);

  input->setJoystickExclusive(true);
  EXPECT_FALSE(input->isJoystickExclusive()) << "no joystick";
  start(true);
  input->setJoystickExclusive(true);
  EXPECT_TRUE(input->isJoystickExclusive());
  EXPECT_TRUE(backend->isExclusive(Device::Joystick));
}

TEST_F(Input, CursorIsSetOnChangeAndTheSystemOneIsPutBackAtTheEnd) {
  // Reports each cursor it is given to the test, which outlives it.
  struct CursorWatch : host::ScriptedInputBackend {
    CursorWatch(host::CursorHandle system, host::CursorHandle* shown)
        : ScriptedInputBackend(system), shown(shown) {}
    void setCursor(host::CursorHandle cursor) override {
      ScriptedInputBackend::setCursor(cursor);
      *shown = cursor;
    }
    host::CursorHandle* shown;
  };
  int systemCursor = 0, handCursor = 0;
  host::CursorHandle shown = nullptr;
  input.reset();
  auto owned = std::make_unique<CursorWatch>(&systemCursor, &shown);
  CursorWatch* watch = owned.get();
  input = std::make_unique<cInput>(Engine::cApplicationParams{}, std::move(owned));

  EXPECT_EQ(input->getCursor(), nullptr);
  input->setCursor(&handCursor);
  input->setCursor(&handCursor);
  EXPECT_EQ(watch->cursorSets(), 1);
  EXPECT_EQ(shown, &handCursor);
  input->restoreCursor();
  EXPECT_EQ(input->getCursor(), &systemCursor);
  EXPECT_EQ(shown, &systemCursor);

  input->setCursor(&handCursor);
  input.reset();
  EXPECT_EQ(shown, &systemCursor);
}

TEST_F(Input, ASecondServiceIsRefused) {
  try {
    cInput second(Engine::cApplicationParams{}, std::make_unique<host::ScriptedInputBackend>());
    FAIL() << "a second input service was built";
  } catch (const std::string& text) {
    EXPECT_EQ(text, "Object already exist.");
  }
  EXPECT_EQ(Engine::getInput(), input.get());
}

TEST_F(Input, ConnectionsStopTheirHandlers) {
  int calls = 0;
  cInput::Connection key = input->connectKey(1, [&] { ++calls; });
  cInput::Connection chr = input->connectChar([&](char16_t) { ++calls; });
  cInput::Connection vk = input->connectKeyDown([&](uint32_t) { ++calls; });
  cInput::Connection mouse = input->connectMouseValue([&](Engine::eControl, int32_t) { ++calls; });
  input->disconnectKey(999, key); // the code is not used
  input->disconnectChar(chr);
  input->disconnectKeyDown(vk);
  input->disconnectMouseValue(mouse);
  {
    boost::signals2::scoped_connection scoped = input->connectKey(1, [&] { ++calls; });
  }
  backend->key(1, false);
  backend->moveMouse(1, 1);
  input->queueChar(u'a');
  input->queueKeyDown(0x41);
  input->poll();
  EXPECT_EQ(calls, 0);

  for (int code : {-1, 1101, 5000}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(input->connectKey(code, [&] { ++calls; }).connected());
  }
}

// A dialog opened by a key's release connects its own handler for that key
// while the release is being delivered: it must wait for the next stroke, or
// the key that opens a dialog would also close it.
TEST_F(Input, AHandlerConnectedDuringItsKeysSignalHearsOnlyLaterStrokes) {
  std::vector<std::string> heard;
  boost::signals2::scoped_connection late;
  boost::signals2::scoped_connection opener = input->connectKey(1, [&] {
    heard.push_back("opener");
    if (!late.connected()) late = input->connectKey(1, [&] { heard.push_back("late"); });
  });
  backend->key(1, false);
  input->poll();
  EXPECT_EQ(heard, std::vector<std::string>{"opener"});
  backend->key(1, false);
  input->poll();
  EXPECT_EQ(heard, (std::vector<std::string>{"opener", "opener", "late"}));
}

} // namespace
