#pragma once
// BaseActionsItem: the composite item (kind 0). Runs its children one after
// another, finishes after the last and cancels itself when a child is
// cancelled. Its record: the header, a uint32 child count, the children's
// records front first; the running child stays at the front until it finishes.

#include <deque>

#include <boost/signals2/connection.hpp>

#include "game/behaviour/ActionItem.h"

class BaseActionsItem : public ActionItem {
public:
  using ChildSignal = boost::signals2::signal<void(BaseActionsItem*, ActionItemPtr)>;

  // The recipes nest composites two deep; a save nesting deeper is refused.
  static constexpr int kMaxNesting = 4;

  BaseActionsItem();
  ~BaseActionsItem() override;

  void save(Engine::cStream& stream, const UnitIds& unitIds) override;
  // Children come back with their saved flags; the front becomes current again
  // without being started.
  void load(Engine::cStream& stream, const Units& units) override;
  void start() override;
  void stop() override;
  bool update() override;
  void cancel() override;
  // Through its current and queued children.
  bool actsOn(const UnitPtr& unit) const override;
  // Through its current and queued children.
  void addGoalWorkers(std::vector<UnitPtr>& workers) const override;
  // Through its current and queued children.
  void discard() override;

  void addItem(const ActionItemPtr& item);
  void removeItem(const ActionItemPtr& item);
  void startNext();
  ActionItemPtr getCurrent() const { return current_; }
  int indexOf(const ActionItemPtr& item) const;
  const std::deque<ActionItemPtr>& getQueue() const { return queue_; }

  // How deep this composite sits inside others (0 at the top); set by the
  // record reader before load.
  void setNesting(int nesting) { nesting_ = nesting; }

  ChildSignal itemAdded;
  ChildSignal itemRemoved;

private:
  void connectChild(const ActionItemPtr& child);
  void disconnectChild();
  void onChildFinished(const ActionItemPtr& child);
  void onChildCancelled(const ActionItemPtr& child);
  void stopQueued();
  void removeAt(int index);

  std::deque<ActionItemPtr> queue_;
  ActionItemPtr current_;
  boost::signals2::scoped_connection finishedConnection_;
  boost::signals2::scoped_connection cancelledConnection_;
  int nesting_ = 0;
  bool ended_ = false;  // finished or cancelled since the last start
};
