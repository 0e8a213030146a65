// The unit view: choosing and showing view states, placement, and the upgrade
// button, upgrade indicator and goal tick.
#include "game/scene/UnitView.h"

#include <algorithm>
#include <string>

#include "engine/core/ErrorReport.h"
#include "engine/core/Random.h"
#include "engine/core/String.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Timer.h"
#include "engine/ui/LightButton.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Pyro.h"
#include "game/behaviour/GameController.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/UnitState.h"
#include "game/model/UnitTypeRecord.h"
#include "game/scene/GameSounds.h"
#include "game/scene/TooltipManager.h"
#include "game/scene/UnitViewDescCache.h"
#include "game/states/PlayState.h"

using Engine::cVector2;

// Turns the condition of one unit into the look, place and widgets of a button. setUnit ties the
// unit's signals to handlers, most of which lead to onStateChanged: it picks a view state from the
// type's description, lets showState copy a prototype or apply a composite, then places the view
// and refreshes its widgets. The look comes before the placement because it leaves the offsets
// that placeAt adds. States that cycle or pick at random set a timer, and update calls
// onStateChanged again when it ends. The unit is held weakly, so code outside the handlers locks
// it first.
const cVector2 cUnitView::NO_WIDGET(-1000.0f, -1000.0f);

namespace {

bool isWalking(eUnitState state) {
  return state == USTATE_MOVE || state == USTATE_CARRY || state == USTATE_MOVE_TO || state == USTATE_MOVE_BACK;
}

} // namespace

cUnitView::cUnitView(Engine::cView* parent) : Engine::cButton(parent) {}

cUnitView::~cUnitView() {
  if (UnitPtr unit = unit_.lock()) {
    // Another view may have become the unit's view since; its pointer must then stay.
    if (unit->getView() == this) unit->setView(nullptr);
  }
  // Composite parts belong to their view states, which outlive the view: give
  // them back instead of letting the view tree delete them. Every other child
  // (widgets, effects, views others placed on the unit) goes with the view.
  const std::vector<Engine::cView*> children(getChildren().begin(), getChildren().end());
  for (Engine::cView* child : children) {
    // The set is only searched by address, so a part that has since moved to another parent is not
    // touched here.
    if (carriedParts_.count(child) == 0) continue;
    child->hide();
    child->setParent(nullptr);
  }
}

void cUnitView::carryPart(Engine::cView* part) {
  part->setParent(this);
  carriedParts_.insert(part);
}

void cUnitView::setUnit(const UnitPtr& unit) {
  // Must come first: getDescription finds the type through unit_, and the onUpgradesChanged call
  // below would otherwise choose a look without a description or from the former unit's type.
  unit_ = unit;
  stateConnection_ = unit->connectStateChanged([this](const UnitPtr& u) { onStateChanged(u); });
  startConnection_ = unit->connectStarted([this](const UnitPtr& u) { onUnitStarted(u); });
  angleConnection_ = unit->connectAngleChanged([this](const UnitPtr& u) { onAngleChanged(u); });
  positionConnection_ = unit->connectMoved([this](const UnitPtr& u) { updatePlacement(u); });
  disappearConnection_ = unit->connectDisappeared([this](const UnitPtr& u) { onUnitRemoved(u); });
  levelConnection_ = unit->connectLevelChanged([this](const UnitPtr& u) { onUpgradesChanged(u); });
  attachedConnection_ = unit->connectAttached([this](const UnitPtr& u) { updateCarriedLook(*u); });
  detachedConnection_ = unit->connectDetached([this](const UnitPtr& u) { updateCarriedLook(*u); });
  onUpgradesChanged(unit);
  updatePlacement(unit);
  unit->setView(this);
}

void cUnitView::setLayer(int layer) {
  layer_ = layer;
  if (const UnitPtr unit = unit_.lock()) updatePlacement(unit);
}

UnitViewDescPtr cUnitView::getDescription() const {
  const UnitPtr unit = unit_.lock();
  return unit ? UnitViewDescCache::instance().get(unit->getTypeId()) : UnitViewDescPtr();
}

bool cUnitView::isMillLike(const cUnit& unit) const { return unit.isKind(L"mill") || unit.isKind(L"plant"); }

// --- choosing the state ------------------------------------------------------

void cUnitView::onAngleChanged(const UnitPtr& unit) { onStateChanged(unit); }

void cUnitView::onStateChanged(const UnitPtr& unit) {
  const UnitViewDescPtr description = getDescription();
  // Time and mirroring are read before showState, because copying a prototype replaces the
  // animation and may flip the view.
  const float animTime = getAnimTime();
  const bool wasMirrored = isInverceX();
  const eUnitState unitState = unit->getState();
  unsigned startFrame = 0;
  if (description) {
    // A negative level would turn into a huge unsigned number, so it counts as level 0.
    const ViewStatePtr state = description->getUpState(static_cast<unsigned>(std::max(0, unit->getLevel())), unitState);
    if (state) {
      const ViewStatePtr shown = showState(state, *unit);
      absoluteEnable();
      show();
      // Empty when the unit's state argument has no matching sub-state: the former look and depth
      // offset then stay, and the start frame remains 0.
      if (shown) {
        stateDeepOffset_ = shown->getDeepOffset();
        startFrame = shown->getStartFrame();
        playStateSound(*shown, *unit);
      }
    }
  }
  // Comes after show() above, so that a hidden unit ends up invisible even when its state has a
  // look.
  setVisible(unitState != USTATE_HIDDEN);
  updatePlacement(unit);
  // Sets the button's visibility before refreshUpgradeButton reads it to decide on the tutorial
  // tip.
  updateUpgradeButton(*unit);
  refreshUpgradeButton();
  updateUpgradeIndicators(*unit);
  updateCarriedLook(*unit);
  if (reverse_) {
    // The animation must not run by itself here, since update moves its time backwards.
    setPlayAnimation(false);
  } else if (isWalking(unitState)) {
    // Walking units keep their step phase across turns and state changes.
    float time = animTime;
    // A flipped picture swaps left and right, so the matching step lies half a cycle on: with a
    // length of 0.8, a time of 0.2 becomes 0.6.
    if (isInverceX() != wasMirrored) time += getAnimLength() * 0.5f;
    setAnimTime(time);
  } else {
    setFrame(startFrame);
  }
}

// Tries the kinds in a fixed order: composite, cycles, random, by id, and last a plain state
// chosen by angle. For cycles and random picks it returns the outer state, so the depth offset and
// start frame come from that one, while the position offset comes from the sub-state shown.
ViewStatePtr cUnitView::showState(const ViewStatePtr& state, cUnit& unit) {
  // Only the kind chosen now may run a timer.
  refreshDelay_ = -1.0f;
  cycleTimer_ = 0.0f;
  if (state->isComplex()) {
    showComplex(*state);
    return state;
  }
  if (state->isPlayCycles()) {
    showNextCycle(unit);
    return state;
  }
  if (state->isRotate()) {
    showRandomSubState(unit);
    return state;
  }
  if (state->isById()) {
    if (state->isPlayBack()) {
      reverse_ = true;
    } else {
      showDefaultState(*state, unit);
      reverse_ = false;
    }
    return state;
  }
  ViewStatePtr chosen = state;
  // -1 means no argument. Any other value is used as a unit type id, and the name of that type is
  // the key of the sub-state.
  if (unit.getStateArgument() != -1) {
    chosen = state->getSubState(getGameConfig().getUnitTypeNames().getName(unit.getStateArgument()));
    if (!chosen) return chosen;
  }
  // Parts of a former composite must go before the new state is applied, since applyAngleComplex
  // may bring in parts of its own. Only when it reports false is a single prototype copied.
  hideStateChildren();
  if (!chosen->applyAngleComplex(static_cast<int>(unit.getAngle()), *this)) showDirectional(*chosen, unit);
  return chosen;
}

void cUnitView::showComplex(ViewState& state) {
  state.applyComplex(*this);
  statePosOffset_ = state.getPosOffset();
}

ViewState::ButtonPtr cUnitView::showDirectional(ViewState& state, const cUnit& unit) {
  const ViewState::ButtonPtr prototype = state.getControlForAngle(unit.getAngle());
  // A state with nothing for this angle leaves the look as it is.
  if (!prototype) return prototype;
  copyLook(*prototype);
  // Stored only, and added at the next placeAt; onStateChanged places the view right after the
  // look is chosen.
  statePosOffset_ = state.getOffsetForAngle(unit.getAngle());
  return prototype;
}

ViewState::ButtonPtr cUnitView::showDefaultState(ViewState& state, cUnit& unit) {
  std::wstring id = unit.getViewStateId();
  if (id.empty()) {
    id = L"default";
    // The default is written back to the unit, so later calls read the same id from there.
    unit.setViewStateId(id);
  }
  const ViewState::ButtonPtr prototype = state.getById(id);
  copyLook(*prototype);
  statePosOffset_ = state.getPosOffset();
  return prototype;
}

// Looks the state up again from the unit's level and state, and leaves the delay at -1, meaning no
// timer, when there is nothing to choose from.
void cUnitView::showRandomSubState(const cUnit& unit) {
  const UnitViewDescPtr description = getDescription();
  refreshDelay_ = -1.0f;
  const ViewStatePtr state =
      description ? description->getUpState(static_cast<unsigned>(std::max(0, unit.getLevel())), unit.getState())
                  : ViewStatePtr();
  if (!state || state->getSubStates().empty()) return;
  const ViewState::SubStates& subStates = state->getSubStates();
  auto chosen = subStates.begin();
  std::advance(chosen, Engine::randomInRange(0, static_cast<int>(subStates.size())));
  const ViewState::ButtonPtr shown = showDirectional(*chosen->second, unit);
  const float length = shown ? shown->getAnimLength() : 0.0f;
  // A whole number of animation runs, so the next pick doesn't cut one short: 2 runs of 0.4 give a
  // delay of 0.8.
  refreshDelay_ = static_cast<float>(Engine::randomInRange(1, 3)) * length;
  // With no prototype or a length of 0, the delay would end at the next update and a new pick
  // would follow each frame.
  if (refreshDelay_ == 0.0f) refreshDelay_ = 1.0f;
}

void cUnitView::showNextCycle(const cUnit& unit) {
  const UnitViewDescPtr description = getDescription();
  const ViewStatePtr state =
      description ? description->getUpState(static_cast<unsigned>(std::max(0, unit.getLevel())), unit.getState())
                  : ViewStatePtr();
  if (!state || state->getSubStates().empty()) return;
  const ViewState::SubStates& subStates = state->getSubStates();
  // The index outlives the state; another state may have fewer sub-states.
  ++cycleIndex_;
  // The index starts at -1, so the first call shows sub-state 0; with three sub-states the order
  // is 0, 1, 2, 0. Coming from index 4 into a state with two, 5 is out of range and the cycle
  // begins at 0. Calls caused by the unit's signals advance it just as the timer does.
  if (cycleIndex_ < 0 || cycleIndex_ >= static_cast<int>(subStates.size())) cycleIndex_ = 0;
  auto chosen = subStates.begin();
  std::advance(chosen, cycleIndex_);
  ViewState& subState = *chosen->second;
  const ViewState::ButtonPtr shown = showDirectional(subState, unit);
  const float length = shown ? shown->getAnimLength() : 0.0f;
  playStateSound(subState, unit);
  // Lasts a whole number of runs within the sub-state's own limits: 3 runs of 0.5 make 1.5. A
  // result of 0 means no timer to update.
  cycleTimer_ = length * static_cast<float>(Engine::randomInRange(subState.cyclesMin, subState.cyclesMax));
}

void cUnitView::playStateSound(const ViewState& state, const cUnit& unit) {
  if (state.soundId.empty() || unit.isKind(L"animal")) return;
  // Nothing plays while the level is still being loaded.
  if (!CPlayState::instance().isLevelRunning()) return;
  if (cGameSounds* sounds = getGameSounds()) sounds->playSingle(state.soundId, 0.2f, 0.0f);
}

// --- per frame ---------------------------------------------------------------

void cUnitView::update() {
  Engine::cButton::update();
  const float dt = Engine::scaledFrameTime();
  if (reverse_) {
    // A reversed state uses neither timer, so the update ends here.
    addAnimTime(-dt);
    return;
  }
  // Holds the unit alive while onStateChanged works on it. Once the unit is gone the timers still
  // count down but choose nothing.
  const UnitPtr unit = unit_.lock();
  // At most one timer is set, because showState clears both before the chosen kind starts its own.
  if (cycleTimer_ > 0.0f) {
    cycleTimer_ -= dt;
    // A timer that lands on 0 exactly is over too, or the cycle would stop.
    if (cycleTimer_ <= 0.0f && unit) onStateChanged(unit);
  } else if (refreshDelay_ != -1.0f) {
    refreshDelay_ -= dt;
    if (refreshDelay_ <= 0.0f && unit) onStateChanged(unit);
  }
}

// --- placement and the unit's other signals -----------------------------------

void cUnitView::updatePlacement(const UnitPtr& unit) {
  if (Game* game = Game::instance()) {
    placeAt(game->getUnitPosition(unit), unit->getHeight());
  } else if (placed_) {
    // Without a level the last point is used again, so that new state offsets take effect. Before
    // the first placeAt there is no such point, and the view stays where it is.
    placeAt(ground_, height_);
  }
}

void cUnitView::placeAt(const cVector2& ground, float height) {
  placed_ = true;
  // Kept without the state offsets, so placing the view again adds the current ones once instead
  // of piling them up.
  ground_ = ground;
  height_ = height;
  // Uses the ground point, not the lifted one, so a raised unit keeps its order among its
  // neighbours. Layer 2, y 340 and offset 5 give 2345; layers stay apart as long as y plus offset
  // remains within 0 to 999.
  setDeep(static_cast<float>(layer_) * 1000.0f + ground.y + stateDeepOffset_);
  // Screen y grows downwards, so height is subtracted: y 340 at height 30 is drawn at 310, before
  // the state's offset.
  setPosition(cVector2(ground.x, ground.y - height) + statePosOffset_);
}

void cUnitView::onUpgradesChanged(const UnitPtr& unit) {
  onStateChanged(unit);
  updateUpgradeButton(*unit);
  refreshUpgradeButton();
  updateUpgradeIndicators(*unit);
}

// Deletion is deferred because this runs inside the unit's signal, called through a connection
// that the view itself owns.
void cUnitView::onUnitRemoved(const UnitPtr&) { Engine::cView::deleteLater(this); }

void cUnitView::onUnitStarted(const UnitPtr&) {
  // Jumps to the last frame; without frames the index would be -1.
  if (getFramesCount() > 0) setFrame(getFramesCount() - 1);
}

// --- the look ------------------------------------------------------------------

void cUnitView::hideStateChildren() {
  const std::vector<Engine::cView*> children(getChildren().begin(), getChildren().end());
  for (Engine::cView* child : children) {
    // The carried look is spared as well, since updateCarriedLook decides whether it shows.
    if (child != upgradeButton_ && child != upgradeIndicator_ && child != carriedLook_) child->hide();
  }
}

void cUnitView::copyLook(const Engine::cButton& prototype) {
  const cVector2 position = getPosition();
  // The prototype's button state is "not pressed" and its look never queued:
  // a press held across a look change would lose its click, and a queued
  // upgrade its dimmed look.
  const int state = getState();
  const bool inactiveLook = hasInactiveLook();
  // The assignment takes the prototype's place without moving the children:
  // move them there first, so putting the view back brings them along.
  setPosition(prototype.getPosition());
  // The view keeps its depth: taking the prototype's and going back would move
  // it and its children in the draw set twice per copy.
  setKeepDepthOnAssign(true);
  try {
    Engine::cButton::operator=(prototype);
  } catch (...) {
    // The flag must not outlive the copy, even a failed one, or later assignments would keep the
    // depth too.
    setKeepDepthOnAssign(false);
    throw;
  }
  setKeepDepthOnAssign(false);
  setTile(prototype.getTile());
  setColor(prototype.getColor());
  // Undoes the earlier move for view and children alike: from (300, 200) to a prototype at (0, 0)
  // the children shift by (-300, -200), and here by the same amount back.
  setPosition(position);
  setState(state);
  setInactiveLook(inactiveLook);
}

void cUnitView::updateCarriedLook(cUnit& unit) {
  // A saved animal is hidden while a hero carries it: the hero shows it over its head.
  const cUnitView* animal = nullptr;
  if (unit.getState() == USTATE_CARRY) {
    for (const UnitPtr& attached : unit.getAttaches()) {
      // The first attached animal that has a view is shown; further ones are ignored.
      if (attached->isKind(L"animal") && attached->getView() != nullptr) {
        animal = attached->getView();
        break;
      }
    }
  }
  if (animal == nullptr) {
    if (carriedLook_ != nullptr) carriedLook_->hide();
    return;
  }
  if (carriedLook_ == nullptr) carriedLook_ = new Engine::cPicture(this);
  // A still picture: frame 0 of the animal's current look, taken anew at each call.
  carriedLook_->setSingleFrame(animal->getFrame(0));
  carriedLook_->setSize(animal->getSize());
  // Raised by half the unit's height, 40 for a height of 80. This needs the view's final position,
  // so onStateChanged places the view first.
  carriedLook_->setPosition(getPosition() - cVector2(0.0f, getSize().y * 0.5f));
  carriedLook_->setDeep(getDeep() + 1.0f);
  carriedLook_->show();
}

// --- upgrade button, indicator and goal tick -----------------------------------

cVector2 cUnitView::widgetOffset(const std::vector<cVector2>& list, const char* listName, int index,
                                 const cVector2& fallback, const UnitViewDesc& description) {
  // An empty list is normal and not reported: the type then uses its single offset at each level.
  if (list.empty()) return fallback;
  // With three entries, indexes 0 to 2 are served; index 3 falls through to the report and the
  // fallback.
  if (index >= 0 && index < static_cast<int>(list.size())) return list[static_cast<size_t>(index)];
  // Placement runs on every change of the unit: report each gap once per view.
  if (reportedGaps_.insert(std::make_pair(std::string(listName), index)).second) {
    Engine::logError("cUnitView: unit type " + Engine::toNarrow(getGameConfig().getUnitTypeNames().getName(
                                                   description.typeId)) +
                     " has no " + listName + " position " + std::to_string(index));
  }
  return fallback;
}

void cUnitView::updateUpgradeButton(const cUnit& unit) {
  const UnitViewDescPtr description = getDescription();
  if (!description || description->upgradeButtonOffset == NO_WIDGET) return;
  const bool millLike = isMillLike(unit);
  const bool base = unit.isKind(L"base");
  // Built once, when first needed, and then only shown or hidden, so its signals are connected a
  // single time.
  if ((millLike || base) && upgradeButton_ == nullptr) {
    const Engine::XmlNodePtr layout = Engine::requireDocument(UPGRADE_BUTTON_FILE, "cUnitView");
    upgradeButton_ = new Engine::cLightButton(this);
    upgradeButton_->loadXML(layout);
    upgradeButton_->setDeep(WIDGET_DEPTH);
    upgradeButton_->enable();
    connectUpgradeButton();
  }
  if (upgradeButton_ == nullptr) return;
  const UnitTypeRecordPtr type = unit.getType();
  // Four upgrade records make level 3 the last one, where the button disappears. Without a type
  // record the result is -1.
  const int lastLevel = type ? static_cast<int>(type->Upgrades.size()) - 1 : -1;
  const int level = unit.getLevel();
  // A mill or plant at level 0 is not built yet and gets no button, while a base has one from
  // level 0. Burning, damaged or upgrading units hide it too.
  const bool visible = ((millLike && level != 0) || base) && level != lastLevel && level != unit.getMaxLevel() &&
                       unit.getState() != USTATE_UPGRADE && !unit.isBurningOrDamaged();
  upgradeButton_->setVisible(visible);
  // A hidden button asks for no position, so a level where it doesn't show reports no gap in the
  // list.
  if (visible) {
    upgradeButton_->setPosition(
        getPosition() + widgetOffset(description->upgradeButtonPositions, "UpgradeButtons", level,
                                     description->upgradeButtonOffset, *description));
  }
}

void cUnitView::connectUpgradeButton() {
  if (Game* game = Game::instance()) {
    stockConnection_ = game->getStock().connectChanged([this](cGameResources*) { refreshUpgradeButton(); });
  }
  // The handlers are told about this view, not the button.
  upgradeButton_->pressSignal.connect(
      [this](Engine::cView*) { TooltipManager::instance()->onUpgradeButtonPressed(this); });
  upgradeButton_->releaseSignal.connect(
      [this](Engine::cView*) { TooltipManager::instance()->onUpgradeButtonReleased(this); });
  upgradeButton_->clickSignal.connect([this](Engine::cView*) {
    // The game is looked up at the click rather than captured, so a level that has ended leaves no
    // stale pointer here.
    if (Game* game = Game::instance()) game->getController().onUpgradeClicked(this);
  });
}

void cUnitView::refreshUpgradeButton() {
  if (upgradeButton_ == nullptr) return;
  const UnitPtr unit = unit_.lock();
  Game* game = Game::instance();
  upgradeButton_->enable();
  // Falls through to the dimmed look when the unit is busy or gone, no level exists, no upgrade is
  // left or the stock is too small.
  if (unit && game && unit->getState() == USTATE_IDLE) {
    const UpgradeRecordPtr upgrade = unit->getCurrentUpgrade();
    if (upgrade && game->getStock().isEnough(upgrade->UpIn)) {
      upgradeButton_->setInactiveLook(false);
      // The tip points at the button and holds back every unit click until
      // the button is clicked: while the button is hidden (a mill not built
      // yet) the player could never end it.
      if (upgradeButton_->getVisibleFlag()) unit->showTutorialTip(4);
      return;
    }
  }
  upgradeButton_->setInactiveLook(true);
}

void cUnitView::updateUpgradeIndicators(const cUnit& unit) {
  const UnitViewDescPtr description = getDescription();
  if (!description) return;
  if (upgradeIndicator_ != nullptr) {
    Engine::cView::deleteLater(upgradeIndicator_);
    // Cleared at once although the deletion comes later, so the early returns below leave the view
    // with no indicator.
    upgradeIndicator_ = nullptr;
  }
  const bool millLike = isMillLike(unit);
  if (!millLike && !unit.isKind(L"base")) return;
  // A mill's level 1 only means it is built, so its indicators start at level 2 with n = 1; a base
  // starts at level 1. The same n selects the layout's child and the position, so entry 0 of both
  // goes unused.
  const int n = millLike ? unit.getLevel() - 1 : unit.getLevel();
  if (n <= 0) return;
  Engine::XmlNodePtr node;
  if (!Engine::requireDocument(UPGRADE_INDICATORS_FILE, "cUnitView")->getChildAt(static_cast<uint32_t>(n), node)) {
    if (reportedGaps_.insert(std::make_pair(std::string(UPGRADE_INDICATORS_FILE), n)).second) {
      Engine::logError(std::string("cUnitView: ") + UPGRADE_INDICATORS_FILE + " has no indicator " + std::to_string(n));
    }
    return;
  }
  upgradeIndicator_ = new Engine::cPicture(this);
  upgradeIndicator_->loadXML(node);
  upgradeIndicator_->setDeep(WIDGET_DEPTH);
  upgradeIndicator_->show();
  upgradeIndicator_->setPosition(
      getPosition() +
      widgetOffset(description->upgradeIndicatorPositions, "UpgradeIndicators", n, description->upgradeIndicatorOffset,
                   *description));
}

void cUnitView::showGoalTick(bool show) {
  // Made even when the call only hides it, so the pointer is set after the first call either way.
  if (goalTick_ == nullptr) {
    const Engine::XmlNodePtr layout = Engine::requireDocument(GOAL_TICK_FILE, "cUnitView");
    goalTick_ = new Engine::cPicture(this);
    goalTick_->loadXML(layout);
    goalTick_->hide();
  }
  if (!show) {
    goalTick_->hide();
    return;
  }
  const UnitViewDescPtr description = getDescription();
  // The position is set anew at each showing; without a description the tick sits on the view's
  // own position.
  goalTick_->setPosition(getPosition() + (description ? description->goalTickOffset : cVector2()));
  goalTick_->show();
}

// --- effect fade ---------------------------------------------------------------

void cUnitView::beginEffectsFade(float duration) {
  effectFadeRates_.clear();
  for (Engine::cControl* control : getPyroEffects()) {
    auto* effect = dynamic_cast<Engine::cPyro*>(control);
    if (effect == nullptr) {
      // The rates match the effects by index, so a control that isn't a cPyro still takes a slot.
      effectFadeRates_.push_back(0.0f);
      continue;
    }
    if (duration <= 0.0f) {
      // Nothing to spread the fade over: gone at once.
      effect->setScale(0.0f);
      effectFadeRates_.push_back(0.0f);
    } else {
      // Scale lost per second: 1.5 over 3 seconds gives 0.5, so a step of 0.1 takes off 0.05.
      effectFadeRates_.push_back(effect->getEffectScale() / duration);
    }
  }
}

void cUnitView::updateEffectsFade(float dt) {
  const std::vector<Engine::cControl*>& effects = getPyroEffects();
  // A look change during the fade can alter the number of effects; the smaller count keeps both
  // lists in range.
  const size_t count = std::min(effects.size(), effectFadeRates_.size());
  for (size_t i = 0; i < count; ++i) {
    auto* effect = dynamic_cast<Engine::cPyro*>(effects[i]);
    // The last step may overshoot: 0.03 left minus 0.05 must end at 0, not below.
    if (effect != nullptr) effect->setScale(std::max(0.0f, effect->getEffectScale() - effectFadeRates_[i] * dt));
  }
}
