// The walk along a path: segment set-up, the per-frame position, the tools in
// tow, and the record. A walk read back resumes from the point its unit was
// saved at, so the frames after a resume draw what an unbroken walk would.
#include "game/behaviour/MoveActionItem.h"

#include <cmath>
#include <string>

#include <boost/make_shared.hpp>

#include "engine/platform/Timer.h"
#include "game/behaviour/Goal.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/LevelLimits.h"
#include "game/model/SaveStream.h"
#include "game/scene/UnitView.h"

namespace {

void writeCell(Engine::cStream& stream, const cPoint& cell) {
  cSaveStream::writeInt(stream, cell.x);
  cSaveStream::writeInt(stream, cell.y);
}

// A coordinate or curve coefficient (points) the level can hold.
float readLength(Engine::cStream& stream, const char* field) {
  return cLevelLimits::readLength(stream, std::string("move item's ") + field);
}

Engine::cVector2 readVector(Engine::cStream& stream, const char* field) {
  const float x = readLength(stream, field);
  return Engine::cVector2(x, readLength(stream, field));
}

} // namespace

MoveActionItem::MoveActionItem() : ActionItem(kKind) {}

MoveActionItem::MoveActionItem(const UnitPtr& unit, const PathPtr& path, int32_t movingState,
                               const Engine::cVector2& endOffset)
    : ActionItem(kKind), unit_(unit), path_(path), movingState_(movingState), endOffset_(endOffset) {}

// --- the walk -----------------------------------------------------------------

void MoveActionItem::start() {
  const int n = cellCount();
  if (n < 2) {
    ActionItem::start();
    finish();
    return;
  }
  Game& game = *getGame();
  setupSegment(0);
  unit_->setState(static_cast<eUnitState>(movingState_), -1);
  ActionItem::start();
  startCentre_ = game.cellToScreen(path_->front());
  if (!unit_->isKind(L"hero")) return;
  const std::vector<UnitPtr> attaches = unit_->getAttaches();
  for (const UnitPtr& attached : attaches) {
    if (!attached->isKind(L"attach")) continue;
    attached->setCell(path_->front(), unit_->getCellOffset());
    attached->setState(static_cast<eUnitState>(attachState_), -1);
    break;
  }
}

void MoveActionItem::setupSegment(int index) {
  Game& game = *getGame();
  const std::vector<cPoint>& path = *path_;
  const int n = static_cast<int>(path.size());
  Engine::cVector2 p0;
  Engine::cVector2 from;
  if (index > 0) {
    p0 = game.getCellPoint(path[index - 1]);
    from = game.getCellPoint(path[index]);
  } else {
    headingPoint_ = game.cellToScreen(unit_->getCell()) + unit_->getCellOffset();
    p0 = from = headingPoint_;
  }
  Engine::cVector2 p2 = game.getCellPoint(path[index + 1]);
  Engine::cVector2 p3;
  if (index == n - 2) {
    p2 = p2 + endOffset_;
    p3 = p2;
  } else {
    p3 = game.getCellPoint(path[index + 2]);
    if (index == n - 3) p3 = p3 + endOffset_;
  }
  curve_.setControlPoints(p0 - from, Engine::cVector2(), p2 - from, p3 - from);
  segmentOrigin_ = from;
  const bool worker = unit_->isKind(L"hero") && unit_->getLevel() > 0;
  const cPoint& a = path[index];
  const cPoint& b = path[index + 1];
  segmentDuration_ = game.getPathGrid().stepCost(a.x, a.y, b.x, b.y, worker);
  segmentTime_ = 0.0f;
}

bool MoveActionItem::update() {
  if (isPaused() || !unit_) return true;
  const int n = cellCount();
  // A walk read back onto a path shorter than its saved segment ends here,
  // never reading cells the path does not have.
  if (segmentIndex_ >= n - 1) {
    finish();
    return false;
  }
  segmentTime_ += Engine::scaledFrameTime();
  if (segmentTime_ >= segmentDuration_) {
    segmentTime_ -= segmentDuration_;
    ++segmentIndex_;
    if (segmentIndex_ >= n - 1) {
      finish();
      return false;
    }
    setupSegment(segmentIndex_);
  }
  applyPosition();
  return false;
}

Engine::cVector2 MoveActionItem::getCurvePoint() const {
  const float u = segmentDuration_ != 0.0f ? segmentTime_ / segmentDuration_ : 0.0f;
  return segmentOrigin_ + curve_.getPoint(u);
}

void MoveActionItem::applyPosition() {
  const Engine::cVector2 p = getCurvePoint();
  const Engine::cVector2 prev = headingPoint_;
  const Engine::cVector2 d = p - headingPoint_;
  if (d.x * d.x + d.y * d.y > 9.0f) {
    unit_->setAngle(vectorToAngle(d));
    headingPoint_ = p;
  }
  unit_->setCellOffset(p - startCentre_);
  pullAttaches(prev);
  getGame()->onMovePoint(p);
}

void MoveActionItem::pullAttaches(const Engine::cVector2& prev) {
  const std::vector<UnitPtr>& attaches = unit_->getAttaches();
  for (size_t i = 0; i < attaches.size(); ++i) {
    const UnitPtr& attached = attaches[i];
    const cUnitView* view = attached->getView();
    if (view == nullptr || !view->isVisible()) continue;
    const Engine::cVector2 q = view->getPosition();
    const Engine::cVector2 d = q - prev;
    const float length = d.length();
    const UnitTypeRecordPtr type = attached->getType();
    const float distance = type ? type->Distance : 0.0f;
    if (!(length > 0.0f && length > distance)) continue;
    const Engine::cVector2 n = prev + d * (distance / length);
    const Engine::cVector2 s = n - q;
    if (s.x * s.x + s.y * s.y > 4.0f) attached->setAngle(vectorToAngle(s));
    attached->setCellOffset(n - startCentre_);
  }
}

void MoveActionItem::finish() {
  if (unit_) {
    if (cellCount() > 0) unit_->setCell(path_->back(), endOffset_);
    unit_->setState(USTATE_IDLE, -1);
    if (const boost::shared_ptr<Goal> goal = unit_->getGoal()) {
      const UnitPtr target = goal->getTarget();
      if (cUnitView* view = target ? target->getView() : nullptr) view->showGoalTick(false);
    }
  }
  ActionItem::finish();
}

void MoveActionItem::cancel() {
  if (unit_) {
    Game& game = *getGame();
    // A walk read back onto a shorter path may stand past its cells.
    const cPoint cell = segmentIndex_ < cellCount() ? (*path_)[segmentIndex_] : unit_->getCell();
    const cUnitView* view = unit_->getView();
    const Engine::cVector2 drawn = view ? view->getPosition() : game.getUnitPosition(unit_);
    unit_->setCell(cell, drawn - game.cellToScreen(cell));
  }
  ActionItem::cancel();
}

void MoveActionItem::stop() { unit_.reset(); }

// --- the record ---------------------------------------------------------------

void MoveActionItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  writeUnit(stream, unitIds, unit_);
  const bool hasCells = cellCount() > 0;
  const cPoint own = unit_ ? unit_->getCell() : cPoint();
  writeCell(stream, hasCells ? path_->front() : hasSavedEnds_ ? savedFirst_ : own);
  writeCell(stream, hasCells ? path_->back() : hasSavedEnds_ ? savedLast_ : own);
  cSaveStream::writeVector(stream, endOffset_);
  cSaveStream::writeInt(stream, segmentIndex_);
  cSaveStream::writeInt(stream, movingState_);
  for (float coefficient : curve_.x) cSaveStream::writeFloat(stream, coefficient);
  for (float coefficient : curve_.y) cSaveStream::writeFloat(stream, coefficient);
  cSaveStream::writeFloat(stream, segmentTime_);
  cSaveStream::writeFloat(stream, segmentDuration_);
  cSaveStream::writeVector(stream, headingPoint_);
  cSaveStream::writeVector(stream, startCentre_);
}

void MoveActionItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  unit_ = readUnit(stream, units, false);
  // The path search steps from these.
  savedFirst_ = cLevelLimits::readCell(stream, "move item's path start");
  savedLast_ = cLevelLimits::readCell(stream, "move item's path end");
  hasSavedEnds_ = true;
  endOffset_ = readVector(stream, "end offset");
  segmentIndex_ = cSaveStream::readInt(stream);
  if (segmentIndex_ < 0) {
    cSaveStream::refuse(stream, "move item at segment " + std::to_string(segmentIndex_));
  }
  movingState_ = cSaveStream::readInt(stream);
  // The unit takes it on when the walk starts: a state no unit can be in would
  // make its next save unreadable.
  if (movingState_ < 0 || movingState_ >= kUnitStateCount) {
    cSaveStream::refuse(stream, "move item with unit state " + std::to_string(movingState_));
  }
  for (float& coefficient : curve_.x) coefficient = readLength(stream, "curve");
  for (float& coefficient : curve_.y) coefficient = readLength(stream, "curve");
  segmentTime_ = cSaveStream::readFloat(stream);
  segmentDuration_ = cLevelLimits::readBounded(stream, cLevelLimits::kTimeLimit, "move item's segment duration");
  // The time into the segment stays within it: the position is the curve at
  // their ratio, which then lies between 0 and 1.
  if (!(segmentDuration_ >= 0.0f && segmentTime_ >= 0.0f && segmentTime_ <= segmentDuration_)) {
    cSaveStream::refuse(stream, "move item " + std::to_string(segmentTime_) + " s into a segment of " +
                                    std::to_string(segmentDuration_) + " s");
  }
  headingPoint_ = readVector(stream, "heading point");
  startCentre_ = readVector(stream, "start centre");

  path_ = boost::make_shared<std::vector<cPoint>>();
  if (Game* game = getGame()) {
    cPoint nearest;
    game->getPathGrid().findPath(savedFirst_, savedLast_, path_, nearest);
  }
  // The curve is kept relative to its origin, which the record leaves out: the
  // origin comes back from where the unit stood. A first segment not yet
  // stepped still has its unit on the origin itself.
  const Engine::cVector2 stood = startCentre_ + unit_->getCellOffset();
  if (segmentIndex_ == 0 && segmentTime_ == 0.0f) {
    segmentOrigin_ = stood;
  } else {
    const float u = segmentDuration_ != 0.0f ? segmentTime_ / segmentDuration_ : 0.0f;
    segmentOrigin_ = stood - curve_.getPoint(u);
  }
}
