// A hero's way back into the base at the end of a trip home.
#include "game/behaviour/ParkActionItem.h"

#include "game/model/Game.h"

ParkActionItem::ParkActionItem() : ActionItem(kKind) {}

ParkActionItem::ParkActionItem(const UnitPtr& hero) : ActionItem(kKind), hero_(hero) {}

void ParkActionItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  writeUnit(stream, unitIds, hero_);
}

void ParkActionItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  hero_ = readUnit(stream, units, false);
}

void ParkActionItem::start() {
  if (hero_ && !hero_->getAttaches().empty()) {
    // A copy: disappearing takes the unit off the list being read.
    const UnitPtr carried = hero_->getAttaches().front();
    carried->disappear();
  }
  ActionItem::start();
}

bool ParkActionItem::update() {
  if (isPaused()) return true;
  finish();
  return false;
}

void ParkActionItem::finish() {
  if (hero_) {
    if (Game* game = getGame()) game->parkUnit(hero_);
  }
  ActionItem::finish();
}

void ParkActionItem::restoreTrip(const ItemPtr& trip) {
  // Only the trips home end in parking; without this the dispatcher would send
  // the hero off while the old walk still moves and parks him.
  if (hero_ && !hero_->getGoal()) hero_->setHomewardItem(trip);
}
