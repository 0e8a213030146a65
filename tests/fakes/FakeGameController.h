#pragma once
// Probe items for the goal controller's tests: steps that stand for any kind
// of action item, count what is done to them and save as the real ones do.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/behaviour/ActionItem.h"

class GameController;

namespace fake_controller {

// A stand-in step of kind kindId done with unit: it runs until finished or
// cancelled, counts its updates and stops, and saves the unit's number behind
// the header (one of kind 13 saves as a wait step that never ends, and reads
// back as one).
class ProbeItem : public ActionItem {
public:
  explicit ProbeItem(int32_t kindId, UnitPtr unit = UnitPtr()) : ActionItem(kindId), unit_(std::move(unit)) {}
  void save(Engine::cStream& stream, const UnitIds& unitIds) override;
  void load(Engine::cStream& stream, const Units& units) override;
  bool update() override;
  void stop() override { ++stops; }
  bool actsOn(const UnitPtr& unit) const override { return unit && unit == unit_; }
  const UnitPtr& getUnit() const { return unit_; }

  int updates = 0;
  int stops = 0;

private:
  UnitPtr unit_;
};

// A started probe registered with the controller, as a running item is.
boost::shared_ptr<ProbeItem> runProbe(GameController& controller, int32_t kindId = 13, UnitPtr unit = UnitPtr());

// The walk a recipe starts in place of the real composite: a composite around
// one running probe (kind 13) done with the hero.
ActionItemPtr makeWalk(const UnitPtr& hero);

} // namespace fake_controller
