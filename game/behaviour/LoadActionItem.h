#pragma once
// LoadActionItem (kind 8): gives the worker a resource set to carry (added to
// what it already carries) and sets it carrying; instant, the goal goes on.
// Record: the header, int32 worker number, the resource set.

#include <cstdint>

#include "game/behaviour/ActionItem.h"
#include "game/model/GameResources.h"

class LoadActionItem : public ActionItem {
public:
  static constexpr int32_t kKind = 8;

  LoadActionItem();
  LoadActionItem(const UnitPtr& worker, const cGameResources& resources);

  void save(Engine::cStream& stream, const UnitIds& unitIds) override;
  void load(Engine::cStream& stream, const Units& units) override;
  bool update() override;
  bool actsOn(const UnitPtr& unit) const override { return unit && unit == worker_; }
  void finish() override;

  const UnitPtr& getWorker() const { return worker_; }
  const cGameResources& getResources() const { return resources_; }

private:
  UnitPtr worker_;
  cGameResources resources_;
};
