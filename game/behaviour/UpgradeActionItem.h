#pragma once
// UpgradeActionItem (kind 12): raises a unit by one upgrade level: worked by a
// hero with or without a tool, or by nobody (the base's own upgrade, an
// animal's growing up). The level never leaves the unit's upgrade list nor
// passes its maximum level; an animal that left the level cancels the item.
// Record: the work item's.

#include <cstdint>

#include "game/behaviour/WorkActionItem.h"

class UpgradeActionItem : public WorkActionItem {
public:
  static constexpr int32_t kKind = 12;

  UpgradeActionItem();
  UpgradeActionItem(const UnitPtr& worker, const UnitPtr& target, const UnitPtr& attachment);

  void start() override;
  bool update() override;
  void finish() override;
  void onIdle() override;
};
