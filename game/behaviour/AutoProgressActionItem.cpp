// The production timer: its cycles, its bar and its payout.
#include "game/behaviour/AutoProgressActionItem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/platform/ResourceManager.h"
#include "engine/platform/Timer.h"
#include "game/behaviour/GameController.h"
#include "game/behaviour/ProduceActionItem.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/SaveStream.h"
#include "game/scene/UnitProgress.h"
#include "game/scene/UnitView.h"
#include "game/states/PlayState.h"

namespace {

// Values that are not finite would upset the comparison in update: a NaN ends a cycle every frame,
// and an infinite period never ends one. Negative times are let through.
float readTime(Engine::cStream& stream, const char* what) {
  return cSaveStream::readFiniteFloat(stream, std::string("auto-production ") + what);
}

} // namespace

AutoProgressActionItem::AutoProgressActionItem() : ActionItem(kKind) {}

AutoProgressActionItem::AutoProgressActionItem(const UnitPtr& unit) : ActionItem(kKind), unit_(unit) {}

// Needs a unit, so callers test unit_ first. Without an upgrade the period is 0, which makes
// update end a cycle every frame, and produce then pays nothing.
float AutoProgressActionItem::unitPeriod() const {
  const UpgradeRecordPtr upgrade = unit_->getCurrentUpgrade();
  return upgrade ? upgrade->AutoProduceTime : 0.0f;
}

void AutoProgressActionItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  // The record knows no "none" but 0.
  cSaveStream::writeInt(stream, unit_ ? getSavedId(unitIds, unit_) : 0);
  cSaveStream::writeFloat(stream, elapsed_);
  cSaveStream::writeFloat(stream, period_);
}

void AutoProgressActionItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  const int32_t number = cSaveStream::readInt(stream);
  // The limit is at least 1, so 0 for no unit passes even when no units were read. With no units 1
  // is refused; with 3 units, 0 to 2 pass.
  if (number < 0 || static_cast<size_t>(number) >= std::max<size_t>(units.size(), 1)) {
    cSaveStream::refuse(stream, "unit number " + std::to_string(number) + " is not one of the " +
                                    std::to_string(units.size()) + " units read");
  }
  unit_ = number == 0 ? UnitPtr() : units[number];
  elapsed_ = readTime(stream, "elapsed time");
  period_ = readTime(stream, "period");
  // The bar has to exist before setProgress, which does nothing without one.
  progressOn(unit_);
  setProgress(ProduceActionItem::percentOf(elapsed_, period_));
}

// Replaces the base version, which dereferences its unit; load and startCycle may pass an empty
// one here. Handing the bar to setProgressBar lets the inherited setProgress and progressOff work
// on it.
void AutoProgressActionItem::progressOn(const UnitPtr&) {
  Engine::cView* levelView = CPlayState::instance().getLevelView();
  Engine::cResourceManager* resources = Engine::getResourceManager();
  // A record read outside a level (checked on its own) has nowhere to show.
  if (levelView == nullptr || resources == nullptr) return;
  auto* bar = new cUnitProgress(levelView, false);
  bar->loadXML(resources->getDocument("UI/autoProgress.xml", true));
  setProgressBar(bar);
  bar->show();
}

// The period argument counts only without a unit. The start signal comes last, so slots see the
// new cycle's times.
void AutoProgressActionItem::startCycle(float period) {
  elapsed_ = 0.0f;
  if (unit_) {
    period_ = unitPeriod();
  } else {
    period_ = period;
    progressOn(unit_);
  }
  ActionItem::start();
}

bool AutoProgressActionItem::update() {
  if (isPaused()) return true;
  float dt = Engine::scaledFrameTime();
  Game* game = getGame();
  // The bonus scales the time step rather than the period, so switching it on or off in mid-cycle
  // affects only the time still to run.
  if (game != nullptr && game->getBonusSpeedMills()) dt *= getGameConfig().kMillBonusSpeed;
  elapsed_ += dt;
  setProgress(ProduceActionItem::percentOf(elapsed_, period_));
  // Reaching the period exactly also ends the cycle. With a period of 10, an elapsed 9.99 plus a
  // step of 0.02 gives 10.01: one payout, and the next cycle starts from 0, not 0.01.
  if (!(period_ > elapsed_)) {
    produce();
    elapsed_ = 0.0f;
    // Read again for each cycle, so an upgrade gained in mid-cycle changes the length only from
    // the next one, though produce already pays by the new upgrade.
    if (unit_) period_ = unitPeriod();
  }
  return false;
}

void AutoProgressActionItem::produce() {
  Game* game = getGame();
  if (game == nullptr) return;
  if (!unit_) {
    game->getController().autoProduce();
    return;
  }
  const UpgradeRecordPtr upgrade = unit_->getCurrentUpgrade();
  if (!upgrade || upgrade->AutoResOut.isEmpty()) return;
  game->addResources(upgrade->AutoResOut);
  const cUnitView* view = unit_->getView();
  // The texts start at the view's position when there is a view, otherwise at the position the
  // game gives for the unit.
  game->showFlyingResources(view != nullptr ? view->getPosition() : game->getUnitPosition(unit_), upgrade->AutoResOut);
}
