#pragma once
// UnParkActionItem (kind 17): takes a hero out of the base on its first update
// that is not paused: idle, detached from the base, and set at the base's exit
// on the first cell of its goal's path (its own cell when that path is empty,
// the hero already standing where it is going). Record: the header, int32 hero
// number.

#include <cstdint>

#include "game/behaviour/ActionItem.h"

class UnParkActionItem : public ActionItem {
public:
  static constexpr int32_t kKind = 17;

  UnParkActionItem();
  explicit UnParkActionItem(const UnitPtr& hero);

  void save(Engine::cStream& stream, const UnitIds& unitIds) override;
  void load(Engine::cStream& stream, const Units& units) override;
  bool update() override;
  // Throws "UnParkActionItem::finish(): hero has not active goal" and
  // "UnParkActionItem::finish(): goal has not path to dst unit" (const char*)
  // after the hero was set idle and detached.
  void finish() override;

  bool actsOn(const UnitPtr& unit) const override { return unit && unit == hero_; }
  const UnitPtr& getHero() const { return hero_; }

private:
  UnitPtr hero_;
};
