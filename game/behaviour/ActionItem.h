#pragma once
// ActionItem: one step of what a unit does for a goal (or the level by itself),
// started once, stepped once a frame and ended by finish or cancel, each told
// through its signal with the item itself. Owned through shared pointers only.
// Records: int32 kind id, running and paused bytes, then the kind's fields.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include "game/behaviour/LoadedUnits.h"
#include "game/model/Unit.h"

namespace Engine {
class cStream;
}
class cUnitProgress;

class ActionItem : public boost::enable_shared_from_this<ActionItem> {
public:
  using ItemPtr = boost::shared_ptr<ActionItem>;
  using ItemSignal = boost::signals2::signal<void(ItemPtr)>;
  using UnitIds = std::map<UnitPtr, int>;
  using Units = LoadedUnits;

  static constexpr int32_t kKindCount = 23;

  explicit ActionItem(int32_t kindId);
  ActionItem(const ActionItem&) = delete;
  ActionItem& operator=(const ActionItem&) = delete;
  // Never deletes the bar: the view tree owns it.
  virtual ~ActionItem();

  // The header; kinds append their fields.
  virtual void save(Engine::cStream& stream, const UnitIds& unitIds);
  // The two flags (the kind id was read by whoever made the item).
  virtual void load(Engine::cStream& stream, const Units& units);
  // A bar over the unit under the level view. Makes no bar for a unit that has
  // left the level; otherwise throws "ActionItem::progressOn(): unit's view type
  // is not defined" (const char*) without a view description.
  virtual void progressOn(const UnitPtr& unit);
  virtual void setProgress(float value);
  virtual void progressOff();
  virtual void start();
  virtual void stop() {}
  virtual void pause() { paused_ = true; }
  virtual void resume() { paused_ = false; }
  // Returns the paused flag (nobody uses it).
  virtual bool update() { return paused_; }
  virtual void cancel();
  // Ends the unit's goal and, unless noNextGoal, hands out the next ones; onIdle
  // when the unit got none. Throws "ActionItem::updateActiveGoal(): active goal
  // is 0" (const char*) when the unit has no goal.
  virtual void updateActiveGoal(const UnitPtr& unit, bool noNextGoal);
  virtual void onIdle() {}
  // True when the item walks or works with the unit: a resumed goal finds the
  // loaded composite of its worker this way. Kinds that hold a unit say so.
  virtual bool actsOn(const UnitPtr& /*unit*/) const { return false; }
  // Appends the units whose goal the item's end ends: a resumed item needs
  // that goal there, held by its composite. Kinds that end one say so.
  virtual void addGoalWorkers(std::vector<UnitPtr>& /*workers*/) const {}
  // The item was read back but is dropped unstarted (a unit it needs has left
  // the level): kinds let go of what they put on the field for it.
  virtual void discard() {}
  // After a load, a step of a running composite (trip) puts back what the save
  // does not hold of that trip; the controller says which steps it asks.
  virtual void restoreTrip(const ItemPtr& /*trip*/) {}

  // The end of the item, through any pointer the kind's own: a kind does its
  // end and then calls ActionItem::finish, which clears the running flag and
  // tells the finished signal.
  virtual void finish();
  bool isRunning() const { return running_; }
  bool isPaused() const { return paused_; }
  int32_t getKindId() const { return kindId_; }
  cUnitProgress* getProgressBar() const { return progress_; }

  boost::signals2::connection connectStarted(const ItemSignal::slot_type& slot);
  boost::signals2::connection connectFinished(const ItemSignal::slot_type& slot);
  boost::signals2::connection connectCancelled(const ItemSignal::slot_type& slot);

  // A unit reference of a record: its number in the save, -1 for none where
  // allowed, and -1 too for a unit that has left the level. Reading refuses a
  // number outside the units read back with cSaveFormatError. A -1 where the
  // record needs a unit reads as a stand-in unit that has already left the
  // level, and is counted in the load's units (see LoadedUnits).
  static void writeUnit(Engine::cStream& stream, const UnitIds& unitIds, const UnitPtr& unit);
  static UnitPtr readUnit(Engine::cStream& stream, const Units& units, bool allowNone);

protected:
  void setRunning(bool running) { running_ = running; }
  // A bar the kind made itself; progressOff deletes it as it does its own.
  void setProgressBar(cUnitProgress* bar) { progress_ = bar; }

private:
  bool running_ = false;
  bool paused_ = false;
  int32_t kindId_;
  cUnitProgress* progress_ = nullptr;
  ItemSignal started_;
  ItemSignal finished_;
  ItemSignal cancelled_;
};

using ActionItemPtr = boost::shared_ptr<ActionItem>;

// A slot shape for the item signals that ignores the item.
void callIgnoringItem(const ActionItemPtr& item, const std::function<void()>& function);
