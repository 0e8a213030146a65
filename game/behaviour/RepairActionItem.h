#pragma once
// RepairActionItem (kind 21): a worker repairs a damaged unit: at the end its
// outputs are produced and it is whole and idle again.
// Record: the work item's.

#include <cstdint>

#include "game/behaviour/WorkActionItem.h"

class RepairActionItem : public WorkActionItem {
public:
  static constexpr int32_t kKind = 21;

  RepairActionItem();
  RepairActionItem(const UnitPtr& worker, const UnitPtr& target, const UnitPtr& attachment);

  void start() override;
  bool update() override;
  void finish() override;
  void onIdle() override;
};
