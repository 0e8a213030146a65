#pragma once
// AutoProgressActionItem (kind 6): a repeating production timer that runs until
// the level ends. The level-wide one (no unit) counts the level's period with a
// bar on the level view and pays out through GameController::autoProduce each
// time it is over; one for a unit takes its period from the unit's current
// upgrade and pays that upgrade's AutoResOut into the stock. At most one cycle
// ends per frame. Record: the header, int32 unit number (0 for none), float
// elapsed, float period.

#include <cstdint>

#include "game/behaviour/ActionItem.h"

class AutoProgressActionItem : public ActionItem {
public:
  static constexpr int32_t kKind = 6;

  AutoProgressActionItem();
  explicit AutoProgressActionItem(const UnitPtr& unit);

  void save(Engine::cStream& stream, const UnitIds& unitIds) override;
  // cSaveFormatError for a unit number outside the units read or a time that
  // is not finite. The bar comes back with or without a unit.
  void load(Engine::cStream& stream, const Units& units) override;
  // The level-wide bar from "UI/autoProgress.xml" under the level view (the
  // unit is not looked at).
  void progressOn(const UnitPtr& unit) override;
  // A period of 0 or less shows a full bar and ends a cycle every frame.
  bool update() override;
  // Starts counting: with a unit its upgrade's period and no bar, without one
  // period and the level-wide bar.
  void startCycle(float period);
  // One payout: the unit's AutoResOut into the stock with flying texts, or the
  // level's whole tick without a unit.
  void produce();

  const UnitPtr& getUnit() const { return unit_; }
  float getElapsed() const { return elapsed_; }
  float getPeriod() const { return period_; }

private:
  float unitPeriod() const;

  UnitPtr unit_;
  float elapsed_ = 0.0f;
  float period_ = 0.0f;
};
