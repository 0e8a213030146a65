// The briefing scene: timed actions over a clock that stops for keys and for a
// finished speech, a typing speech bubble, blinking eyes and moving lips.
#include "game/scene/Briefing.h"

#include "engine/core/ErrorReport.h"
#include "engine/core/FloatMath.h"
#include "engine/core/FromString.h"
#include "engine/core/Random.h"
#include "engine/core/String.h"
#include "engine/platform/Graphics.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputCodes.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Timer.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnimButton.h"
#include "game/scene/BriefingText.h"
#include "game/scene/PointerSwing.h"
#include "game/scene/StatusPanel.h"
#include "game/states/BriefState.h"

namespace {

// The most actions one briefing plays; a level file's further ones are skipped.
constexpr size_t kMostActions = 1000;

// Bounds are left, top, right, bottom; the right and bottom edges are outside, so areas that share
// an edge do not both claim a point on it.
bool contains(const cBriefing::Bounds& bounds, const Engine::cVector2& p) {
  return bounds[0] <= p.x && p.x < bounds[2] && bounds[1] <= p.y && p.y < bounds[3];
}

// Multiplies before dividing, as integer division the other way round would give 0. For random
// values of 0 to 32767 the result is 0 to 2: 10922 gives 0, 10923 gives 1 and 21846 gives 2.
int randomLipShape() { return 3 * Engine::nextRandom() / 32768; }

// Leaves the type unset: loadBriefData stores it after readType has checked its range. Absent
// attributes keep the defaults of BriefAction.
BriefAction readAction(const Engine::XmlNodePtr& node) {
  BriefAction action;
  Engine::fromString(action.start, node->getAttribute(L"start"));
  Engine::fromString(action.duration, node->getAttribute(L"duration"));
  Engine::fromString(action.text, node->getAttribute(L"text"));
  Engine::fromString(action.target, node->getAttribute(L"target"));
  Engine::fromString(action.shape, node->getAttribute(L"shape"));
  return action;
}

// A type of 0 to 3; anything else (missing included) is out.
bool readType(const Engine::XmlNodePtr& node, unsigned& type) {
  const std::wstring& text = node->getAttribute(L"type");
  // Starts out of range, so an attribute that sets nothing is refused by the test below.
  unsigned value = BriefAction::TYPE_COUNT;
  Engine::fromString(value, text);
  if (value >= BriefAction::TYPE_COUNT) return false;
  type = value;
  return true;
}

} // namespace

// Eyes and lips are children of the reporters, and the texts are children of the bubbles. Members
// are initialised in the order the class declares them, not in the order listed here, so a parent
// must be declared before its children.
cBriefing::cBriefing(Engine::cView* parent)
    : Engine::cComposite(parent),
      fwdButton_(new Engine::cTextAnimButton(this)),
      reporterLeft_(new Engine::cPicture(this)),
      reporterRight_(new Engine::cPicture(this)),
      pressAnyKey_(new Engine::cText(this)),
      reporterEyeRight_(new Engine::cPicture(reporterRight_)),
      reporterEyeLeft_(new Engine::cPicture(reporterLeft_)),
      reporterLipsRight_(new Engine::cPicture(reporterRight_)),
      reporterLipsLeft_(new Engine::cPicture(reporterLeft_)),
      bubleDown_(new Engine::cPicture(this)),
      textDown_(new cBriefingText(bubleDown_)),
      bubleUp_(new Engine::cPicture(this)),
      textUp_(new cBriefingText(bubleUp_)),
      camera_(new Engine::cPicture(this)),
      pointer_(new Engine::cPicture(this)) {
  // Comes after the child views exist, because loadXML fills them in. The click is connected here
  // and not in loadXML, so loading the layout again adds no second handler.
  loadXML(Engine::requireDocument(LAYOUT_FILE, "cBriefing"));
  fwdButton_->connectClick([this] { onForward(); });
}

cBriefing::~cBriefing() = default;

void cBriefing::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cComposite::loadXML(node);
  Engine::loadChildControl(pressAnyKey_, node, L"PressAnyKey");
  Engine::loadChildControl(fwdButton_, node, L"FwdButton");
  Engine::loadChildControl(reporterLeft_, node, L"ReporterLeft");
  Engine::loadChildControl(reporterRight_, node, L"ReporterRight");
  Engine::loadChildControl(reporterLipsLeft_, node, L"ReporterLipsLeft");
  Engine::loadChildControl(reporterLipsRight_, node, L"ReporterLipsRight");
  Engine::loadChildControl(reporterEyeLeft_, node, L"ReporterEyeLeft");
  Engine::loadChildControl(reporterEyeRight_, node, L"ReporterEyeRight");
  // Needs the eye pictures loaded, since it takes the animation length from them.
  restEyes();
  Engine::fromString(eyePlayTime_, node->getAttribute(L"EyePlayTime"));
  // EyePlayTime holds the shortest and longest pause between blinks, so it must be read before the
  // first pause is drawn.
  blinkCountdown_ = Engine::randomFloat(eyePlayTime_.x, eyePlayTime_.y);
  Engine::fromString(lipTime_, node->getAttribute(L"LipTime"));
  Engine::fromString(colorParams_, node->getAttribute(L"ColorParams"));
  Engine::fromString(colorPeriod_, node->getAttribute(L"ColorPeriod"));
  Engine::loadChildControl(bubleDown_, node, L"BubleDown");
  Engine::loadChildControl(textDown_, node, L"TextDown");
  Engine::loadChildControl(bubleUp_, node, L"BubleUp");
  Engine::loadChildControl(textUp_, node, L"TextUp");
  Engine::loadChildControl(pointer_, node, L"Pointer");
  // The quad starts from the present bounds, so an absent attribute keeps them.
  Engine::FloatQuad bounds{reporterLeftBound_[0], reporterLeftBound_[1], reporterLeftBound_[2], reporterLeftBound_[3]};
  Engine::fromString(bounds, node->getAttribute(L"ReporterLeftBound"));
  reporterLeftBound_ = {bounds[0], bounds[1], bounds[2], bounds[3]};
  Engine::FloatQuad down{bubleDownBound_[0], bubleDownBound_[1], bubleDownBound_[2], bubleDownBound_[3]};
  Engine::fromString(down, node->getAttribute(L"BubleDownBound"));
  bubleDownBound_ = {down[0], down[1], down[2], down[3]};
  Engine::fromString(pointerLeftUp_, node->getAttribute(L"PointerLeftUp"));
  Engine::fromString(pointerRightDown_, node->getAttribute(L"PointerRightDown"));
  // The swing ends are working copies that faceMiddle may mirror; the loaded pair stays untouched
  // for reset and for the next pan.
  swingEnd1_ = pointerLeftUp_;
  swingEnd2_ = pointerRightDown_;
  Engine::fromString(pointerPeriod_, node->getAttribute(L"PointerPeriod"));
  Engine::loadChildControl(camera_, node, L"Camera");
  Engine::fromString(nextString_, node->getAttribute(L"StringNext"));
  const std::wstring lipsError = std::wstring(L"The element Lips is missing in ") +
                                 std::wstring(LAYOUT_FILE, LAYOUT_FILE + std::char_traits<char>::length(LAYOUT_FILE));
  const Engine::XmlNodePtr lips = Engine::getRequiredChild(node, L"Lips", lipsError.c_str());
  // Children past LIP_SHAPES are ignored. Order matters: shape 0 is the one closeLips shows.
  for (uint32_t i = 0; i < static_cast<uint32_t>(LIP_SHAPES) && i < lips->getChildCount(); ++i) {
    Engine::XmlNodePtr shape;
    if (lips->getChildAt(i, shape)) lipShapes_[i].loadXML(shape);
  }
  // Keeps the loaded label, colour and camera place, because playing overwrites them and reset has
  // to bring them back for the next briefing.
  fwdLabel_ = fwdButton_->getLabel().getText();
  pressAnyKeyColor_ = pressAnyKey_->getColor();
  cameraHome_ = camera_->getPosition();
  pressAnyKey_->hide();
  pointer_->hide();
}

void cBriefing::restEyes() {
  // Eyes rest open on their last frame until a blink restarts them.
  for (Engine::cPicture* eye : {reporterEyeLeft_, reporterEyeRight_}) eye->setAnimTime(eye->getAnimLength());
}

// Sets both mouths, not just the visible one, so a change of reporter does not bring up a mouth
// left open.
void cBriefing::closeLips() {
  for (Engine::cPicture* lips : {reporterLipsLeft_, reporterLipsRight_}) {
    lips->assign(lipShapes_[0]);
    lips->invalidate();
  }
}

// Replaces the whole set of briefings. A null node leaves none, after which actions throws for
// whatever id is current.
void cBriefing::loadBriefData(const Engine::XmlNodePtr& node, const std::string& source) {
  // The running slots point into the briefings about to go.
  running_.fill(nullptr);
  briefings_.clear();
  if (!node) return;
  for (uint32_t i = 0; i < node->getChildCount(); ++i) {
    Engine::XmlNodePtr briefing;
    if (!node->getChildAt(i, briefing)) continue;
    std::string id;
    Engine::fromString(id, briefing->getAttribute(L"id"));
    Actions actions;
    bool skipped = false;
    bool capped = false;
    for (uint32_t j = 0; j < briefing->getChildCount(); ++j) {
      Engine::XmlNodePtr entry;
      if (!briefing->getChildAt(j, entry)) continue;
      // The playing order below takes time quadratic in the count.
      if (actions.size() == kMostActions) {
        // The test comes before the type is read, so once the list is full even a further child of
        // bad type counts as capped.
        capped = true;
        break;
      }
      unsigned type = 0;
      // A type out of range would index past the running-action slots.
      if (!readType(entry, type)) {
        skipped = true;
        continue;
      }
      actions.push_back(readAction(entry));
      actions.back().type = type;
    }
    if (skipped) {
      Engine::logError(source + ": briefing \"" + id + "\": actions without a type of 0 to 3 are skipped");
    }
    if (capped) {
      Engine::logError(source + ": briefing \"" + id + "\": actions past the first " + std::to_string(kMostActions) +
                       " are skipped");
    }
    // Equal starts may change places: the playing order of the original sort.
    for (size_t a = 0; a < actions.size(); ++a) {
      // Swaps whenever a later entry starts earlier. With A at 5, B at 5 and C at 1, A and C swap
      // first, giving C, B, A: the equal A and B have changed places. A stable sort would give C,
      // A, B and so another playing order.
      for (size_t b = a + 1; b < actions.size(); ++b) {
        if (actions[b].start < actions[a].start) std::swap(actions[a], actions[b]);
      }
    }
    // A repeated id replaces the earlier briefing. During play running_ points into these lists,
    // so they must not grow or be reordered then.
    briefings_[id] = std::move(actions);
  }
}

// Drops the previous connection first, so one handler at a time hears the keys. The handler is
// noted even without an input device, because update compares it to tell whether the finished
// state is new.
void cBriefing::connectAnyInput(void (cBriefing::*handler)()) {
  anyInput_.disconnect();
  anyInputHandler_ = handler;
  if (Engine::cInput* input = Engine::getInput()) {
    anyInput_ = input->connectKey(Engine::INPUT_ANY, [this, handler] { (this->*handler)(); });
  }
}

// Takes the scene back to the moment before its first action. Whatever playing changes, such as
// label, colours, camera, swing ends and slots, must be restored here, or it shows up in the next
// briefing.
void cBriefing::reset() {
  running_.fill(nullptr);
  clock_ = 0.0f;
  nextAction_ = 0;
  waiting_ = false;
  // The last briefing may have ended between a press and its release (Escape's
  // release ends it before this view hears it): a new briefing pairs strokes
  // afresh, and a key still held from before is no stroke of its own.
  inputToggle_ = true;
  if (Engine::cInput* input = Engine::getInput()) input->dropReleasesOfHeld();
  focus_ = Engine::cVector2();
  camera_->setPosition(cameraHome_);
  chooseReporter(focus_);
  for (cBriefingText* text : {textDown_, textUp_}) {
    text->setText(L"");
    text->reveal(0);
  }
  bubleDown_->hide();
  bubleUp_->hide();
  closeLips();
  restEyes();
  blinkCountdown_ = Engine::randomFloat(eyePlayTime_.x, eyePlayTime_.y);
  pointer_->hide();
  pointerTime_ = 0.0f;
  swingEnd1_ = pointerLeftUp_;
  swingEnd2_ = pointerRightDown_;
  // The next update takes this below zero and so sets it to a full period.
  colorCountdown_ = 0.0f;
  pressAnyKey_->hide();
  pressAnyKey_->setColor(pressAnyKeyColor_);
  Engine::cButtonLabel& label = fwdButton_->getLabel();
  label.setText(fwdLabel_);
  // The pulse of the end gives way to the look of the button's state.
  const int state = fwdButton_->getState();
  if (state >= 0 && state < Engine::cButtonLabel::STATE_COUNT) label.setColor(label.getStateColor(state));
}

// The id must be set before update runs, since update looks the briefing up by it. That first
// update moves the clock by one frame and can already start the first action.
void cBriefing::start(const std::string& id, FinishCallback callback) {
  currentId_ = id;
  finishCallback_ = callback;
  reset();
  connectAnyInput(&cBriefing::onAnyKey);
  show();
  if (cStatusPanel* panel = getStatusPanel()) panel->hide();
  update();
}

void cBriefing::finish() {
  anyInput_.disconnect();
  anyInputHandler_ = nullptr;
  hide();
  if (cStatusPanel* panel = getStatusPanel()) panel->show();
  // Called last: a callback that starts another briefing would otherwise have its key connection
  // and visibility undone by the lines above.
  if (finishCallback_ != nullptr) finishCallback_();
}

// Throws a std::string, which a handler for std::exception does not catch.
const cBriefing::Actions& cBriefing::actions() const {
  const auto found = briefings_.find(currentId_);
  if (found == briefings_.end()) {
    throw std::string("cBriefing::actions(): briefing with id = " + currentId_ + " was not found");
  }
  return found->second;
}

bool cBriefing::isFinished() const {
  if (nextAction_ < actions().size()) return false;
  for (const BriefAction* action : running_) {
    if (action != nullptr && clock_ < action->start + action->duration) return false;
  }
  return true;
}

// True while the slot still holds a speech whose time is up; once endAction has emptied the slot
// it is false again.
bool cBriefing::isSpeechOver() const {
  const BriefAction* speech = running_[BriefAction::SPEECH];
  return speech != nullptr && clock_ >= speech->start + speech->duration;
}

// A sine between the two colour parameters. With 0.2, 0.8 and a period of 2, a countdown of 0.5 is
// a quarter turn: 0.5 + 0.3 * 1 = 0.8. The ends of the countdown, 2 and 0, both give 0.5, so its
// restart makes no jump.
float cBriefing::pulseLevel() const {
  const float low = colorParams_.x;
  const float high = colorParams_.y;
  // Without a period there is no pulse to divide up: a steady colour.
  if (!(colorPeriod_ > 0.0f)) return high;
  return (low + high) * 0.5f + (high - low) * 0.5f * Engine::sin(Engine::kTwoPi * colorCountdown_ / colorPeriod_);
}

void cBriefing::placePointer() {
  pointer_->setPosition(PointerSwing::place(focus_, swingEnd1_, swingEnd2_, pointerPeriod_, pointerTime_));
}

// Pointer, blinking and pulse run in every state of the scene. After them comes one of four cases,
// in this order: finished, speech over, waiting for a key, or playing. The clock moves in the last
// case alone.
void cBriefing::update() {
  Engine::cComposite::update();
  const float dt = Engine::scaledFrameTime();
  if (pointer_->isVisible()) {
    pointerTime_ += dt;
    // Subtracting keeps the remainder, so the swing stays even: 2.1 with a period of 2 becomes
    // 0.1.
    if (pointerPeriod_ > 0.0f && pointerTime_ > pointerPeriod_) pointerTime_ -= pointerPeriod_;
    placePointer();
  }
  blinkCountdown_ -= dt;
  // Restarts the eye animation of the visible reporter and draws a new random pause.
  if (blinkCountdown_ < 0.0f) {
    blinkCountdown_ = Engine::randomFloat(eyePlayTime_.x, eyePlayTime_.y);
    (reporterLeft_->isVisible() ? reporterEyeLeft_ : reporterEyeRight_)->setAnimTime(0.0f);
  }
  colorCountdown_ -= dt;
  if (colorCountdown_ < 0.0f) colorCountdown_ = colorPeriod_;
  const float level = pulseLevel();
  // The level goes into all four channels, so the opacity pulses along with the brightness.
  const Engine::cColor pulse(level, level, level, level);

  // Tested before isSpeechOver, so a speech that closes the briefing leads to the finished look
  // and its key handler instead of halting below.
  if (isFinished()) {
    fwdButton_->getLabel().setColor(pulse);
    fwdButton_->getLabel().setText(nextString_);
    pressAnyKey_->hide();
    // A key held since a step before (the press that ended the last wait) is
    // no press of the forward button: its release must not start the level.
    if (anyInputHandler_ != &cBriefing::onFinishedKey)
      if (Engine::cInput* input = Engine::getInput()) input->dropReleasesOfHeld();
    // Runs on each finished step and replaces the connection. From the second such step on the
    // test above fails, so later key releases are heard.
    connectAnyInput(&cBriefing::onFinishedKey);
    return;
  }
  // Holds the clock for a speech that is past its end but still in its slot, such as one of zero
  // duration that has just started. A key stroke then ends it through onAnyKey.
  if (isSpeechOver()) return;
  // The clock stands still, yet advance runs, so actions already due are ended and the lips of a
  // running speech keep moving.
  if (waiting_) {
    pressAnyKey_->setColor(pulse);
    advance();
    return;
  }
  clock_ += dt;
  advance();
}

// Handles the running actions first and then starts at most one new one. The cast is needed
// because the slots hold non-const pointers; the actions themselves are not written to.
void cBriefing::advance() {
  Actions& list = const_cast<Actions&>(actions());
  if (nextAction_ >= list.size()) return;
  if (isFinished()) return;
  for (BriefAction* action : running_) {
    if (action == nullptr) continue;
    if (clock_ >= action->start + action->duration) {
      endAction(*action);
    } else {
      stepAction(*action);
    }
  }
  // Nothing new starts until a key clears the wait.
  if (waiting_) return;
  BriefAction& next = list[nextAction_];
  // One action per call: two with the same start begin on successive updates, in list order.
  if (clock_ >= next.start) {
    // There is one slot per type, so an earlier action of the same type is completed first: its
    // text is shown in full or its pan lands on the target.
    if (BriefAction* same = running_[next.type]) endAction(*same);
    startAction(next);
    ++nextAction_;
  }
}

void cBriefing::startAction(BriefAction& action) {
  running_[action.type] = &action;
  switch (action.type) {
    case BriefAction::FOCUS:
      // The focus is the point from which a later pan is measured, so it is set together with the
      // camera.
      focus_ = action.target;
      camera_->setPosition(focus_);
      chooseReporter(focus_);
      bubleDown_->hide();
      bubleUp_->hide();
      pointer_->hide();
      break;
    case BriefAction::SPEECH: {
      // During a pan the bubble is chosen for the place the camera is heading to, so it suits the
      // view on arrival.
      const BriefAction* pan = running_[BriefAction::PAN];
      chooseBubble(pan != nullptr ? pan->target : focus_);
      // Fetched after chooseBubble has switched the bubbles, since visibleText goes by visibility.
      cBriefingText* text = visibleText();
      text->setText(action.text);
      text->reveal(0);
      lipCountdown_ = Engine::randomFloat(lipTime_.x, lipTime_.y);
      break;
    }
    case BriefAction::PAN:
      // The reporter changes when the pan begins, not when it arrives.
      chooseReporter(action.target);
      break;
    case BriefAction::WAIT:
      // The flag outlives the action's slot: a wait of zero duration is ended by the next advance,
      // but the scene stays held until a key clears the flag.
      waiting_ = true;
      pressAnyKey_->show();
      break;
  }
}

// Called by advance for actions that have started and are not yet over. Focus and wait have
// nothing to do between start and end.
void cBriefing::stepAction(BriefAction& action) {
  const float elapsed = clock_ - action.start;
  switch (action.type) {
    case BriefAction::SPEECH: {
      const float length = static_cast<float>(cBriefingText::unitLength(action.text));
      // Text appears in proportion to time: 40 units over 4 seconds show 10 units after 1 second.
      const float share = action.duration > 0.0f ? length * elapsed / action.duration : length;
      // The fraction is cut off, so a unit appears when its time is complete. Negative shares
      // become 0 first, because converting a negative float to size_t is undefined.
      visibleText()->reveal(static_cast<size_t>(share > 0.0f ? share : 0.0f));
      lipCountdown_ -= Engine::scaledFrameTime();
      if (lipCountdown_ < 0.0f) {
        lipCountdown_ = Engine::randomFloat(lipTime_.x, lipTime_.y);
        Engine::cPicture* lips = visibleLips();
        // The draw includes the closed shape 0 and may repeat the present one.
        lips->assign(lipShapes_[randomLipShape()]);
        lips->invalidate();
      }
      break;
    }
    case BriefAction::PAN: {
      const float share = action.duration > 0.0f ? elapsed / action.duration : 1.0f;
      // Moves in a straight line from focus_, which must stay at the starting point until
      // endAction. From 100 to 300, a share of 0.25 gives 150.
      camera_->setPosition(focus_ + (action.target - focus_) * share);
      break;
    }
    default:
      break;
  }
}

// May come before the action's time is up, from a key or from a successor of the same type, so it
// sets the final state outright without looking at the clock.
void cBriefing::endAction(BriefAction& action) {
  switch (action.type) {
    case BriefAction::SPEECH: {
      cBriefingText* text = visibleText();
      text->setText(action.text);
      text->reveal(cBriefingText::unitLength(action.text));
      closeLips();
      break;
    }
    case BriefAction::PAN: {
      // The reached target becomes the base of the next pan and the point the pointer swings
      // beside.
      focus_ = action.target;
      camera_->setPosition(focus_);
      pointer_->show();
      // Parks the pointer at negative coordinates until the next update places it, so it does not
      // appear at its previous spot.
      pointer_->setPosition(Engine::cVector2(-100.0f, -100.0f));
      // Starts again from the loaded ends, since faceMiddle changes them in place and a second
      // mirroring would build on the first.
      swingEnd1_ = pointerLeftUp_;
      swingEnd2_ = pointerRightDown_;
      PointerSwing::faceMiddle(focus_, *pointer_, swingEnd1_, swingEnd2_);
      break;
    }
    default:
      break;
  }
  // Emptying the slot comes last and applies to every type, so advance no longer steps this
  // action.
  running_[action.type] = nullptr;
}

// Exactly one reporter is visible: the right one for a point inside reporterLeftBound_, the left
// one otherwise.
void cBriefing::chooseReporter(const Engine::cVector2& point) {
  const bool left = contains(reporterLeftBound_, point);
  reporterLeft_->setVisible(!left);
  reporterRight_->setVisible(left);
}

// Points inside bubleDownBound_ get the upper bubble, others the lower one. The mirroring uses the
// same bounds as chooseReporter, so bubble and reporter agree when both are given the same point.
void cBriefing::chooseBubble(const Engine::cVector2& point) {
  const bool down = contains(bubleDownBound_, point);
  bubleUp_->setVisible(down);
  bubleDown_->setVisible(!down);
  (down ? bubleUp_ : bubleDown_)->setInverceX(contains(reporterLeftBound_, point));
}

// Falls back to the lower text when the upper is not visible, so callers get a text even with both
// bubbles hidden.
cBriefingText* cBriefing::visibleText() const { return textUp_->isVisible() ? textUp_ : textDown_; }

Engine::cPicture* cBriefing::visibleLips() const {
  return reporterLipsLeft_->isVisible() ? reporterLipsLeft_ : reporterLipsRight_;
}

void cBriefing::endBriefingThroughState() { BriefState::instance()->onBriefingEnd(); }

// The toggle starts true, so the press makes it false and acts, and the release makes it true and
// returns. Outside a wait, a stroke completes the running speech without moving the clock, so the
// next action still waits for its start time.
void cBriefing::onAnyKey() {
  inputToggle_ = !inputToggle_;
  // A press and its release are one stroke.
  if (inputToggle_) return;
  pressAnyKey_->hide();
  if (waiting_) {
    pointer_->hide();
    waiting_ = false;
    bubleDown_->hide();
    bubleUp_->hide();
  }
  if (BriefAction* speech = running_[BriefAction::SPEECH]) endAction(*speech);
}

// Ends the briefing at once, whatever is still running or waiting.
void cBriefing::onForward() {
  pressAnyKey_->hide();
  waiting_ = false;
  endBriefingThroughState();
}

// Has no toggle, so the first event heard, be it press or release, ends the briefing; this is why
// update drops the releases of held keys before connecting it.
void cBriefing::onFinishedKey() {
  pressAnyKey_->hide();
  waiting_ = false;
  endBriefingThroughState();
}

// Ends a finished briefing or releases a wait. Unlike onAnyKey it leaves the bubbles up and the
// running speech alone.
void cBriefing::onSkipKey() {
  pressAnyKey_->hide();
  if (isFinished()) {
    waiting_ = false;
    endBriefingThroughState();
  } else if (waiting_) {
    pointer_->hide();
    waiting_ = false;
  }
}
