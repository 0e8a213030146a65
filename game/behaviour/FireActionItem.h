#pragma once
// FireActionItem (kind 20): a worker with its tool puts out a burning unit,
// whose fire shrinks over the work time: at the end its outputs are produced
// and it stands idle, or damaged when it was damaged too.
// Record: the work item's.

#include <cstdint>

#include "game/behaviour/WorkActionItem.h"

class FireActionItem : public WorkActionItem {
public:
  static constexpr int32_t kKind = 20;

  FireActionItem();
  FireActionItem(const UnitPtr& worker, const UnitPtr& target, const UnitPtr& attachment);

  // Throws "FireActionItem::start(): there is no attach for extinguish fire"
  // (const char*) without a tool, before it changes anything.
  void start() override;
  bool update() override;
  void finish() override;
  void onIdle() override;
};
