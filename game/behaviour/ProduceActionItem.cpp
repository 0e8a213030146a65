// A production run: its clock, its bar and the pile it leaves.
#include "game/behaviour/ProduceActionItem.h"

#include <cmath>
#include <string>

#include "engine/core/ErrorReport.h"
#include "engine/core/String.h"
#include "engine/platform/Timer.h"
#include "game/behaviour/GameController.h"
#include "game/behaviour/UpgradeActionItem.h"
#include "game/behaviour/WorkActionItem.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/SaveStream.h"
#include "game/scene/UnitView.h"

namespace {

float readTime(Engine::cStream& stream, const char* what) {
  return cSaveStream::readFiniteFloat(stream, std::string("production ") + what);
}

} // namespace

ProduceActionItem::ProduceActionItem() : ActionItem(kKind) {}

ProduceActionItem::ProduceActionItem(const UnitPtr& unit) : ActionItem(kKind), unit_(unit) {}

float ProduceActionItem::percentOf(float elapsed, float duration) {
  return duration > 0.0f ? elapsed / duration * 100.0f : 100.0f;
}

void ProduceActionItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  writeUnit(stream, unitIds, unit_);
  cSaveStream::writeFloat(stream, elapsed_);
  cSaveStream::writeFloat(stream, duration_);
}

void ProduceActionItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  unit_ = readUnit(stream, units, false);
  elapsed_ = readTime(stream, "elapsed time");
  duration_ = readTime(stream, "duration");
  // A run whose plant had left the level when saved: the reader counted the
  // unit as lost and drops the run.
  if (unit_->isDisappeared()) return;
  // The bar would throw past the save's own refusal, which moves a damaged
  // save aside: a unit without a look never ran a production.
  cUnitView* view = unit_->getView();
  if (view == nullptr || !view->getDescription()) {
    cSaveStream::refuse(stream, "production of a unit that shows no bar");
  }
  progressOn(unit_);
  setProgress(percentOf(elapsed_, duration_));
}

void ProduceActionItem::start() {
  elapsed_ = 0.0f;
  const UpgradeRecordPtr upgrade = unit_->getCurrentUpgrade();
  duration_ = upgrade ? upgrade->ProduceTime : 0.0f;
  if (getGame()->getController().findRunningItem(unit_, UpgradeActionItem::kKind, getWorkItemTarget)) {
    pause();
  } else {
    unit_->setState(USTATE_PRODUCE);
  }
  progressOn(unit_);
  setProgress(percentOf(elapsed_, duration_));
  ActionItem::start();
}

void ProduceActionItem::resume() {
  unit_->setState(USTATE_PRODUCE);
  ActionItem::resume();
}

bool ProduceActionItem::update() {
  if (isPaused()) return true;
  if (unit_->isDisappeared()) {
    // Nothing is left to produce for, as work on a target that is gone ends.
    finish();
    return false;
  }
  float dt = Engine::scaledFrameTime();
  Game* game = getGame();
  if (game != nullptr && game->getBonusSpeedMills()) dt *= getGameConfig().kMillBonusSpeed;
  elapsed_ += dt;
  if (elapsed_ > duration_) elapsed_ = duration_;
  if (duration_ > 0.0f) setProgress(percentOf(elapsed_, duration_));
  if (elapsed_ == duration_) finish();
  return false;
}

void ProduceActionItem::finish() {
  // Whatever it produced, the run is over and its bar with it. A producer that
  // has left the level (a cataclysm took it) gets no pile: one attached to it
  // would be saved with a unit that is gone.
  progressOff();
  if (!unit_->isDisappeared()) {
    if ((unit_ && unit_->isKind(L"plant"))) unit_->setState(USTATE_IDLE);
    makePile();
  }
  ActionItem::finish();
}

void ProduceActionItem::makePile() {
  Game* game = getGame();
  const UpgradeRecordPtr upgrade = unit_->getCurrentUpgrade();
  if (game == nullptr || !upgrade || upgrade->ResOut.isEmpty()) return;
  const cGameResources& output = upgrade->ResOut;
  GameConfig& config = getGameConfig();
  const std::wstring& name = config.getResourceNames().getName(output.getAmounts().begin()->first);
  const int typeId = config.getUnitTypeId(name);
  // A producer holds one pile at a time; what a run makes meanwhile is lost.
  for (const UnitPtr& attached : unit_->getAttaches()) {
    if ((attached && attached->isKind(L"resource"))) return;
  }
  if (!config.getUnitType(typeId)) {
    // A data error that every later run would repeat: told once a level.
    if (game->getController().isFirstMissingPileType(typeId)) {
      Engine::logError("ProduceActionItem::finish(): no unit type \"" + Engine::toNarrow(name) +
                       "\" for the pile of " + Engine::toNarrow(unit_->getTypeName()));
    }
    return;
  }
  const UnitPtr pile = game->addUnit(typeId, 0, -1, USTATE_IDLE, 0.0f,
                                     game->getUnitPosition(unit_) + unit_->getProductionOffset(),
                                     cUnit::FreeCells(), std::wstring());
  unit_->attachUnit(pile);
  pile->getResources() += output;
}

void ProduceActionItem::resumePausedRun(const UnitPtr& target) {
  const ActionItemPtr run = getGame()->getController().findRunningItem(target, kKind, [](const ActionItemPtr& item) {
    auto* produce = dynamic_cast<ProduceActionItem*>(item.get());
    return produce != nullptr && produce->isPaused() ? produce->getUnit() : UnitPtr();
  });
  if (run) run->resume();
}
