#pragma once
// UnloadActionItem (kind 10): the worker hands its load in at the base (the
// stock already has it: collecting credited it) and stands idle; ends the
// worker's goal when it has one. Instant. Record: the header, int32 worker
// number.

#include <cstdint>

#include "game/behaviour/ActionItem.h"

class UnloadActionItem : public ActionItem {
public:
  static constexpr int32_t kKind = 10;

  UnloadActionItem();
  explicit UnloadActionItem(const UnitPtr& worker);

  void save(Engine::cStream& stream, const UnitIds& unitIds) override;
  void load(Engine::cStream& stream, const Units& units) override;
  bool update() override;
  // Sends the worker home.
  void onIdle() override;
  bool actsOn(const UnitPtr& unit) const override { return unit && unit == worker_; }
  void finish() override;

  const UnitPtr& getWorker() const { return worker_; }

private:
  UnitPtr worker_;
};
