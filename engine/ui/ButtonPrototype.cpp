// The button's state machine, input wiring, deep processing, sounds and hit mask;
// see ButtonPrototype.h.
#include "engine/ui/ButtonPrototype.h"

#include <cmath>

#include "engine/core/FromString.h"
#include "engine/core/String.h"
#include "engine/platform/Graphics.h"
#include "engine/platform/Input.h"
#include "engine/platform/Logic.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Sound.h"

namespace Engine {
namespace {

// The deep-processing button that holds the pointer and the action it still has
// to carry out; one of each for the program (one thread, no locking).
cButtonPrototype* capturedButton = nullptr;
int pendingAction = cButtonPrototype::PENDING_NONE;

// A mask coordinate: offset / extent scaled to the mask's last index, truncated
// and clamped into 0..last. NaN counts as 0.
uint32_t maskIndex(float offset, float extent, uint32_t count) {
  const float last = static_cast<float>(count - 1);
  float index = std::trunc(last * offset / extent);
  if (!(index > 0.0f)) index = 0.0f;
  if (index > last) index = last;
  return static_cast<uint32_t>(index);
}

} // namespace

cButtonPrototype* cButtonPrototype::getCapturedButton() { return capturedButton; }

int cButtonPrototype::getPendingAction() { return pendingAction; }

cButtonPrototype::cButtonPrototype(cView* parent) : cPicture(parent) {}

cButtonPrototype::cButtonPrototype(const cButtonPrototype& other)
    : cPicture(other),
      state_(other.state_),
      clickSound_(other.clickSound_),
      hoverSound_(other.hoverSound_),
      mask_(other.useMask_ ? other.mask_ : cAlphaMask()),
      useMask_(other.useMask_),
      soundsEnabled_(true),
      soundOnUnclick_(other.soundOnUnclick_),
      deepProcessing_(other.deepProcessing_),
      inactive_(other.inactive_),
      inactiveLook_(other.inactiveLook_) {}

cButtonPrototype& cButtonPrototype::operator=(const cButtonPrototype& other) {
  if (this == &other) return *this;
  cPicture::operator=(other);
  state_ = other.state_;
  clickSound_ = other.clickSound_;
  hoverSound_ = other.hoverSound_;
  mask_ = other.mask_;
  useMask_ = other.useMask_;
  soundsEnabled_ = other.soundsEnabled_;
  soundOnUnclick_ = other.soundOnUnclick_;
  deepProcessing_ = other.deepProcessing_;
  inactive_ = other.inactive_;
  inactiveLook_ = other.inactiveLook_;
  return *this;
}

cButtonPrototype::~cButtonPrototype() {
  // The disable handling without hooks: the subclasses are gone already.
  dropInput();
  if (capturedButton == this) capturedButton = nullptr;
  clickSound_.reset();
  hoverSound_.reset();
}

void cButtonPrototype::dropInput() {
  buttonDown_.disconnect();
  buttonUp_.disconnect();
  pointerMoved_.disconnect();
}

void cButtonPrototype::loadXML(const XmlNodePtr& node) {
  cPicture::loadXML(node);
  fromString(deepProcessing_, node->getAttribute(L"IsDeepProcessing"));
  fromString(soundOnUnclick_, node->getAttribute(L"SoundOnUnclick"));

  const std::wstring& maskPath = node->getAttribute(L"texture_mask");
  if (!maskPath.empty()) {
    if (cGraphics* graphics = cGraphics::getInstance()) {
      graphics->loadAlphaMask(toNarrow(maskPath), mask_);
      useMask_ = static_cast<uint64_t>(mask_.width) * mask_.height != 0;
    }
  }

  XmlNodePtr sounds;
  if (node->getChild(L"Sounds", sounds)) {
    cResourceManager* resources = getResourceManager();
    const std::wstring& click = sounds->getAttribute(L"Click");
    if (!click.empty() && resources != nullptr) clickSound_ = resources->getSound(toNarrow(click));
    const std::wstring& hover = sounds->getAttribute(L"Hover");
    if (!hover.empty() && resources != nullptr) hoverSound_ = resources->getSound(toNarrow(hover));
  }
}

// --- input -----------------------------------------------------------------

void cButtonPrototype::onEnable() {
  cPicture::onEnable();
  if (cInput* input = getInput()) {
    buttonDown_ = input->connectKey(INPUT_MOUSE_PRESSED + 0, [this] { onLeftButtonDown(); });
    buttonUp_ = input->connectKey(INPUT_MOUSE_RELEASED + 0, [this] { onLeftButtonUp(); });
    pointerMoved_ = input->connectMouseValue([this](eControl, int32_t) { onPointerEvent(); });
  }
  onPointerEvent();
  if (!pointerInside()) {
    setState(STATE_NORMAL);
    if (inactive_) applyState(STATE_DISABLED);
  }
}

void cButtonPrototype::onDisable() {
  cPicture::onDisable();
  if (deepProcessing_ && capturedButton == this) capturedButton = nullptr;
  dropInput();
  setState(STATE_DISABLED);
}

bool cButtonPrototype::pointerInside() const {
  const cLogic* logic = cLogic::getInstance();
  return logic != nullptr && isPointInside(logic->getMousePosition());
}

void cButtonPrototype::onPointerEvent() {
  if (pointerInside()) {
    if (state_ == STATE_HOVER || state_ == STATE_PRESSED) return;
    if (!deepProcessing_) {
      hover();
      return;
    }
    // A holder the pointer has left lets go first, as its own listener does: it
    // may not have run yet in this event, or the holder moved away from a still
    // pointer. Refusing against it would leave no button captured under the pointer.
    if (capturedButton != nullptr && capturedButton != this && !capturedButton->pointerInside())
      capturedButton->pointerLeft();
    if (capturedButton != nullptr && !(getDeep() > capturedButton->getDeep())) return;
    if (capturedButton != nullptr) capturedButton->unhover();
    capturedButton = this;
    pendingAction = PENDING_HOVER;
    return;
  }
  pointerLeft();
}

void cButtonPrototype::pointerLeft() {
  if (state_ == STATE_HOVER) unhover();
  if (capturedButton == this) capturedButton = nullptr;
}

void cButtonPrototype::onLeftButtonDown() {
  if (!pointerInside()) return;
  if (!deepProcessing_) {
    press();
    return;
  }
  // The poll hands out the buttons before the movement: a pointer that came
  // and pressed within one poll (a tap, a tablet, an outside input tool) has
  // not been captured yet, and its press would be lost.
  onPointerEvent();
  if (capturedButton == this) pendingAction = PENDING_PRESS;
}

void cButtonPrototype::onLeftButtonUp() {
  // A press and its release read in one poll (a quick tap, a remote desktop's
  // click): the press still waits for the frame's update, so it is taken now,
  // or the click is lost and the button stays pressed.
  if (deepProcessing_ && capturedButton == this && pendingAction == PENDING_PRESS) {
    pendingAction = PENDING_NONE;
    press();
  }
  if (state_ != STATE_PRESSED) return;
  releaseSignal(this);
  click();
}

void cButtonPrototype::update() {
  cPicture::update();
  if (!deepProcessing_ || capturedButton != this) return;
  const int action = pendingAction;
  pendingAction = PENDING_NONE;
  if (action == PENDING_HOVER)
    hover();
  else if (action == PENDING_PRESS)
    press();
}

// --- state -----------------------------------------------------------------

void cButtonPrototype::setState(int state) {
  if (state == state_) return;
  applyState(state);
  if (inactive_ || inactiveLook_) applyState(STATE_DISABLED);
  state_ = state;
}

void cButtonPrototype::setInactiveLook(bool inactiveLook) {
  inactiveLook_ = inactiveLook;
  applyState(inactive_ || inactiveLook ? STATE_DISABLED : state_);
}

void cButtonPrototype::setInactive(bool inactive) {
  inactive_ = inactive;
  applyState(inactive ? STATE_DISABLED : state_);
}

void cButtonPrototype::playOnce(const SoundPtr& sound) const {
  if (!soundsEnabled_ || !sound) return;
  if (cSound* system = cSound::getInstance()) system->playSoundOnce(sound);
}

void cButtonPrototype::press() {
  if (isLocked()) return;
  if (inactive_) {
    applyState(STATE_DISABLED);
    return;
  }
  if (!soundOnUnclick_) playOnce(clickSound_);
  if (isEnabled()) {
    setState(STATE_PRESSED);
    unhoverSignal(this);
    pressSignal(this);
  } else {
    setState(STATE_DISABLED);
  }
}

void cButtonPrototype::click() {
  if (isLocked()) return;
  if (inactive_) {
    applyState(STATE_DISABLED);
    return;
  }
  if (soundOnUnclick_) playOnce(clickSound_);
  if (pointerInside()) {
    setState(STATE_HOVER);
    hoverSignal(this);
    clickSignal(this);
  } else {
    unhover();
  }
}

void cButtonPrototype::hover() {
  if (isLocked()) return;
  setState(STATE_HOVER);
  if (inactive_) applyState(STATE_DISABLED);
  hoverSignal(this);
  if (state_ == STATE_HOVER) playOnce(hoverSound_);
}

void cButtonPrototype::unhover() {
  if (isLocked()) return;
  if (deepProcessing_ && capturedButton == this) capturedButton = nullptr;
  setState(STATE_NORMAL);
  unhoverSignal(this);
  if (inactive_) applyState(STATE_DISABLED);
}

cButtonPrototype::Connection cButtonPrototype::connectClick(const std::function<void()>& function) {
  return clickSignal.connect([function](cView* view) { callIgnoringView(view, function); });
}

// --- hit test --------------------------------------------------------------

bool cButtonPrototype::isPointInside(const cVector2& point) const {
  if (!hitTest(point)) return false;
  // A size of 0 gives no mask coordinates: the rectangle test alone decides.
  if (!useMask_ || size_.x == 0.0f || size_.y == 0.0f) return true;
  cVector2 d = point - position_;
  if (inverceX_) d.x = -d.x;
  if (inverceY_) d.y = -d.y;
  if (angle_ != 0.0f) {
    const float a = angle_ * DEGREES_TO_RADIANS;
    const float c = std::cos(a);
    const float s = std::sin(a);
    d = cVector2(d.x * c - d.y * s, d.x * s + d.y * c);
  }
  const cVector2 local = d + size_ / 2.0f;
  // Mirroring before turning can carry the point past the rectangle the test
  // above accepted, so both indices are clamped into the mask.
  const uint32_t column = maskIndex(local.x, size_.x, mask_.width);
  const uint32_t row = maskIndex(local.y, size_.y, mask_.height);
  return mask_.isSet(column, row);
}

} // namespace Engine
