// The common part of the work items: placing, timing, the bar and the clean up.
#include "game/behaviour/WorkActionItem.h"

#include <cmath>
#include <string>

#include "engine/platform/Timer.h"
#include "engine/ui/ButtonPrototype.h"
#include "game/behaviour/Goal.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/LevelLimits.h"
#include "game/model/SaveStream.h"
#include "game/scene/GoalArrow.h"
#include "game/scene/UnitView.h"
#include "game/scene/UnitViewDesc.h"

namespace {

float readFinite(Engine::cStream& stream, const char* what) {
  return cSaveStream::readFiniteFloat(stream, std::string("work item's ") + what);
}

float upgradeTime(const UnitPtr& unit) {
  const UpgradeRecordPtr upgrade = unit->getCurrentUpgrade();
  return upgrade ? upgrade->UpgradeTime : 0.0f;
}

// A point of the field split into the path grid's cell and the offset from
// that cell's centre.
std::pair<cPoint, Engine::cVector2> placeAt(Game& game, const Engine::cVector2& point) {
  const cPoint cell = game.getPathGrid().getCell(game.snapToCell(point).first);
  return {cell, point - game.cellToScreen(cell)};
}

void stopDeepProcessing(const UnitPtr& unit) {
  if (cUnitView* view = unit->getView()) view->setDeepProcessing(false);
}

} // namespace

WorkActionItem::WorkActionItem(int32_t kindId) : ActionItem(kindId) {}

WorkActionItem::WorkActionItem(int32_t kindId, const UnitPtr& worker, const UnitPtr& target,
                               const UnitPtr& attachment)
    : ActionItem(kindId), worker_(worker), target_(target), attachment_(attachment) {}

void WorkActionItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  writeUnit(stream, unitIds, worker_);
  writeUnit(stream, unitIds, target_);
  writeUnit(stream, unitIds, attachment_);
  writeUnit(stream, unitIds, siteUnit_);
  cSaveStream::writeFloat(stream, elapsed_);
  cSaveStream::writeFloat(stream, workTime_);
  cSaveStream::writeFloat(stream, preparationTime_);
  cSaveStream::writeBool(stream, workStarted_);
  cSaveStream::writeInt(stream, savedCell_.x);
  cSaveStream::writeInt(stream, savedCell_.y);
  cSaveStream::writeFloat(stream, savedOffset_.x);
  cSaveStream::writeFloat(stream, savedOffset_.y);
}

void WorkActionItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  worker_ = readUnit(stream, units, true);
  target_ = readUnit(stream, units, false);
  attachment_ = readUnit(stream, units, true);
  siteUnit_ = readUnit(stream, units, true);
  elapsed_ = readFinite(stream, "elapsed time");
  workTime_ = readFinite(stream, "work time");
  preparationTime_ = readFinite(stream, "preparation time");
  workStarted_ = cSaveStream::readBool(stream);
  // Only a running item has its bar up: one still queued (a hero walking to
  // the puppy) shows its bar when it starts, and a kind whose end never comes
  // by a bar would leave it standing.
  if (isRunning() && (!attachment_ || workStarted_)) {
    // Play never starts work under a bar on a unit that has no look to carry one.
    const cUnitView* view = target_->getView();
    if (!target_->isDisappeared() && (view == nullptr || !view->getDescription())) {
      cSaveStream::refuse(stream, "work item's target has no view to show its progress over");
    }
    progressOn(target_);
  }
  // Where the worker is put back at the work's end: as the unit record bounds it.
  savedCell_ = cLevelLimits::readCell(stream, "work item's saved cell");
  savedOffset_.x = cLevelLimits::readLength(stream, "work item's saved offset");
  savedOffset_.y = cLevelLimits::readLength(stream, "work item's saved offset");
}

bool WorkActionItem::hasWayPoints() const {
  // A level file may give any number; fewer than the three places read are
  // taken as none, so nobody is placed and nothing is restored.
  return target_ && target_->getCurrentRoute().wayPoints.size() >= 3;
}

void WorkActionItem::start() {
  preparationTime_ = 0.0f;
  workTime_ = upgradeTime(target_);
  if (worker_ && worker_->getGoal()) worker_->getGoal()->setState(Goal::Working);
  if (attachment_) {
    attachment_->setState(USTATE_PREPARE, -1);
    preparationTime_ = upgradeTime(attachment_);
  }
  Game* game = getGame();
  if (game && hasWayPoints()) {
    const auto& wayPoints = target_->getCurrentRoute().wayPoints;
    const Engine::cVector2 position = game->getUnitPosition(target_);
    if (worker_) {
      const auto place = placeAt(*game, position + wayPoints[0].position);
      savedCell_ = worker_->getCell();
      savedOffset_ = worker_->getCellOffset();
      worker_->setCell(place.first, place.second);
      worker_->setAngle(wayPoints[0].angle);
    }
    if (attachment_) {
      const auto place = placeAt(*game, position + wayPoints[2].position);
      attachment_->setCell(place.first, place.second);
      attachment_->setAngle(wayPoints[2].angle);
      onAttachmentPlaced();
      const UnitTypeRecordPtr type = attachment_->getType();
      if (type && type->Attach != -1) {
        siteUnit_ = game->addUnit(type->Attach, 0, -1, USTATE_IDLE, wayPoints[1].angle,
                                  position + wayPoints[1].position, cUnit::FreeCells(), std::wstring());
      }
    }
  }
  ActionItem::start();
}

void WorkActionItem::stop() {
  if (isRunning()) endWork();
}

float WorkActionItem::progressValue() const {
  if (workTime_ <= 0.0f) return 100.0f;
  const float done = preparationTime_ > 0.0f ? elapsed_ - preparationTime_ : elapsed_;
  return done / workTime_ * 100.0f;
}

bool WorkActionItem::update() {
  if (isPaused()) return true;
  if (targetGone()) {
    // Whatever took the target away, there is nothing left to work on: the
    // kind's end skips every effect on it and ends the goal.
    progressOff();
    finish();
    return false;
  }
  float dt = Engine::scaledFrameTime();
  Game* game = getGame();
  if (game && game->getBonusSpeedUpgrades()) dt *= getGameConfig().kUpgradeBonusSpeed;
  elapsed_ += dt;
  if (preparationTime_ <= 0.0f || workStarted_) setProgress(progressValue());
  if (elapsed_ > preparationTime_ + workTime_) finish();
  return false;
}

void WorkActionItem::prepare(eUnitState attachmentState, int targetState) {
  if (workStarted_ || elapsed_ < preparationTime_) return;
  progressOn(target_);
  if (attachment_) {
    attachment_->setState(attachmentState, -1);
    stopDeepProcessing(attachment_);
  }
  if (targetState >= 0) target_->setState(static_cast<eUnitState>(targetState), -1);
  if (siteUnit_) {
    siteUnit_->setState(attachmentState, -1);
    stopDeepProcessing(siteUnit_);
  }
  workStarted_ = true;
  onAttachmentPlaced();
}

void WorkActionItem::showBarWithoutAttachment(eUnitState targetState) {
  progressOn(target_);
  setProgress(workTime_ > 0.0f ? elapsed_ / workTime_ * 100.0f : 100.0f);
  target_->setState(targetState, -1);
}

void WorkActionItem::beginFade() {
  if (workTime_ <= 0.0f) return;
  if (cUnitView* view = target_->getView()) view->beginEffectsFade(workTime_);
}

void WorkActionItem::updateFade() {
  if (!workStarted_ || workTime_ <= 0.0f || targetGone()) return;
  if (cUnitView* view = target_->getView()) view->updateEffectsFade(Engine::scaledFrameTime());
}

void WorkActionItem::finishWork() {
  endWork();
  if (worker_) {
    Game* game = getGame();
    const bool finished = game && game->updateAims();
    updateActiveGoal(worker_, finished);
  }
  cGoalArrow::removeFirstDone();
}

void WorkActionItem::endWork() {
  setRunning(false);
  if (worker_ && hasWayPoints()) worker_->setCell(savedCell_, savedOffset_);
  if (worker_) worker_->setState(USTATE_IDLE, -1);
  if (attachment_) attachment_->setState(USTATE_IDLE, -1);
  progressOff();
  if (siteUnit_) {
    const UnitPtr site = siteUnit_;
    siteUnit_.reset();
    site->disappear();
  }
}

void WorkActionItem::discard() {
  if (!siteUnit_) return;
  const UnitPtr site = siteUnit_;
  siteUnit_.reset();
  site->disappear();
}

UnitPtr getWorkItemTarget(const ActionItemPtr& item) {
  const auto* work = dynamic_cast<const WorkActionItem*>(item.get());
  return work ? work->getTarget() : UnitPtr();
}
