#pragma once
// WorkActionItem: the common part of the items in which a worker stands at its
// target and works there for a while under a progress bar: placing the worker,
// its tool and a site unit at the way points of the target's arrival route, an
// optional preparation phase of the tool, the work time, the bar and the clean
// up. Record: the header, worker, target, tool and site unit numbers (int32, -1
// for none but the target), elapsed, work and preparation time (float), the
// work-started byte, the saved cell (2 x int32) and offset (2 x float).

#include <cstdint>

#include "engine/core/Vector2.h"
#include "game/behaviour/ActionItem.h"
#include "game/model/Point.h"

class WorkActionItem : public ActionItem {
public:
  explicit WorkActionItem(int32_t kindId);
  WorkActionItem(int32_t kindId, const UnitPtr& worker, const UnitPtr& target, const UnitPtr& attachment);

  void save(Engine::cStream& stream, const UnitIds& unitIds) override;
  // cSaveFormatError for a missing target, a time or offset that is not
  // finite, or a bar due over a target without a view description. Shows the
  // bar when the work phase has begun.
  void load(Engine::cStream& stream, const Units& units) override;
  // Work time from the target's upgrade in force, the goal at work, the tool
  // preparing; the worker, tool and site unit go to their way points. A way-point
  // list shorter than three places nobody.
  void start() override;
  // Clean up of a running item (the level is left).
  void stop() override;
  // Counts the time (faster under the upgrades bonus), moves the bar and calls
  // finish once preparation and work time have passed; a target that has left
  // the level ends the work at once.
  bool update() override;
  bool actsOn(const UnitPtr& unit) const override { return unit && unit == worker_; }
  // Its worker, when it has one (a rescue hands the goal on, which needs it too).
  void addGoalWorkers(std::vector<UnitPtr>& workers) const override {
    if (worker_) workers.push_back(worker_);
  }
  // A work item dropped from a save takes its site unit with it.
  void discard() override;

  // The end of the work: endWork, then the worker's goal ends; the kinds' finish
  // calls it and then ActionItem::finish.
  void finishWork();
  // Worker back to its cell, worker and tool idle, bar off, site unit gone.
  virtual void endWork();
  virtual void onAttachmentPlaced() {}

  const UnitPtr& getWorker() const { return worker_; }
  const UnitPtr& getTarget() const { return target_; }
  const UnitPtr& getAttachment() const { return attachment_; }
  const UnitPtr& getSiteUnit() const { return siteUnit_; }
  float getElapsed() const { return elapsed_; }
  float getWorkTime() const { return workTime_; }
  float getPreparationTime() const { return preparationTime_; }
  bool isWorkStarted() const { return workStarted_; }
  const cPoint& getSavedCell() const { return savedCell_; }
  const Engine::cVector2& getSavedOffset() const { return savedOffset_; }

protected:
  // The bar's value now; a work time of 0 (or less) is a full bar.
  float progressValue() const;
  // The tool's preparation ends: bar on, tool, target and site unit in their
  // work states (a negative target state leaves the target alone), once.
  void prepare(eUnitState attachmentState, int targetState);
  // The goal at work, the bar on and the target in state without a tool (the
  // kinds' start without attachment).
  void showBarWithoutAttachment(eUnitState targetState);
  // The fire on the target's view begins to shrink over the work time; a work
  // time of 0 begins nothing (the fire goes with the unit's state).
  void beginFade();
  void updateFade();
  bool hasWayPoints() const;
  bool targetGone() const { return !target_ || target_->isDisappeared(); }
  void setElapsed(float elapsed) { elapsed_ = elapsed; }
  void setWorkTime(float time) { workTime_ = time; }

private:
  UnitPtr worker_;
  UnitPtr target_;
  UnitPtr attachment_;
  UnitPtr siteUnit_;
  float elapsed_ = 0.0f;
  float workTime_ = 0.0f;
  float preparationTime_ = 0.0f;
  bool workStarted_ = false;
  cPoint savedCell_;
  Engine::cVector2 savedOffset_;
};

// The target of a work item (getWorkItemTarget): the key by which a running
// upgrade of a unit is found. Empty for items of other kinds.
UnitPtr getWorkItemTarget(const ActionItemPtr& item);
