#pragma once
// SetStateActionItem (kind 15): sets a unit's state on its first update and
// ends. No recipe makes one: it comes only from a level save. Record: the
// header, int32 state, int32 unit number.

#include <cstdint>

#include "game/behaviour/ActionItem.h"

class SetStateActionItem : public ActionItem {
public:
  static constexpr int32_t kKind = 15;

  SetStateActionItem();

  void save(Engine::cStream& stream, const UnitIds& unitIds) override;
  // cSaveFormatError for a state out of range.
  void load(Engine::cStream& stream, const Units& units) override;
  bool update() override;
  bool actsOn(const UnitPtr& unit) const override { return unit && unit == unit_; }
  void finish() override;

  const UnitPtr& getUnit() const { return unit_; }
  eUnitState getState() const { return state_; }

private:
  UnitPtr unit_;
  eUnitState state_ = USTATE_IDLE;
};
