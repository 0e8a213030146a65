#pragma once
// Goal: one order of the player, waiting for a hero (state 0), given to one
// (1) or being worked at its target (2). Its record: target and worker numbers
// (-1 for none), the path's first and last cells only with a worker, attach
// type, cost, state and the upgrade flag, all little-endian int32.

#include <cstdint>
#include <map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "game/behaviour/LoadedUnits.h"
#include "game/model/GameResources.h"
#include "game/model/Path.h"
#include "game/model/Unit.h"

namespace Engine {
class cStream;
}
class ActionItem;

class Goal {
public:
  enum State : int32_t { Waiting = 0, Assigned = 1, Working = 2 };

  Goal();
  Goal(const UnitPtr& target, cGameResources cost);
  virtual ~Goal();

  virtual int32_t& getAttachType() { return attachType_; }
  virtual void setAttachType(int32_t type) { attachType_ = type; }
  virtual int32_t& getState() { return state_; }
  virtual void setState(int32_t state) { state_ = state; }
  virtual bool& getUpgrade() { return upgrade_; }
  virtual void setUpgrade(bool upgrade) { upgrade_ = upgrade; }

  UnitPtr getTarget() const { return target_; }
  UnitPtr getWorker() const { return worker_; }
  void setWorker(const UnitPtr& worker) { worker_ = worker; }
  cGameResources& getCost() { return cost_; }
  PathPtr getPath() const { return path_; }
  void setPath(const PathPtr& path) { path_ = path; }
  const boost::shared_ptr<ActionItem>& getItem() const { return item_; }
  void setItem(const boost::shared_ptr<ActionItem>& item) { item_ = item; }
  // Cancels the goal's item, if any, and drops it; nothing else changes.
  void cancel();

  // A worker without a path is saved standing on its own cell.
  void save(Engine::cStream& stream, const std::map<UnitPtr, int>& unitIds);
  // The path between the saved cells is found again on the level's grid (none
  // without a level in play); the item stays empty. cSaveFormatError for a
  // unit number outside units, a state other than 0 to 2, or a worker present
  // where the state says none (and the reverse).
  void load(Engine::cStream& stream, const LoadedUnits& units);

private:
  // Destroyed in reverse order: item, path, cost, worker, target.
  UnitPtr target_;
  int32_t attachType_ = -1;
  UnitPtr worker_;
  cGameResources cost_;
  PathPtr path_;
  int32_t state_ = Waiting;
  bool upgrade_ = false;
  boost::shared_ptr<ActionItem> item_;
};
