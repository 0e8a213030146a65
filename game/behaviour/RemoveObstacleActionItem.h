#pragma once
// RemoveObstacleActionItem (kind 1): a worker clears a barrier (also the flood
// barrier by itself): at the end the barrier counts as completed, its cells
// are freed, its outputs produced and it disappears.
// Record: the work item's.

#include <cstdint>

#include "game/behaviour/WorkActionItem.h"

class RemoveObstacleActionItem : public WorkActionItem {
public:
  static constexpr int32_t kKind = 1;

  RemoveObstacleActionItem();
  RemoveObstacleActionItem(const UnitPtr& worker, const UnitPtr& target, const UnitPtr& attachment);

  void start() override;
  bool update() override;
  void finish() override;
  // The idle worker walks home.
  void onIdle() override;
};
