#pragma once
// CollectActionItem (kind 7): the worker takes a pile or a building's product
// into its load and the stock, the pile goes (a copy falls again after its
// falling delay) and the worker's goal ends; instant. Record: the header, int32
// worker and target numbers.

#include <cstdint>

#include "game/behaviour/ActionItem.h"

class CollectActionItem : public ActionItem {
public:
  static constexpr int32_t kKind = 7;

  CollectActionItem();
  // The attachment is accepted and not kept.
  CollectActionItem(const UnitPtr& worker, const UnitPtr& target, const UnitPtr& attach = UnitPtr());

  void save(Engine::cStream& stream, const UnitIds& unitIds) override;
  void load(Engine::cStream& stream, const Units& units) override;
  // Marks the worker's goal as at work: it can no longer be withdrawn.
  void start() override;
  bool update() override;
  // Sends the worker with its load to the base.
  void onIdle() override;
  bool actsOn(const UnitPtr& unit) const override { return unit && unit == worker_; }
  void addGoalWorkers(std::vector<UnitPtr>& workers) const override { workers.push_back(worker_); }
  // A target that has already left the level (another hero took it) gives
  // nothing: the goal still ends.
  void finish() override;

  const UnitPtr& getWorker() const { return worker_; }
  const UnitPtr& getTarget() const { return target_; }

private:
  void collect();

  UnitPtr worker_;
  UnitPtr target_;
};
