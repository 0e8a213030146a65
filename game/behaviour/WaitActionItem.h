#pragma once
// WaitActionItem (kind 13): holds a unit (or none) in a state for a number of
// seconds of frame time, then sets it idle. Record: the header, int32 unit
// number (-1 for none), float elapsed and duration, int32 state.

#include <cstdint>

#include "game/behaviour/ActionItem.h"

class WaitActionItem : public ActionItem {
public:
  static constexpr int32_t kKind = 13;

  WaitActionItem();
  WaitActionItem(const UnitPtr& unit, eUnitState state, float duration);

  void save(Engine::cStream& stream, const UnitIds& unitIds) override;
  // cSaveFormatError for a time that is not finite or a state out of range.
  void load(Engine::cStream& stream, const Units& units) override;
  void start() override;
  // Counts up to the duration exactly (never past it); a duration of 0 or less
  // ends on the first update.
  bool update() override;
  bool actsOn(const UnitPtr& unit) const override { return unit && unit == unit_; }
  void finish() override;

  const UnitPtr& getUnit() const { return unit_; }
  float getElapsed() const { return elapsed_; }
  float getDuration() const { return duration_; }
  eUnitState getState() const { return state_; }

private:
  UnitPtr unit_;
  float elapsed_ = 0.0f;
  float duration_ = 0.0f;
  eUnitState state_ = USTATE_IDLE;
};
