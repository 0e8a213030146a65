// The input service: backend reads turned into code, value and character
// signals; see Input.h.
#include "engine/platform/Input.h"

#include <cstring>
#include <utility>

#include "host/SdlInputBackend.h"

namespace Engine {
namespace {

// Names by DirectInput key number. 83 and 179 share "NumPad ." as on the
// keyboard's own labels.
const std::pair<int, const char*> keyNameTable[] = {
    {1, "Esc"},          {2, "1"},           {3, "2"},           {4, "3"},
    {5, "4"},            {6, "5"},           {7, "6"},           {8, "7"},
    {9, "8"},            {10, "9"},          {11, "0"},          {12, "-"},
    {13, "="},           {14, "Back"},       {15, "Tab"},        {16, "Q"},
    {17, "W"},           {18, "E"},          {19, "R"},          {20, "T"},
    {21, "Y"},           {22, "U"},          {23, "I"},          {24, "O"},
    {25, "P"},           {26, "["},          {27, "]"},          {28, "Enter"},
    {29, "L Ctr"},       {30, "A"},          {31, "S"},          {32, "D"},
    {33, "F"},           {34, "G"},          {35, "H"},          {36, "J"},
    {37, "K"},           {38, "L"},          {39, ";"},          {40, "'"},
    {41, "`"},           {42, "L Shift"},    {43, "\\"},         {44, "Z"},
    {45, "X"},           {46, "C"},          {47, "V"},          {48, "B"},
    {49, "N"},           {50, "M"},          {51, ","},          {52, "."},
    {53, "/"},           {54, "R Shift"},    {55, "*"},          {56, "L Menu"},
    {57, "Space"},       {58, "Caps Lock"},  {59, "F1"},         {60, "F2"},
    {61, "F3"},          {62, "F4"},         {63, "F5"},         {64, "F6"},
    {65, "F7"},          {66, "F8"},         {67, "F9"},         {68, "F10"},
    {69, "Num Lock"},    {70, "Scrol"},      {71, "NumPad 7"},   {72, "NumPad 8"},
    {73, "NumPad 9"},    {74, "NumPad -"},   {75, "NumPad 4"},   {76, "NumPad 5"},
    {77, "NumPad 6"},    {78, "NumPad +"},   {79, "NumPad 1"},   {80, "NumPad 2"},
    {81, "NumPad 3"},    {82, "NumPad 0"},   {83, "NumPad ."},   {86, "OEM_102"},
    {87, "F11"},         {88, "F12"},        {100, "F13"},       {101, "F14"},
    {102, "F15"},        {112, "KANA"},      {115, "Abnt C1"},   {121, "Convert"},
    {123, "No Convert"}, {125, "Yen"},       {126, "Abnt C2"},   {141, "NumPad ="},
    {144, "Pre Vtrack"}, {145, "At"},        {146, "Colon"},     {147, "Underline"},
    {148, "Kanji"},      {149, "Stop"},      {150, "Ax"},        {151, "Unlabeled"},
    {153, "Next Track"}, {156, "NumPad Enter"}, {157, "R Ctr"},  {160, "Mute"},
    {161, "Calculator"}, {162, "PlayPause"}, {164, "MediaStop"}, {174, "Volume Down"},
    {176, "Volume Up"},  {178, "Webhome"},   {179, "NumPad ."},  {181, "NumPad /"},
    {183, "SYSRQ"},      {184, "R Alt"},     {197, "Pause"},     {199, "Home"},
    {200, "Up"},         {201, "PgUp"},      {203, "Left"},      {205, "Right"},
    {207, "End"},        {208, "Down"},      {209, "PgDn"},      {210, "Insert"},
    {211, "Delete"},     {219, "L Win"},     {220, "R Win"},     {221, "Menu"},
    {222, "Power"},      {223, "Sleep"},     {227, "Wake"},      {229, "WebSearch"},
    {230, "WebFavorites"}, {231, "WebRefresh"}, {232, "WebStop"}, {233, "WebForward"},
    {234, "WebBack"},    {235, "MyComputer"}, {236, "Mail"},     {237, "MediaSelect"},
};

} // namespace

cInput::cInput(const cApplicationParams& params)
    : cInput(params, std::make_unique<host::SdlInputBackend>()) {}

cInput::cInput(const cApplicationParams& /*params*/, std::unique_ptr<host::InputBackend> backend)
    : backend_(std::move(backend)) {
  // Captured before this service sets a cursor of its own, because restoreCursor and the
  // destructor both put this one back.
  defaultCursor_ = backend_->currentCursor();
  for (const auto& entry : keyNameTable) keyNames_.emplace(entry.first, entry.second);
  // Only notes that a joystick is there; taking the devices is left to acquire() or to the retry
  // in readSucceeded.
  joystick_ = backend_->joystickPresent();
  keyboardEvents_.reserve(host::InputBackend::bufferSize);
  mouseEvents_.reserve(host::InputBackend::bufferSize);
  joystickEvents_.reserve(host::InputBackend::bufferSize);
}

cInput::~cInput() { backend_->setCursor(defaultCursor_); }

cInput::Connection cInput::connectKey(int code, const CodeSignal::slot_type& handler) {
  // The codes index codeSignals_ directly, so 1100 (INPUT_ANY) is the last one accepted; -1 or
  // 1101 gets an empty connection.
  if (code < 0 || code >= static_cast<int>(INPUT_CODE_COUNT)) return Connection();
  return codeSignals_[static_cast<size_t>(code)].connect(handler);
}

void cInput::disconnectKey(int /*code*/, Connection connection) { connection.disconnect(); }

cInput::Connection cInput::connectChar(const CharSignal::slot_type& handler) {
  return charSignal_.connect(handler);
}

void cInput::disconnectChar(Connection connection) { connection.disconnect(); }

cInput::Connection cInput::connectMouseValue(const ValueSignal::slot_type& handler) {
  return mouseValueSignal_.connect(handler);
}

void cInput::disconnectMouseValue(Connection connection) { connection.disconnect(); }

cInput::Connection cInput::connectKeyDown(const KeyDownSignal::slot_type& handler) {
  return keyDownSignal_.connect(handler);
}

void cInput::disconnectKeyDown(Connection connection) { connection.disconnect(); }

cInput::Connection cInput::connectJoystickValue(const ValueSignal::slot_type& handler) {
  return joystickValueSignal_.connect(handler);
}

void cInput::disconnectJoystickValue(Connection connection) { connection.disconnect(); }

// The character and its key share one index, so the count moves on only after both are stored.
// When the queue is full the newest character is lost and the earlier ones stay.
void cInput::queueChar(char16_t ch, int key) {
  if (charCount_ >= queueSize) return;
  charKeys_[charCount_] = key;
  charQueue_[charCount_++] = ch;
}

void cInput::queueKeyDown(uint32_t virtualKey) {
  if (keyDownCount_ < queueSize) keyDownQueue_[keyDownCount_++] = virtualKey;
}

// A flag, not a counter: several calls between two polls still give one click.
void cInput::queueClick() { clickPending_ = true; }

void cInput::queueWheelReset() { wheelResetPending_ = true; }

bool cInput::acquire() {
  bool ok = backend_->acquire(Device::Keyboard);
  // The backend call stands before && so that a refusal by the keyboard does not keep the mouse,
  // or below it the joystick, from being tried.
  ok = backend_->acquire(Device::Mouse) && ok;
  if (joystick_) ok = backend_->acquire(Device::Joystick) && ok;
  return ok;
}

bool cInput::unacquire() {
  backend_->unacquire(Device::Keyboard);
  backend_->unacquire(Device::Mouse);
  if (joystick_) backend_->unacquire(Device::Joystick);
  return true;
}

// Each device read in poll passes through here; on false the caller delivers nothing from that
// device in this poll.
bool cInput::readSucceeded(Device device, Result result) {
  if (result == Result::Ok) return true;
  // A released or lost device is taken again now and delivers from the next
  // poll; only a joystick that is gone for good is dropped.
  backend_->acquire(device);
  // Both conditions are needed: a joystick that is lost but still present stays in use and is
  // simply retried. Once the flag is false, pickUpJoystick looks for a new one on each poll.
  if (device == Device::Joystick && result == Result::Lost && !backend_->joystickPresent())
    joystick_ = false;
  return false;
}

// Works in two halves: the count is cleared for what is queued now, and the flag makes the next
// deliverCharacters discard what arrives until then.
void cInput::dropCharactersUntilNextPoll() {
  charCount_ = 0;
  dropCharacters_ = true;
}

void cInput::deliverCharacters() {
  // Copied out first: a handler may queue characters, which wait for the next poll.
  const size_t count = charCount_;
  charCount_ = 0;
  // The flag is used up even when nothing was queued, so it covers exactly one delivery.
  if (dropCharacters_) {
    dropCharacters_ = false;
    return;
  }
  if (count == 0 || charSignal_.empty()) return;
  // Handlers run while the loop is going, and a queueChar from one of them writes at index 0
  // again; without the copies it would overwrite characters not yet sent.
  const std::array<char16_t, queueSize> chars = charQueue_;
  const std::array<int, queueSize> keys = charKeys_;
  // Fixed for the whole batch: a handler that calls dropReleasesOfHeld changes staleKey_, but not
  // which of these characters go out.
  const int stale = staleKey_;
  // A character with key 0 always passes, since only a stale key above 0 filters. With stale key
  // 28, characters queued under 28 are skipped and those under 30 are sent.
  for (size_t i = 0; i < count; ++i)
    if (stale <= 0 || keys[i] != stale) charSignal_(chars[i]);
}

// Same pattern as deliverCharacters: the count is reset and the queue copied first, so key-downs
// queued by a handler wait for the next poll. The stale key is not considered here.
void cInput::deliverKeyDowns() {
  const size_t count = keyDownCount_;
  keyDownCount_ = 0;
  if (count == 0) return;
  const std::array<uint32_t, queueSize> keys = keyDownQueue_;
  for (size_t i = 0; i < count; ++i) keyDownSignal_(keys[i]);
}

// Only marks what is held; dropped() later consumes each mark at the key's or button's next event.
void cInput::dropReleasesOfHeld() {
  keyReleasesDropped_ |= keysHeld_;
  buttonReleasesDropped_ |= buttonsHeld_;
  // lastPressedKey_ is -1 until the first press, so it is tested before it is used as an index.
  const bool lastHeld = lastPressedKey_ >= 0 && keysHeld_[static_cast<size_t>(lastPressedKey_)];
  staleKey_ = lastHeld ? lastPressedKey_ : -1;
}

void cInput::endStaleKey() { staleKey_ = -1; }

namespace {

// Keeps held up to date; true when the event is a release to drop.
template <size_t N>
bool dropped(std::bitset<N>& held, std::bitset<N>& drop, size_t index, bool pressed) {
  // An index outside the set is not tracked, so its events are never held back.
  if (index >= N) return false;
  held[index] = pressed;
  // A new press cancels the mark, so the release that belongs to it is delivered.
  if (pressed) {
    drop[index] = false;
    return false;
  }
  // The mark works once. If key 28 is held when dropReleasesOfHeld runs, its next release returns
  // true here; the press and release after that both return false.
  const bool drops = drop[index];
  drop[index] = false;
  return drops;
}

} // namespace

void cInput::readKeyboard() {
  // Cleared on failure because fireKeyboard walks this vector later in the poll and must not fire
  // events left from an earlier read.
  if (!readSucceeded(Device::Keyboard, backend_->readKeyboard(keyboardEvents_))) keyboardEvents_.clear();
  // The backend leaves out auto-repeats: a press of the dropped key here is a
  // new stroke (it came up meanwhile), and the characters with it are its own.
  for (const auto& event : keyboardEvents_)
    if (event.pressed && event.key == staleKey_) endStaleKey();
}

void cInput::fireKeyboard(bool& anyFired) {
  for (const auto& event : keyboardEvents_) {
    // Called for each event, as it also keeps keysHeld_ current. A dropped release skips INPUT_ANY
    // too and leaves anyFired alone.
    if (dropped(keysHeld_, keyReleasesDropped_, event.key, event.pressed)) continue;
    anyFired = true;
    // Set before the signals fire, so a handler of this very press that calls dropReleasesOfHeld
    // finds this key as the last one, already marked as held.
    if (event.pressed) lastPressedKey_ = event.key;
    // Enter is key 28: its press fires code 28 + 256 = 284, its release code 28.
    fire(event.key + (event.pressed ? INPUT_KEY_PRESSED : INPUT_KEY_RELEASED));
    fire(INPUT_ANY);
  }
  // Up now: the characters after this poll's are no repeats of it.
  if (staleKey_ >= 0 && !keysHeld_[static_cast<size_t>(staleKey_)]) endStaleKey();
}

void cInput::readMouseButtons(bool& anyFired) {
  if (!readSucceeded(Device::Mouse, backend_->readMouseButtons(mouseEvents_))) return;
  // The swap setting is asked for only when there are events to apply it to.
  const bool swap = !mouseEvents_.empty() && backend_->mouseButtonsSwapped();
  for (const auto& event : mouseEvents_) {
    // Button 8 would run into the next range: 0x200 + 8 is 0x208, the press of button 0.
    if (event.button > 7) continue;
    int button = event.button;
    // Flipping the lowest bit exchanges 0 and 1; buttons from 2 up keep their numbers. Held state
    // is tracked under the swapped number, the one handlers see.
    if (swap && button < 2) button ^= 1;
    if (dropped(buttonsHeld_, buttonReleasesDropped_, static_cast<size_t>(button), event.pressed)) continue;
    fire(button + (event.pressed ? INPUT_MOUSE_PRESSED : INPUT_MOUSE_RELEASED));
    // anyFired is shared by the three button and key readers of one poll, so INPUT_ANY goes out
    // here only if no key or earlier button has sent it.
    if (!anyFired) {
      fire(INPUT_ANY);
      anyFired = true;
    }
  }
}

void cInput::readJoystickButtons(bool& anyFired) {
  if (!readSucceeded(Device::Joystick, backend_->readJoystickButtons(joystickEvents_))) return;
  for (const auto& event : joystickEvents_) {
    // Button 32 would give 0x400 + 32 = 0x420, the press code of button 0.
    if (event.button > 31) continue;
    fire(event.button + (event.pressed ? INPUT_JOYSTICK_PRESSED : INPUT_JOYSTICK_RELEASED));
    if (!anyFired) {
      fire(INPUT_ANY);
      anyFired = true;
    }
  }
}

void cInput::readMouseState() {
  host::InputBackend::MouseMotion motion;
  if (!readSucceeded(Device::Mouse, backend_->mouseState(motion))) return;
  // Zero values are not sent, so a handler sees a wheel value of 0 only through queueWheelReset.
  if (motion.dx != 0) mouseValueSignal_(INPUT_MOUSE_X, motion.dx);
  if (motion.dy != 0) mouseValueSignal_(INPUT_MOUSE_Y, motion.dy);
  if (motion.wheel != 0) mouseValueSignal_(INPUT_MOUSE_WHEEL, motion.wheel);
}

void cInput::readJoystickState() {
  host::InputBackend::JoystickState state;
  if (!readSucceeded(Device::Joystick, backend_->joystickState(state))) return;
  // Relies on the six axis codes being consecutive and in the order of state.axes: i = 3 gives
  // 0x443, INPUT_JOYSTICK_RX.
  for (int i = 0; i < 6; ++i)
    joystickValueSignal_(static_cast<eControl>(INPUT_JOYSTICK_X + i), state.axes[i]);
  joystickValueSignal_(INPUT_JOYSTICK_SLIDER0, state.sliders[0]);
  joystickValueSignal_(INPUT_JOYSTICK_SLIDER1, state.sliders[1]);
  for (int k = 0; k < 4; ++k) {
    // A centred hat is silent, so handlers get no value when it returns to the centre.
    if (state.hats[k] == host::InputBackend::hatCentred) continue;
    joystickValueSignal_(static_cast<eControl>(INPUT_JOYSTICK_POV0 + k),
                         static_cast<int32_t>(state.hats[k]));
  }
}

void cInput::pickUpJoystick() {
  if (joystick_ || !backend_->joystickPresent()) return;
  joystick_ = true;
  // joystickExclusive_ outlives an unplugged joystick; it is applied before the device is
  // acquired, the same order as in setJoystickExclusive.
  backend_->setExclusive(Device::Joystick, joystickExclusive_);
  backend_->acquire(Device::Joystick);
}

void cInput::poll() {
  pickUpJoystick();
  // Read before the characters go out: a new press of the dropped key makes
  // its characters count again.
  readKeyboard();
  deliverCharacters();
  deliverKeyDowns();

  // Starts false in each poll and is passed through keyboard, mouse and joystick in that order.
  bool anyFired = false;
  fireKeyboard(anyFired);
  readMouseButtons(anyFired);
  if (joystick_) readJoystickButtons(anyFired);

  if (clickPending_) {
    // Reset before firing, so a handler that calls queueClick gets its click in the next poll.
    // These codes bypass dropped(), so a queued click is not held back by dropReleasesOfHeld.
    clickPending_ = false;
    fire(INPUT_MOUSE_PRESSED);
    fire(INPUT_MOUSE_RELEASED);
  }
  if (wheelResetPending_) {
    wheelResetPending_ = false;
    mouseValueSignal_(INPUT_MOUSE_WHEEL, 0);
  }

  readMouseState();
  // Tested again because readJoystickButtons, or a handler's actions since, may have changed
  // joystick_.
  if (joystick_) readJoystickState();

  // Makes the first isKeyDown after this poll read the keyboard afresh.
  keyStateValid_ = false;
}

bool cInput::isKeyDown(int key) {
  if (key < 0 || key > 255) return false;
  if (!keyStateValid_) {
    // Zeroed first, so any entry the backend does not fill in counts as not held.
    std::memset(keyState_, 0, sizeof keyState_);
    backend_->keyState(keyState_);
    keyStateValid_ = true;
  }
  // The high bit of a key's byte means held, as in DirectInput's keyboard state.
  return (keyState_[key] & 0x80) != 0;
}

// operator[] inserts an empty name for an unknown key, which gives the returned reference
// something lasting to refer to.
const std::string& cInput::keyName(int key) { return keyNames_[key]; }

void cInput::setMouseExclusive(bool exclusive) {
  if (exclusive == mouseExclusive_) return;
  mouseExclusive_ = exclusive;
  // The mouse is released around the change and taken again afterwards; an unchanged setting
  // returned above, which spares the device that interruption.
  backend_->unacquire(Device::Mouse);
  backend_->setExclusive(Device::Mouse, exclusive);
  backend_->acquire(Device::Mouse);
}

void cInput::setJoystickExclusive(bool exclusive) {
  // Without a joystick the request is not remembered either: joystickExclusive_ keeps its value
  // for the next one plugged in.
  if (!joystick_ || exclusive == joystickExclusive_) return;
  joystickExclusive_ = exclusive;
  backend_->unacquire(Device::Joystick);
  backend_->setExclusive(Device::Joystick, exclusive);
  backend_->acquire(Device::Joystick);
}

void cInput::setCursor(host::CursorHandle cursor) {
  // cursor_ starts as null, so passing null before any cursor was set does nothing.
  if (cursor == cursor_) return;
  cursor_ = cursor;
  backend_->setCursor(cursor);
}

void cInput::restoreCursor() {
  // Recorded as the current cursor too, so a later setCursor with the previous one is not mistaken
  // for a repeat.
  cursor_ = defaultCursor_;
  backend_->setCursor(defaultCursor_);
}

} // namespace Engine
