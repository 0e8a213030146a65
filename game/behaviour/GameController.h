#pragma once
// GameController: the order desk of the level in play. Game holds one by value;
// it turns clicks on unit views into goals, hands them to free heroes and runs
// the action items that carry them out. It tells the tooltips through its two
// problem signals why a click made no order.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <vector>

#include <boost/container/flat_map.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include "game/model/GameResources.h"
#include "game/model/Point.h"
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
  using ItemPtr = boost::shared_ptr<ActionItem>;
  using GoalPtr = boost::shared_ptr<Goal>;

  GameController();
  ~GameController();
  GameController(const GameController&) = delete;
  GameController& operator=(const GameController&) = delete;

  // Heroes, aims, level views and the level's own goals, once per level: a
  // second call, or one after load, does nothing.
  void startLevel();
  bool isStarted() const { return started_; }

  // Click handlers of every unit view, and of the views of kind "animal" (which
  // runs first; the common handler then only plays the sound).
  void onUnitClicked(Engine::cView* view);
  void onAnimalClicked(Engine::cView* view);
  // Click handler of a unit view's upgrade button (view: the unit view). Mills
  // and plants queue an upgrade order; the base upgrades itself at once.
  void onUpgradeClicked(Engine::cView* view);

  // A new waiting goal. Beyond (base level + 1) x GoalsListLimit waiting goals
  // it is dropped, nothing spent, and the verdict NoFreeHero goes out through
  // the upgrade or the unit problem signal as the flag says; otherwise the
  // target is reserved (-1), the cost spent, the goal tick shown and the goal
  // offered to the heroes.
  void enqueueGoal(const UnitPtr& target, cGameResources cost, bool upgrade);
  int32_t countWaitingGoals() const;
  // Takes the goal out of the goals list and hides its target's goal tick.
  void removeGoal(const GoalPtr& goal);
  // Withdraws every goal not yet at work (the secondary mouse button).
  void clearGoalsList();
  // One goal in state 0 or 1 leaves the list: reservations and ticks go, the
  // cost comes back, its items are cancelled and its worker sent home. Nothing
  // for a goal no longer in the list.
  void withdrawGoal(const GoalPtr& goal);

  // Hands every waiting goal to the nearest free hero, through its recipe.
  void assignNextGoal();
  // Calls the recipe for the goal's target; false when no recipe fits.
  bool assignGoal(const UnitPtr& hero, const GoalPtr& goal);
  // Keeps a started top-level item under the next id until it ends.
  void registerGoal(const ItemPtr& item);
  // Starts an item that registers itself as a goal once it has started.
  void startRegistered(const ItemPtr& item);
  void onGoalFinished(int32_t id, const ItemPtr& item);
  // The first running top-level item (ascending id; a composite counts through
  // its current child) of that kind whose key gives the very unit. The key may
  // end items: the walk runs over a copy.
  ItemPtr findRunningItem(const UnitPtr& unit, int32_t kindId,
                          const std::function<UnitPtr(const ItemPtr&)>& key) const;
  // True the first time this level that production finds no unit type for a
  // pile of typeId: a data error every later run would repeat is told once.
  bool isFirstMissingPileType(int typeId) { return reportedPileTypes_.insert(typeId).second; }
  // Per frame: every running item, over a copy taken first; stopAllGoals
  // stops each of them and keeps them.
  void update();
  void stopAllGoals();
  // Every running quake's shaken controls on their rest points until its next
  // update (the level is held still).
  void settleQuakes();
  // Lets go of every goal and item, and of the goals and homeward items the
  // units hold: the level is over and nothing of it may stay alive.
  void releaseAll(const std::vector<UnitPtr>& units);

  // Handlers of every unit's level and disappear signals.
  void onUnitLevelChanged(UnitPtr unit);
  void onUnitDisappeared(UnitPtr unit);
  // Starts the cataclysm the unit's TriggerCataclysm names, now.
  void triggerUnitCataclysm(const UnitPtr& unit);
  bool hasAutoProducingMill();
  void resumeAutoProgress();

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

  // The controller's block of the level save: uint32 item count, the running
  // items by id, uint32 goal count, the goals in list order. load refuses
  // (cSaveFormatError) counts beyond the bytes left, unknown item kinds, and a
  // worker named by two goals or not of kind "hero", before any goal is
  // restored; each goal with a worker gets back the loaded composite that acts
  // on it, so withdrawing the goal reaches its items. Items and goals naming a
  // unit that left the level (-1), and given goals without their composite,
  // are dropped (orders not yet at work give their cost back); then restoreTrips;
  // a running step that ends a goal of its worker which the worker does not hold
  // through that step's composite is refused, everything loaded let go first;
  // and heroes still left with nothing to do and no place at the base are sent
  // home.
  void save(Engine::cStream& stream, const std::map<UnitPtr, int>& unitIds);
  void load(Engine::cStream& stream, const std::vector<UnitPtr>& units);
  // The items and goals the last load dropped for naming a unit that had left.
  int getDroppedOnLoad() const { return droppedOnLoad_; }
  void restoreGoal(const GoalPtr& goal);

  // Recipes: the composite that carries the goal out with the hero.
  void assignExtinguishGoal(const UnitPtr& hero, const GoalPtr& goal);
  void assignRepairGoal(const UnitPtr& hero, const GoalPtr& goal);
  void assignUpgradeGoal(const UnitPtr& hero, const GoalPtr& goal);
  void assignMillGoal(const UnitPtr& hero, const GoalPtr& goal);
  void assignPlantGoal(const UnitPtr& hero, const GoalPtr& goal);
  void assignBarrierGoal(const UnitPtr& hero, const GoalPtr& goal);
  void assignRoadGoal(const UnitPtr& hero, const GoalPtr& goal);
  void assignResourceGoal(const UnitPtr& hero, const GoalPtr& goal);
  void assignAnimalGoal(const UnitPtr& hero, const GoalPtr& goal);
  void assignQuestGoal(const UnitPtr& hero, const GoalPtr& goal);
  void assignBonusGoal(const UnitPtr& hero, const GoalPtr& goal);
  // The trip home of a hero outside any goal (its homeward item).
  void assignGoHomeGoal(const UnitPtr& hero);
  // The same trip with a load, handed in at the base before parking.
  void assignUnloadGoal(const UnitPtr& hero);
  // A hero who has just saved an animal: the old goal gives way to one at the
  // first hospital (outside the goals list, nothing to pay), or without a
  // hospital the hero goes home. Throws "GameController::assignReturnAnimalGoal():
  // previous goal is 0" (const char*) for a hero without a goal.
  void assignReturnAnimalGoal(const UnitPtr& hero);
  // The level's flood barrier is worked off by itself (a pipe station was
  // upgraded); nothing when the barrier is gone or a removal of it runs.
  void assignBarrierFloodGoal();
  // The level's own goals.
  void startAutoProgress();
  // A registered production run of the unit (a supplied plant).
  void buildProduceGoal(const UnitPtr& unit);
  // The level-wide timer's payout: every mill and quest unit not burning or
  // damaged gets its AutoResOut into the stock and a pile of its ResOut, the
  // base its AutoResOut.
  void autoProduce();
  // A timer of the unit's own when its current upgrade has a period.
  void startUnitAutoProgress(const UnitPtr& unit);
  // Every animal grows by an upgrade item of its own, standing idle meanwhile.
  void startAnimalUpgrades();
  // The unit's own upgrade item, in the look the item gives it.
  void startUnitUpgrade(const UnitPtr& unit);
  // A timed cataclysm goal for each record with a start time (by its index).
  void scheduleCataclysms();
  // The cataclysm of record index after delay seconds (at once for 0 or less).
  void buildCataclysmGoal(float delay, int index);
  // Finished-signal handlers with one bound argument: the unit disappears, or
  // the item is cancelled.
  static void disappearUnit(const ItemPtr& finished, const UnitPtr& unit);
  static void cancelItem(const ItemPtr& finished, const ItemPtr& item);
  // Hides the unit, waits delay seconds and lets it fall onto its cell.
  void assignFallGoal(UnitPtr unit, float delay, float unused);
  // The three steps of the base's own upgrade: reserve it, upgrade it without
  // a worker, release it.
  static ItemPtr makeReserveTargetItem(const UnitPtr& target, int32_t code);
  static ItemPtr makeUpgradeItem(const UnitPtr& worker, const UnitPtr& target, const UnitPtr& attach);
  static ItemPtr makeReleaseTargetItem(const UnitPtr& target);
  // The steps the recipes take from the transfer and bonus items.
  static ItemPtr makeCollectItem(const UnitPtr& worker, const UnitPtr& target, const UnitPtr& attach);
  static ItemPtr makeLoadItem(const UnitPtr& worker, const cGameResources& resources);
  static ItemPtr makeSupplyPlantItem(const UnitPtr& worker, const UnitPtr& target);
  static ItemPtr makeBonusSpeedItem(const UnitPtr& worker, const UnitPtr& target);

  // What the controller holds, to look at: the running top-level items by id,
  // the level-wide timer item and the goals list in order.
  // In id order in one array: every frame walks all of them, and a tree's
  // nodes lie all over the heap (a big level runs an item per unit). Ids only
  // grow, so a new item goes to the end. Like any vector, an insertion or an
  // erasure invalidates iterators: walks that may start or end items walk a copy.
  using RunningItems = boost::container::flat_map<int32_t, ItemPtr>;
  const RunningItems& getRunningItems() const { return runningItems; }
  const ItemPtr& getAutoProgressItem() const { return autoProgressItem; }
  const std::list<GoalPtr>& getGoals() const { return goals; }

  ProblemSignal unitProblemSignal;
  ProblemSignal upgradeProblemSignal;

private:
  // Fires the signal for a verdict that makes no order (with the tips and the
  // obstacle arrow for 1 and 3); true when the order may go on.
  bool acceptVerdict(const UnitPtr& unit, UnitProblem verdict);
  void upgradeBase(const UnitPtr& base);
  // Signals why an upgrade click makes no order; under a pointer tip the
  // obstacle arrow shows where the tip points instead.
  void refuseUpgrade(const UnitPtr& unit, UnitProblem problem);
  bool isFreeFor(const UnitPtr& hero, const GoalPtr& goal) const;
  // The reservations an order put on its target (and on a mill's piles).
  void releaseTarget(const UnitPtr& target);
  // A goal read back but not restored: its target's reservations go, and an
  // order not yet at work gives its cost back.
  void dropLoadedGoal(const GoalPtr& goal);
  // Heroes with no goal, no trip home, no item and no place at the base.
  void sendIdleHeroesHome();
  // After load: what the save does not hold of the trips among the running
  // items. A walk home (a composite ending in parking) is its hero's homeward
  // item again; the worker of a walk to the hospital (a composite holding a
  // delivery) gets its goal there again, outside the list with nothing to pay.
  void restoreTrips();
  // The running composite a loaded goal of the worker gets back, or none.
  ItemPtr findLoadedComposite(const UnitPtr& worker) const;
  // Refuses (cSaveFormatError) a running step that ends a goal of its worker
  // when the worker holds no goal, or one linked to another item.
  void checkGoalWorkers(Engine::cStream& stream);

  // Tests set up lists the game never makes through it.
  friend struct GameControllerAccess;

  int32_t itemCounter = 0;
  RunningItems runningItems;
  ItemPtr autoProgressItem;
  std::list<GoalPtr> goals;
  bool started_ = false;
  int droppedOnLoad_ = 0;
  // Pile types found without a record this level, each told once.
  std::set<int> reportedPileTypes_;
};
