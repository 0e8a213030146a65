// Units of the level: fields, signals, attachment, disappearing, upgrade records.
#include "game/model/Unit.h"

#include <algorithm>
#include <string>

#include <boost/make_shared.hpp>

#include "engine/core/FromString.h"
#include "engine/core/String.h"
#include "game/behaviour/ActionItem.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/TutorialTip.h"
#include "game/scene/Tutorial.h"
#include "game/scene/UnitView.h"

// Keeps the changing state of a level object and turns calls on it into stored fields followed by
// signals. Attachment is held from both sides: the owner keeps strong pointers to its attached
// units and they point back weakly, so the pair forms no ownership cycle. The upgrade getters pick
// from lists that the loaders build as copies of a template type's records. Tips are owned here
// while the tutorial knows them by raw pointer, so it is told before they are deleted. Methods
// that signal go through self(), so a shared pointer must already hold the unit when they run.
cUnit::cUnit(int typeId) : typeId_(typeId) {}

cUnit::~cUnit() {
  clearTutorialTips();
}

UnitTypeRecordPtr cUnit::getType() const {
  return getGameConfig().getUnitType(typeId_);
}

const std::wstring& cUnit::getKindName() const {
  // Static because the caller receives a reference that must outlive this call.
  static const std::wstring none;
  const UnitTypeRecordPtr type = getType();
  return type ? getGameConfig().getKindNames().getName(type->KindId) : none;
}

const std::vector<UpgradeRecordPtr>* cUnit::levelList() const {
  // The flag decides, not the list's size: a restored empty list still hides the type's upgrades.
  // The pointer returned reaches into a list owned elsewhere, so use it at once and do not store
  // it.
  if (hasOwnUpgrades_) return &ownUpgrades_;
  const UnitTypeRecordPtr type = getType();
  return type ? &type->Upgrades : nullptr;
}

UpgradeRecordPtr cUnit::getLevelUpgrade() const {
  const std::vector<UpgradeRecordPtr>* list = levelList();
  // With three records, levels 0 to 2 give a record, while 3 and -1 give an empty pointer.
  if (list == nullptr || level_ < 0 || static_cast<size_t>(level_) >= list->size()) return {};
  return (*list)[level_];
}

UpgradeRecordPtr cUnit::getCurrentUpgrade() const {
  // The level matters only while the unit is not burning; the fire branches take index 0 at any
  // level.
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

// State and argument are both stored before either signal, and a call without an argument resets
// it to -1. If a slot of stateChanged_ calls setState again, the nested signals run first; the
// outer transition then still passes its own old and new state, which getState may no longer
// match.
void cUnit::setState(eUnitState state, int argument) {
  stateArgument_ = argument;
  const eUnitState old = state_;
  state_ = state;
  const UnitPtr unit = self();
  stateChanged_(unit);
  stateTransition_(unit, old, state);
}

// The state argument stays as it was, unlike in setState.
void cUnit::setLevel(int level, eUnitState state, bool silent) {
  level_ = level;
  state_ = state;
  if (!silent) levelChanged_(self());
}

// Both parts are stored before the one signal, so no slot sees the new cell with the old offset.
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
  // Listed before the owner is set, so slots of the owner-set signal already find the unit among
  // the owner's attachments.
  attaches_.push_back(unit);
  unit->setOwner(owner);
  attached_(owner);
}

void cUnit::detachUnit(const UnitPtr& unit) {
  const UnitPtr owner = self();
  const auto found = std::find(attaches_.begin(), attaches_.end(), unit);
  if (found != attaches_.end()) {
    // Erased before its owner is cleared, so slots of both signals see a list without it.
    attaches_.erase(found);
    unit->clearOwner();
    detached_(owner);
  }
  if (attaches_.empty()) attachmentsEmptied_(owner);
}

void cUnit::detachAll() {
  const UnitPtr owner = self();
  bool removed = false;
  // Takes the front afresh on each pass instead of iterating, because the owner-cleared slots run
  // in between and may change the list.
  while (!attaches_.empty()) {
    // A copy, not a reference: it keeps the unit alive once its list entry is erased.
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
    // A unit whose type has no record is passed over.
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
  // Twice would fire its signal again: a second cataclysm trigger, a second
  // withdrawal of its goals.
  if (isDisappeared()) return;
  // Holds the unit until its last signal has run, since the owner's list may have had the only
  // other strong pointer.
  const UnitPtr unit = self();
  // The mark overwrites the cataclysm number, and it is set before any other unit or slot is
  // reached, so a call that comes back here returns at once.
  disappearOnCataclysm_ = kDisappeared;
  while (!attaches_.empty()) {
    // Off the list before it goes, so its own detach from us finds nothing.
    const UnitPtr attached = attaches_.front();
    attaches_.erase(attaches_.begin());
    // The attached unit still has us as owner and calls our detachUnit. With two attached, the
    // first call finds one left and fires nothing; the second finds the list empty and fires
    // attachments emptied, so that signal comes once and detached not at all.
    attached->disappear();
  }
  if (const UnitPtr owner = owner_.lock()) owner->detachUnit(unit);
  disappeared_(unit);
}

// A goal is not replaced in place: resetGoal has to come between two calls. The throw is a bare
// string literal, which a handler for std::exception does not catch.
void cUnit::setGoal(const boost::shared_ptr<Goal>& goal) {
  if (goal_) throw "cUnit::setGoal(): goal is not 0";
  goal_ = goal;
}

void cUnit::resetGoal() {
  if (!goal_) throw "cUnit::resetGoal(): goal is 0";
  goal_.reset();
}

void cUnit::syncCellFromView() {
  if (homewardItem_) {
    // Dropped before the cancel runs: the item's end must not find itself here.
    const boost::shared_ptr<ActionItem> item = homewardItem_;
    homewardItem_.reset();
    item->cancel();
  }
  Game* game = getGame();
  // Without a level or a view the cell stays as it was, but the homeward item has already been
  // cancelled.
  if (game == nullptr || view_ == nullptr) return;
  const Engine::cVector2 position = view_->getPosition();
  const cPoint cell = game->getPathGrid().getCell(game->screenToCell(position));
  // The offset takes up what the cell leaves over: a view at (104, 47) over a cell whose screen
  // point is (100, 50) gives (4, -3), so cell and offset together still name the drawn position.
  setCell(cell, position - game->cellToScreen(cell));
}

// The flag is kept apart from the code, so a reservation with code 0 still counts. A second call
// replaces the code.
void cUnit::reserve(int code) {
  reserved_ = true;
  reservation_ = code;
}

void cUnit::clearReservation() {
  reserved_ = false;
  reservation_ = 0;
}

namespace {

using DataError = Engine::cString<std::string>;

// Words a count for the error text: 1 gives "1 upgrade level", 0 and 2 give the plural.
std::string upgradeLevels(size_t count) {
  return std::to_string(count) + (count == 1 ? " upgrade level" : " upgrade levels");
}

} // namespace

void cUnit::loadCameOffsetPoints(const Engine::XmlNodePtr& node) {
  cameOffsetPoints_.clear();
  for (const Engine::XmlNodePtr& child : Engine::childrenOf(node)) {
    cRoute route;
    Engine::fromString(route.point, child->getAttribute(L"Pos"));
    const Engine::XmlNodeList wayPoints = Engine::childrenOf(child);
    // Sized first, so each way point is parsed straight into its place.
    route.wayPoints.resize(wayPoints.size());
    for (size_t i = 0; i < wayPoints.size(); ++i) {
      Engine::fromString(route.wayPoints[i].position, wayPoints[i]->getAttribute(L"Pos"));
      Engine::fromString(route.wayPoints[i].angle, wayPoints[i]->getAttribute(L"Angle"));
    }
    cameOffsetPoints_.push_back(route);
  }
}

// Records and children are paired by index. A missing template throws before the list is touched;
// a wrong child count throws after it was rebuilt, which leaves it holding plain copies of the
// template records.
void cUnit::loadUpgradeList(const Engine::XmlNodePtr& node, const UnitTypeRecordPtr& templateType,
                            const wchar_t* templateName, std::vector<UpgradeRecordPtr>& list,
                            const wchar_t* element) {
  if (!templateType) {
    throw DataError("Level building \"" + Engine::toNarrow(typeName_) + "\": the unit type \"" +
                    Engine::toNarrow(templateName) + "\" is missing from Units/Units.xml.");
  }
  const size_t count = templateType->Upgrades.size();
  list.clear();
  for (size_t i = 0; i < count; ++i) {
    // Each record is a new object, so the changes below do not reach the template, which other
    // units use too.
    list.push_back(boost::make_shared<UpgradeRecord>());
    templateType->Upgrades[i]->copyTo(*list.back());
  }
  const Engine::XmlNodeList children = Engine::childrenOf(node);
  if (children.size() != count) {
    throw DataError("Level building \"" + Engine::toNarrow(typeName_) + "\": " + Engine::toNarrow(element) + " gives " +
                    upgradeLevels(children.size()) + " where the unit type \"" + Engine::toNarrow(templateName) +
                    "\" has " + upgradeLevels(count) + ".");
  }
  for (size_t i = 0; i < count; ++i) {
    UpgradeRecord& record = *list[i];
    // Without this, a resource the template lists but the child leaves out would stay in the
    // unit's record.
    for (cGameResources* set : {&record.UpIn, &record.ResIn, &record.ResOut, &record.AutoResOut, &record.RepairRes}) {
      set->clear();
    }
    record.loadTimesAndResources(children[i]);
  }
}

void cUnit::loadSpecificUpgrades(const Engine::XmlNodePtr& node) {
  loadUpgradeList(node, getType(), typeName_.c_str(), ownUpgrades_, L"Upgrades");
  // Reached only when the list loaded without an error. A type with no upgrades leaves the flag
  // alone.
  if (!ownUpgrades_.empty()) hasOwnUpgrades_ = true;
}

void cUnit::loadFireUpgrades(const Engine::XmlNodePtr& node) {
  // setBurning has to come before this loader, or the element is skipped without an error.
  if (!burning_) return;
  loadUpgradeList(node, getGameConfig().getFakeFireBarrier(), L"FakeFireBarrier", fireUpgrades_, L"FireUpgrades");
}

void cUnit::loadRepairUpgrades(const Engine::XmlNodePtr& node) {
  // The damaged flag likewise has to be set first. getCurrentUpgrade does not consult this list;
  // it is reached through getRepairUpgrades.
  if (!damaged_) return;
  loadUpgradeList(node, getGameConfig().getFakeDamagedUnit(), L"FakeDamagedUnit", repairUpgrades_, L"RepairUpgrades");
}

void cUnit::loadTutorialTips(const Engine::XmlNodePtr& node) {
  clearTutorialTips();
  const UnitPtr unit = self();
  for (const Engine::XmlNodePtr& child : Engine::childrenOf(node)) {
    auto tip = std::make_unique<TutorialTip>(unit);
    tip->loadXML(child);
    // The tutorial could not show it and would stop the game mid-play.
    if (!TutorialTip::isKnownTipType(tip->tipType)) {
      throw DataError("Level building \"" + Engine::toNarrow(typeName_) + "\": tutorial tip type " +
                      std::to_string(tip->tipType) + " is unknown (0, 1 or 2 expected).");
    }
    if (!TutorialTip::isKnownEventType(tip->eventType)) {
      throw DataError("Level building \"" + Engine::toNarrow(typeName_) + "\": tutorial tip event type " +
                      std::to_string(tip->eventType) + " is unknown (0 to 5 expected).");
    }
    // Taken before the move empties tip. The address stays good when the vector grows, because
    // only the unique pointers move. A tip refused above was never listed or handed over, while
    // those before it stay.
    TutorialTip* raw = tip.get();
    tutorialTips_.push_back(std::move(tip));
    cTutorial::instance().addTip(raw);
  }
}

bool cUnit::showTutorialTip(int eventType) {
  TutorialTip* accepted = nullptr;
  for (const auto& tip : tutorialTips_) {
    if (tip->eventType == eventType && cTutorial::instance().showTip(tip.get())) {
      // Only noted here, since erasing inside the loop would invalidate its iterators. A tip the
      // tutorial turns down stays in the list and the next match is offered.
      accepted = tip.get();
      break;
    }
  }
  if (accepted == nullptr) return false;
  removeTutorialTip(accepted);
  return true;
}

void cUnit::removeTutorialTip(TutorialTip* tip) {
  cTutorial::instance().forgetTip(tip);
  // Matches by address, so a pointer that is not in the list erases nothing.
  tutorialTips_.erase(std::remove_if(tutorialTips_.begin(), tutorialTips_.end(),
                                     [tip](const std::unique_ptr<TutorialTip>& held) { return held.get() == tip; }),
                      tutorialTips_.end());
}

void cUnit::clearTutorialTips() {
  // A level outliving the tutorial at the program's exit has nobody to tell.
  if (cTutorial* tutorial = cTutorial::existing()) {
    for (const auto& tip : tutorialTips_) tutorial->removeTip(tip.get());
  }
  tutorialTips_.clear();
}

// Here and in the connect methods below, the caller must store the result: it is a scoped
// connection, and its destruction disconnects the slot.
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
// When the slot runs, isDisappeared is already true and the attachment list has been emptied.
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
// getOwner is already empty inside the slot, so a slot that needs the former owner must have kept
// it.
cUnit::Connection cUnit::connectOwnerCleared(const UnitSignal::slot_type& slot) {
  return ownerCleared_.connect(slot);
}
