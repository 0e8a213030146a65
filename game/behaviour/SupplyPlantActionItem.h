#pragma once
// SupplyPlantActionItem (kind 11): the worker hands its load to a plant, which
// starts producing; a product waiting there that nobody has reserved is taken
// along at once. Ends the worker's goal; instant. Record: the header, int32
// worker and target numbers.

#include <cstdint>

#include "game/behaviour/ActionItem.h"

class SupplyPlantActionItem : public ActionItem {
public:
  static constexpr int32_t kKind = 11;

  SupplyPlantActionItem();
  SupplyPlantActionItem(const UnitPtr& worker, const UnitPtr& target);

  void save(Engine::cStream& stream, const UnitIds& unitIds) override;
  void load(Engine::cStream& stream, const Units& units) override;
  bool update() override;
  // Sends the worker home.
  void onIdle() override;
  bool actsOn(const UnitPtr& unit) const override { return unit && unit == worker_; }
  void addGoalWorkers(std::vector<UnitPtr>& workers) const override { workers.push_back(worker_); }
  // The load is used up even when the target is no plant or has left the
  // level; only a plant still there produces.
  void finish() override;

  const UnitPtr& getWorker() const { return worker_; }
  const UnitPtr& getTarget() const { return target_; }

private:
  UnitPtr worker_;
  UnitPtr target_;
};
