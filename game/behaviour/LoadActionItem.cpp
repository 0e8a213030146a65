// Loading the goods a worker carries to a plant.
#include "game/behaviour/LoadActionItem.h"

// Hands goods to a worker in one step: the first update that is not paused calls finish, which
// changes the worker before the base class ends the item.
LoadActionItem::LoadActionItem() : ActionItem(kKind) {}

LoadActionItem::LoadActionItem(const UnitPtr& worker, const cGameResources& resources)
    : ActionItem(kKind), worker_(worker) {
  resources_ += resources;
}

void LoadActionItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  writeUnit(stream, unitIds, worker_);
  resources_.save(stream);
}

void LoadActionItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  worker_ = readUnit(stream, units, false);
  // Emptied first, so goods the item held before cannot mix with those of the record.
  resources_.clear();
  resources_.load(stream);
}

bool LoadActionItem::update() {
  if (isPaused()) return true;
  finish();
  return false;
}

void LoadActionItem::finish() {
  // Needs a worker to be set.
  worker_->getResources() += resources_;
  worker_->setState(USTATE_CARRY);
  ActionItem::finish();
}
