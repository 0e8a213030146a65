// A goal's record and its cancel. The path's inner cells are not saved: the
// path finder finds them again when the level is resumed.
#include "game/behaviour/Goal.h"

#include <string>
#include <utility>

#include <boost/make_shared.hpp>

#include "game/behaviour/ActionItem.h"
#include "game/model/CellGrid.h"
#include "game/model/Game.h"
#include "game/model/LevelLimits.h"
#include "game/model/SaveStream.h"

namespace {

void writeCell(Engine::cStream& stream, const cPoint& cell) {
  cSaveStream::writeInt(stream, cell.x);
  cSaveStream::writeInt(stream, cell.y);
}

} // namespace

Goal::Goal() = default;

Goal::Goal(const UnitPtr& target, cGameResources cost) : target_(target), cost_(std::move(cost)) {}

Goal::~Goal() = default;

void Goal::cancel() {
  if (!item_) return;
  // The local copy keeps the item alive until its own cancel returns, even if that call makes the
  // goal drop or replace item_.
  const boost::shared_ptr<ActionItem> item = item_;
  item->cancel();
  item_.reset();
}

void Goal::save(Engine::cStream& stream, const std::map<UnitPtr, int>& unitIds) {
  ActionItem::writeUnit(stream, unitIds, target_);
  ActionItem::writeUnit(stream, unitIds, worker_);
  if (worker_) {
    // An empty path has no front or back, so it counts as none: a worker on cell (4, 7) then
    // writes 4, 7, 4, 7, and load finds two cells whenever there is a worker.
    const bool hasPath = path_ && !path_->empty();
    writeCell(stream, hasPath ? path_->front() : worker_->getCell());
    writeCell(stream, hasPath ? path_->back() : worker_->getCell());
  }
  cSaveStream::writeInt(stream, attachType_);
  cost_.save(stream);
  cSaveStream::writeInt(stream, state_);
  cSaveStream::writeInt(stream, upgrade_ ? 1 : 0);
}

void Goal::load(Engine::cStream& stream, const LoadedUnits& units) {
  target_ = ActionItem::readUnit(stream, units, false);
  worker_ = ActionItem::readUnit(stream, units, true);
  // Without a worker no cells follow in the record, so a path held from before has to go here.
  path_.reset();
  if (worker_) {
    // The path search steps from these.
    const cPoint start = cLevelLimits::readCell(stream, "goal's path start");
    const cPoint end = cLevelLimits::readCell(stream, "goal's path end");
    // Created even without a level in play: the path is then empty, not null, and a later save
    // falls back to the worker's cell.
    path_ = boost::make_shared<std::vector<cPoint>>();
    if (Game* game = getGame()) {
      cPoint nearest;
      game->getPathGrid().findPath(start, end, path_, nearest);
    }
  }
  attachType_ = cSaveStream::readInt(stream);
  cost_.load(stream);
  state_ = cSaveStream::readInt(stream);
  if (state_ < Waiting || state_ > Working) {
    cSaveStream::refuse(stream, "goal in state " + std::to_string(state_));
  }
  // The range is already checked, so a state other than 0 is 1 or 2, and both need a worker: state
  // 1 without one compares true with false and is refused, state 0 without one passes.
  if ((state_ != Waiting) != static_cast<bool>(worker_)) {
    cSaveStream::refuse(stream, "goal in state " + std::to_string(state_) +
                                    (worker_ ? " with a worker" : " without a worker"));
  }
  upgrade_ = cSaveStream::readInt(stream) != 0;
}
