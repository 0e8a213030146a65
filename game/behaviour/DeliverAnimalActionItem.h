#pragma once
// DeliverAnimalActionItem (kind 22): the worker hands the animal it carries over
// at the hospital (the animal counts as saved and leaves), stands idle with an
// empty load, the aims are counted and the goal ends. Instant. Record: the
// header, int32 worker and target (hospital) numbers.

#include <cstdint>

#include "game/behaviour/ActionItem.h"

class DeliverAnimalActionItem : public ActionItem {
public:
  static constexpr int32_t kKind = 22;

  DeliverAnimalActionItem();
  // The hospital is kept and saved only.
  DeliverAnimalActionItem(const UnitPtr& worker, const UnitPtr& target);

  void save(Engine::cStream& stream, const UnitIds& unitIds) override;
  void load(Engine::cStream& stream, const Units& units) override;
  bool update() override;
  // Sends the worker home.
  void onIdle() override;
  bool actsOn(const UnitPtr& unit) const override { return unit && unit == worker_; }
  // A worker without a goal (the trip outlived it) goes home unless this very
  // delivery won the level.
  void finish() override;
  // The first delivery of a walk to the hospital: a worker without a goal gets
  // its goal there again, outside the goals list with nothing to pay.
  void restoreTrip(const ItemPtr& trip) override;

  const UnitPtr& getWorker() const { return worker_; }
  const UnitPtr& getTarget() const { return target_; }

private:
  UnitPtr worker_;
  UnitPtr target_;
};
