#pragma once
// SaveAnimalActionItem (kind 9): a hero picks an animal up on its first update: a
// sound and an effect, the animal's tip, its yield into the hero's load, its
// running upgrade finished at once, the animal carried and the trip to the
// hospital asked for.
// Record: the work item's.

#include <cstdint>

#include "game/behaviour/WorkActionItem.h"

class SaveAnimalActionItem : public WorkActionItem {
public:
  static constexpr int32_t kKind = 9;

  SaveAnimalActionItem();
  SaveAnimalActionItem(const UnitPtr& worker, const UnitPtr& target, const UnitPtr& attachment);

  void start() override;
  bool update() override;
  void finish() override;
};
