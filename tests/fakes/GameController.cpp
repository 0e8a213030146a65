// The goal controller's test seams: probe items the tests run among the
// controller's items.
#include <boost/make_shared.hpp>

#include "engine/core/String.h"
#include "fakes/FakeGameController.h"
#include "game/behaviour/ActionItemFactory.h"
#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/GameController.h"
#include "game/behaviour/Goal.h"
#include "game/behaviour/WaitActionItem.h"
#include "game/model/SaveStream.h"

namespace fake_controller {

void ProbeItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  writeUnit(stream, unitIds, unit_);
  if (getKindId() != WaitActionItem::kKind) return;
  // Kind 13 reads back as the real wait step: one that never ends and holds the
  // unit in the state it has.
  cSaveStream::writeFloat(stream, 0.0f);
  cSaveStream::writeFloat(stream, 1.0e30f);
  cSaveStream::writeInt(stream, unit_ ? unit_->getState() : USTATE_IDLE);
}

void ProbeItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  unit_ = readUnit(stream, units, true);
}

bool ProbeItem::update() {
  if (!isPaused()) ++updates;
  return isPaused();
}

boost::shared_ptr<ProbeItem> runProbe(GameController& controller, int32_t kindId, UnitPtr unit) {
  auto probe = boost::make_shared<ProbeItem>(kindId, std::move(unit));
  probe->connectStarted([&controller](ActionItemPtr item) { controller.registerGoal(item); });
  probe->start();
  return probe;
}

ActionItemPtr makeWalk(const UnitPtr& hero) {
  auto composite = boost::make_shared<BaseActionsItem>();
  composite->addItem(boost::make_shared<ProbeItem>(13, hero));
  return composite;
}

} // namespace fake_controller
