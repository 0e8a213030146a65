// The life cycle every action item shares, its record header, its progress bar
// and the end of a goal.
#include "game/behaviour/ActionItem.h"

#include <string>

#include <boost/make_shared.hpp>

#include "engine/core/Stream.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/View.h"
#include "game/behaviour/GameController.h"
#include "game/model/Game.h"
#include "game/model/SaveStream.h"
#include "game/scene/UnitProgress.h"
#include "game/states/PlayState.h"
#include "game/scene/UnitView.h"
#include "game/scene/UnitViewDesc.h"

namespace {

// Writes the flag as exactly one byte, 1 or 0, so the record layout does not depend on how the
// compiler stores a bool.
void writeByte(Engine::cStream& stream, bool value) {
  const uint8_t byte = value ? 1 : 0;
  stream.write(&byte, 1);
}

} // namespace

ActionItem::ActionItem(int32_t kindId) : kindId_(kindId) {}

ActionItem::~ActionItem() = default;

// The kind id goes first because readActionItem takes it off the stream to choose the class. load
// therefore begins at the two flags, and both must keep this order.
void ActionItem::save(Engine::cStream& stream, const UnitIds&) {
  cSaveStream::writeInt(stream, kindId_);
  writeByte(stream, running_);
  writeByte(stream, paused_);
}

void ActionItem::load(Engine::cStream& stream, const Units&) {
  running_ = cSaveStream::readBool(stream);
  paused_ = cSaveStream::readBool(stream);
}

void ActionItem::progressOn(const UnitPtr& unit) {
  // The unit's view deletes itself once the unit is gone; a bar would hang there.
  // A resumed item may also hold the stand-in of a unit that had left the level,
  // which has no view at all.
  if (unit->isDisappeared()) return;
  // A missing view and a view without a description both leave description empty, so the one check
  // below covers the two cases.
  cUnitView* view = unit->getView();
  const UnitViewDescPtr description = view ? view->getDescription() : UnitViewDescPtr();
  if (!description) throw "ActionItem::progressOn(): unit's view type is not defined";
  Engine::cVector2 position = getGame()->getUnitPosition(unit);
  position += description->progressOffset;
  auto* bar = new cUnitProgress(CPlayState::instance().getLevelView(), false);
  bar->loadXML(Engine::getResourceManager()->getDocument("ui/unitprogress.xml", true));
  bar->setPosition(position);
  bar->show();
  progress_ = bar;
}

void ActionItem::setProgress(float value) {
  if (progress_) progress_->setProgress(value);
}

// Clearing the pointer after queueing the deletion makes a second call do nothing, and later
// setProgress calls are ignored.
void ActionItem::progressOff() {
  if (!progress_) return;
  Engine::cView::deleteLater(progress_);
  progress_ = nullptr;
}

// The flag is set before the signal, so slots already see isRunning() as true. shared_from_this
// needs a shared owner and throws for an item that has none.
void ActionItem::start() {
  running_ = true;
  started_(shared_from_this());
}

void ActionItem::cancel() {
  running_ = false;
  cancelled_(shared_from_this());
}

// A slot may let go of the item: BaseActionsItem pops its finished child from the queue while this
// signal runs. The pointer passed as argument keeps the item alive until the call returns.
void ActionItem::finish() {
  running_ = false;
  finished_(shared_from_this());
}

void ActionItem::updateActiveGoal(const UnitPtr& unit, bool noNextGoal) {
  // This copy keeps the goal alive after the unit lets go of it below.
  const boost::shared_ptr<Goal> goal = unit->getGoal();
  if (!goal) throw "ActionItem::updateActiveGoal(): active goal is 0";
  GameController& controller = getGame()->getController();
  controller.removeGoal(goal);
  // The old goal is cleared before new ones are handed out, so a goal found on the unit afterwards
  // is a new one and onIdle is called only when there is none.
  unit->resetGoal();
  if (noNextGoal) return;
  controller.assignNextGoal();
  if (!unit->getGoal()) onIdle();
}

// Dropping the returned connection does not disconnect the slot; the caller must disconnect it or
// hold it in a scoped_connection.
boost::signals2::connection ActionItem::connectStarted(const ItemSignal::slot_type& slot) {
  return started_.connect(slot);
}

boost::signals2::connection ActionItem::connectFinished(const ItemSignal::slot_type& slot) {
  return finished_.connect(slot);
}

boost::signals2::connection ActionItem::connectCancelled(const ItemSignal::slot_type& slot) {
  return cancelled_.connect(slot);
}

void ActionItem::writeUnit(Engine::cStream& stream, const UnitIds& unitIds, const UnitPtr& unit) {
  cSaveStream::writeInt(stream, unit ? getSavedId(unitIds, unit) : -1);
}

UnitPtr ActionItem::readUnit(Engine::cStream& stream, const Units& units, bool allowNone) {
  const int32_t number = cSaveStream::readInt(stream);
  if (number == -1 && allowNone) return UnitPtr();
  if (number == -1) {
    // Kinds may look at their units while they read: they get one that is gone.
    units.countLost();
    const UnitPtr gone = boost::make_shared<cUnit>(-1);
    gone->disappear();
    return gone;
  }
  // With 3 units read, 0 to 2 pass, while 3 and -2 are refused. The -1 cases have been dealt with
  // above.
  if (number < 0 || static_cast<size_t>(number) >= units.size()) {
    cSaveStream::refuse(stream, "unit number " + std::to_string(number) + " is not one of the " +
                                    std::to_string(units.size()) + " units read");
  }
  return units[number];
}

void callIgnoringItem(const ActionItemPtr&, const std::function<void()>& function) { function(); }
