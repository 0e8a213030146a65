#pragma once
// LoadedUnits: the units one save read back, which its item and goal records
// name by number, and the tally of references that named a unit that had left
// the level (-1 where a record needs a unit). Each load owns its own, so one
// load's tally never shows in another: whoever reads a goal or a top-level item
// compares the tally before and after and drops a record that raised it.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "game/model/Unit.h"

class LoadedUnits {
public:
  LoadedUnits() = default;
  // Not explicit: a reader may hand on the units as it holds them.
  LoadedUnits(std::vector<UnitPtr> units) : units_(std::move(units)) {}
  LoadedUnits(std::initializer_list<UnitPtr> units) : units_(units) {}

  size_t size() const { return units_.size(); }
  const UnitPtr& operator[](size_t number) const { return units_[number]; }

  uint64_t lostCount() const { return lost_; }
  // Records read against a const reference; a tally changes none of the units.
  void countLost() const { ++lost_; }

private:
  std::vector<UnitPtr> units_;
  mutable uint64_t lost_ = 0;
};
