#pragma once
// GameController: the order desk of the level in play. Game holds one by value;
// it turns clicks on unit views into goals, hands them to free heroes and runs
// the action items that carry them out. It tells the tooltips through its two
// problem signals why a click made no order.

#include <cstdint>
#include <list>
#include <map>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include "game/model/Unit.h"

namespace Engine {
class cStream;
class cView;
} // namespace Engine

class ActionItem;
class Goal;

// Why a click on a unit made no order (0 and 2 let the order through).
enum class UnitProblem : int {
  None = 0,
  NoPath = 1,
  NoFreeHero = 2,
  NotEnoughResources = 3,
  Reserved = 4,
  Busy = 5,
  NoBringToPath = 6,
  NothingToDo = 7,
  Evaluate = 8,  // never an answer: asks the tooltips to evaluate on the spot
};

class GameController {
public:
  using ProblemSignal = boost::signals2::signal<void(UnitPtr, UnitProblem)>;

  GameController();
  ~GameController();
  GameController(const GameController&) = delete;
  GameController& operator=(const GameController&) = delete;

  // Click handlers of every unit view, and of the views of kind "animal".
  void onUnitClicked(Engine::cView* view);
  void onAnimalClicked(Engine::cView* view);
  // Click handler of a unit view's upgrade button (view: the unit view).
  void onUpgradeClicked(Engine::cView* view);
  // Handlers of every unit's level and disappear signals.
  void onUnitLevelChanged(UnitPtr unit);
  void onUnitDisappeared(UnitPtr unit);
  // Empties the goals that wait for heroes (the secondary mouse button).
  void clearGoalsList();
  // Hands waiting goals to free heroes.
  void assignNextGoal();
  // Takes the goal out of the goals list and hides its target's goal tick.
  void removeGoal(const boost::shared_ptr<Goal>& goal);
  // Hides the unit, waits delay seconds and lets it fall onto its cell.
  void assignFallGoal(UnitPtr unit, float delay, float unused);
  // Why a click on the unit makes no order now; cost becomes the resource set
  // the order would take (untouched when the answer comes first from kind, state
  // or reservation, or the unit has no upgrade record in force); cell the
  // explored cell nearest to the unit when no way from the base leads there.
  // Changes nothing in the level.
  UnitProblem getUnitProblem(const UnitPtr& unit, cGameResources& cost, cPoint* cell);
  // A hero from the base serving the unit: path, then stock, then hero.
  UnitProblem getServeProblem(const UnitPtr& unit, const cGameResources& cost, bool checkState, cPoint* cell);
  // As getServeProblem, but nothing to do at the top level (unless damaged).
  UnitProblem getUpgradeProblem(const UnitPtr& unit, const cGameResources& cost, bool checkState, cPoint* cell);
  // Starts the level once its briefing is over: heroes, goals, cataclysms.
  void startLevel();
  // Per frame: the running items; stopAllGoals stops every one of them.
  void update();
  void stopAllGoals();
  // The controller's block of the level save: running goals, then waiting goals,
  // each list after its count; units as their indices in the save's table.
  void save(Engine::cStream& stream, const std::map<UnitPtr, int>& unitIds);
  void load(Engine::cStream& stream, const std::vector<UnitPtr>& units);

  ProblemSignal unitProblemSignal;
  ProblemSignal upgradeProblemSignal;
  int32_t itemCounter = 0;
  std::map<int32_t, boost::shared_ptr<ActionItem>> runningItems;
  boost::shared_ptr<ActionItem> autoProgressItem;
  std::list<boost::shared_ptr<Goal>> goals;
};
