#pragma once
// TooltipManager: the level's tooltips and selection highlights: what a unit
// offers or lacks, shown while the player holds a unit and when an order is
// refused. One object for the program.

#include <boost/shared_ptr.hpp>

namespace Engine {
class cView;
}
class cUnit;

class TooltipManager {
public:
  static TooltipManager* instance();

  // Press and release of a unit view.
  void onUnitPressed(Engine::cView* view);
  void onUnitReleased(Engine::cView* view);
  // Press and release of a unit view's upgrade button (view: the unit view).
  void onUpgradeButtonPressed(Engine::cView* view);
  void onUpgradeButtonReleased(Engine::cView* view);
  // Something was attached to the base (owner passes the base).
  void onBaseAttached(boost::shared_ptr<cUnit> owner);
  void onUnitDisappeared(boost::shared_ptr<cUnit> unit);
  void onUnitLevelChanged(boost::shared_ptr<cUnit> unit);
  // Why a click on the unit, or on its upgrade button, made no order.
  void showProblemTip(boost::shared_ptr<cUnit> unit, int problem);
  void onUpgradeProblem(boost::shared_ptr<cUnit> unit, int problem);
  // Re-evaluates what is shown after a change.
  void refresh();
  // Hides everything and forgets the held unit.
  void reset();
};
