// Units of the level: fields, signals, attachment, disappearing, upgrade records.
#include "game/model/Unit.h"

#include <algorithm>

#include "game/model/GameConfig.h"
#include "game/model/TutorialTip.h"
#include "game/scene/Tutorial.h"
#include "game/scene/UnitView.h"

cUnit::cUnit(int typeId) : typeId_(typeId) {}

cUnit::~cUnit() {
  clearTutorialTips();
}

UnitTypeRecordPtr cUnit::getType() const {
  return getGameConfig().getUnitType(typeId_);
}

const std::vector<UpgradeRecordPtr>* cUnit::levelList() const {
  if (hasOwnUpgrades_) return &ownUpgrades_;
  const UnitTypeRecordPtr type = getType();
  return type ? &type->Upgrades : nullptr;
}

UpgradeRecordPtr cUnit::getLevelUpgrade() const {
  const std::vector<UpgradeRecordPtr>* list = levelList();
  if (list == nullptr || level_ < 0 || static_cast<size_t>(level_) >= list->size()) return {};
  return (*list)[level_];
}

UpgradeRecordPtr cUnit::getCurrentUpgrade() const {
  if (!burning_) return getLevelUpgrade();
  if (!fireUpgrades_.empty()) return fireUpgrades_.front();
  const UnitTypeRecordPtr fake = getGameConfig().getFakeFireBarrier();
  if (!fake || fake->Upgrades.empty()) return {};
  return fake->Upgrades.front();
}

void cUnit::setAngle(float angle) {
  angle_ = angle;
  angleChanged_(self());
}

void cUnit::setState(eUnitState state, int argument) {
  stateArgument_ = argument;
  const eUnitState old = state_;
  state_ = state;
  const UnitPtr unit = self();
  stateChanged_(unit);
  stateTransition_(unit, old, state);
}

void cUnit::setLevel(int level, eUnitState state, bool silent) {
  level_ = level;
  state_ = state;
  if (!silent) levelChanged_(self());
}

void cUnit::setCell(const cPoint& cell, const Engine::cVector2& offset) {
  cell_ = cell;
  cellOffset_ = offset;
  moved_(self());
}

void cUnit::setCellOffset(const Engine::cVector2& offset) {
  cellOffset_ = offset;
  moved_(self());
}

void cUnit::setHeight(float height) {
  height_ = height;
  moved_(self());
}

void cUnit::notifyStart() {
  started_(self());
}

void cUnit::attachUnit(const UnitPtr& unit) {
  const UnitPtr owner = self();
  attaches_.push_back(unit);
  unit->setOwner(owner);
  attached_(owner);
}

void cUnit::detachUnit(const UnitPtr& unit) {
  const UnitPtr owner = self();
  const auto found = std::find(attaches_.begin(), attaches_.end(), unit);
  if (found != attaches_.end()) {
    attaches_.erase(found);
    unit->clearOwner();
    detached_(owner);
  }
  if (attaches_.empty()) attachmentsEmptied_(owner);
}

void cUnit::detachAll() {
  const UnitPtr owner = self();
  bool removed = false;
  while (!attaches_.empty()) {
    const UnitPtr unit = attaches_.front();
    attaches_.erase(attaches_.begin());
    unit->clearOwner();
    removed = true;
  }
  if (removed) attachmentsEmptied_(owner);
}

void cUnit::setOwner(const UnitPtr& owner) {
  owner_ = owner;
  ownerSet_(self());
}

void cUnit::clearOwner() {
  owner_.reset();
  ownerCleared_(self());
}

UnitPtr cUnit::getAttach() const {
  const int attachKind = getGameConfig().getKindNames().getId(L"attach");
  for (const UnitPtr& unit : attaches_) {
    const UnitTypeRecordPtr type = unit->getType();
    if (type && type->KindId == attachKind) return unit;
  }
  return {};
}

void cUnit::setAttachedViewVisible(bool visible) {
  if (attaches_.empty()) return;
  if (cUnitView* view = attaches_.front()->getView()) view->setVisible(visible);
}

void cUnit::disappear() {
  const UnitPtr unit = self();
  disappearOnCataclysm_ = kDisappeared;
  while (!attaches_.empty()) {
    // Off the list before it goes, so its own detach from us finds nothing.
    const UnitPtr attached = attaches_.front();
    attaches_.erase(attaches_.begin());
    attached->disappear();
  }
  if (const UnitPtr owner = owner_.lock()) owner->detachUnit(unit);
  disappeared_(unit);
}

void cUnit::setGoal(const boost::shared_ptr<Goal>& goal) {
  if (goal_) throw "cUnit::setGoal(): goal is not 0";
  goal_ = goal;
}

void cUnit::resetGoal() {
  if (!goal_) throw "cUnit::resetGoal(): goal is 0";
  goal_.reset();
}

void cUnit::reserve(int code) {
  reserved_ = true;
  reservation_ = code;
}

void cUnit::clearReservation() {
  reserved_ = false;
  reservation_ = 0;
}

bool cUnit::showTutorialTip(int eventType) {
  TutorialTip* accepted = nullptr;
  for (const auto& tip : tutorialTips_) {
    if (tip->eventType == eventType && cTutorial::instance().showTip(tip.get())) {
      accepted = tip.get();
      break;
    }
  }
  if (accepted == nullptr) return false;
  removeTutorialTip(accepted);
  return true;
}

void cUnit::removeTutorialTip(TutorialTip* tip) {
  tutorialTips_.erase(std::remove_if(tutorialTips_.begin(), tutorialTips_.end(),
                                     [tip](const std::unique_ptr<TutorialTip>& held) { return held.get() == tip; }),
                      tutorialTips_.end());
}

void cUnit::clearTutorialTips() {
  for (const auto& tip : tutorialTips_) cTutorial::instance().removeTip(tip.get());
  tutorialTips_.clear();
}

cUnit::Connection cUnit::connectAngleChanged(const UnitSignal::slot_type& slot) {
  return angleChanged_.connect(slot);
}
cUnit::Connection cUnit::connectStateChanged(const UnitSignal::slot_type& slot) {
  return stateChanged_.connect(slot);
}
cUnit::Connection cUnit::connectStateTransition(const TransitionSignal::slot_type& slot) {
  return stateTransition_.connect(slot);
}
cUnit::Connection cUnit::connectStarted(const UnitSignal::slot_type& slot) {
  return started_.connect(slot);
}
cUnit::Connection cUnit::connectMoved(const UnitSignal::slot_type& slot) {
  return moved_.connect(slot);
}
cUnit::Connection cUnit::connectDisappeared(const UnitSignal::slot_type& slot) {
  return disappeared_.connect(slot);
}
cUnit::Connection cUnit::connectLevelChanged(const UnitSignal::slot_type& slot) {
  return levelChanged_.connect(slot);
}
cUnit::Connection cUnit::connectAttached(const UnitSignal::slot_type& slot) {
  return attached_.connect(slot);
}
cUnit::Connection cUnit::connectDetached(const UnitSignal::slot_type& slot) {
  return detached_.connect(slot);
}
cUnit::Connection cUnit::connectAttachmentsEmptied(const UnitSignal::slot_type& slot) {
  return attachmentsEmptied_.connect(slot);
}
cUnit::Connection cUnit::connectOwnerSet(const UnitSignal::slot_type& slot) {
  return ownerSet_.connect(slot);
}
cUnit::Connection cUnit::connectOwnerCleared(const UnitSignal::slot_type& slot) {
  return ownerCleared_.connect(slot);
}
