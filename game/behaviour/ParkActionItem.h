#pragma once
// ParkActionItem (kind 16): puts a hero back into the base. Its start makes the
// hero's first attached unit (the tool it carried) disappear; its first update
// that is not paused parks the hero and finishes. Record: the header, int32
// hero number.

#include <cstdint>

#include "game/behaviour/ActionItem.h"

class ParkActionItem : public ActionItem {
public:
  static constexpr int32_t kKind = 16;

  ParkActionItem();
  explicit ParkActionItem(const UnitPtr& hero);

  void save(Engine::cStream& stream, const UnitIds& unitIds) override;
  void load(Engine::cStream& stream, const Units& units) override;
  void start() override;
  bool update() override;
  // Game::parkUnit (nothing without a level in play), then ends.
  void finish() override;

  bool actsOn(const UnitPtr& unit) const override { return unit && unit == hero_; }
  // The last step of a walk home: the walk is the homeward item of a hero
  // without a goal again.
  void restoreTrip(const ItemPtr& trip) override;
  const UnitPtr& getHero() const { return hero_; }

private:
  UnitPtr hero_;
};
