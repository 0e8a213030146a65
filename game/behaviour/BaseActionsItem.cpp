// The composite's turn-taking. A child may finish or cancel inside its own
// start, so the composite's own flags are settled only after the child returns.
#include "game/behaviour/BaseActionsItem.h"

#include <algorithm>

#include <boost/bind/bind.hpp>

#include "game/behaviour/ActionItemFactory.h"
#include "game/model/SaveStream.h"

namespace {

// The smallest record an item can have: kind id and the two flags.
constexpr uint32_t kItemHeaderBytes = 6;

} // namespace

BaseActionsItem::BaseActionsItem() : ActionItem(0) {}

BaseActionsItem::~BaseActionsItem() { disconnectChild(); }

void BaseActionsItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  cSaveStream::writeInt(stream, static_cast<int32_t>(queue_.size()));
  for (const ActionItemPtr& child : queue_) child->save(stream, unitIds);
}

void BaseActionsItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  const int32_t count = cSaveStream::readCount(stream, kItemHeaderBytes);
  for (int32_t i = 0; i < count; ++i) queue_.push_back(readActionItem(stream, units, nesting_ + 1));
  if (!queue_.empty()) {
    current_ = queue_.front();
    connectChild(current_);
  }
}

void BaseActionsItem::start() {
  ended_ = false;
  startNext();
  // Its last child may have finished (or been cancelled) inside its start: the
  // composite has then ended and is told to nobody as started.
  if (ended_) return;
  ActionItem::start();
}

void BaseActionsItem::startNext() {
  if (current_ || queue_.empty()) return;
  current_ = queue_.front();
  connectChild(current_);
  ActionItemPtr child = current_;
  child->start();
  if (current_) setRunning(true);
}

void BaseActionsItem::stop() {
  if (current_) {
    current_->stop();
    current_.reset();
  }
  stopQueued();
}

bool BaseActionsItem::update() {
  if (isPaused()) return true;
  // Held for the step: an item that finishes may drop the composite's last
  // reference to it before its update returns.
  if (const ActionItemPtr running = current_) running->update();
  return false;
}

bool BaseActionsItem::actsOn(const UnitPtr& unit) const {
  if (current_ && current_->actsOn(unit)) return true;
  for (const ActionItemPtr& child : queue_) {
    if (child->actsOn(unit)) return true;
  }
  return false;
}

void BaseActionsItem::addGoalWorkers(std::vector<UnitPtr>& workers) const {
  if (current_) current_->addGoalWorkers(workers);
  for (const ActionItemPtr& child : queue_) {
    if (child != current_) child->addGoalWorkers(workers);
  }
}

void BaseActionsItem::discard() {
  if (current_ && std::find(queue_.begin(), queue_.end(), current_) == queue_.end()) current_->discard();
  for (const ActionItemPtr& child : queue_) child->discard();
}

void BaseActionsItem::cancel() {
  if (current_) {
    disconnectChild();
    ActionItemPtr child = current_;
    child->cancel();
    current_.reset();
  }
  stopQueued();
  ended_ = true;
  ActionItem::cancel();
}

void BaseActionsItem::addItem(const ActionItemPtr& item) {
  queue_.push_back(item);
  itemAdded(this, item);
}

void BaseActionsItem::removeItem(const ActionItemPtr& item) {
  const int index = indexOf(item);
  if (index < 0 || item == current_) return;
  removeAt(index);
  itemRemoved(this, item);
  item->stop();
}

int BaseActionsItem::indexOf(const ActionItemPtr& item) const {
  for (size_t i = 0; i < queue_.size(); ++i) {
    if (queue_[i] == item) return static_cast<int>(i);
  }
  return -1;
}

void BaseActionsItem::removeAt(int index) { queue_.erase(queue_.begin() + index); }

void BaseActionsItem::connectChild(const ActionItemPtr& child) {
  using boost::placeholders::_1;
  finishedConnection_ = child->connectFinished(boost::bind(&BaseActionsItem::onChildFinished, this, _1));
  cancelledConnection_ = child->connectCancelled(boost::bind(&BaseActionsItem::onChildCancelled, this, _1));
}

void BaseActionsItem::disconnectChild() {
  finishedConnection_.disconnect();
  cancelledConnection_.disconnect();
}

void BaseActionsItem::onChildFinished(const ActionItemPtr&) {
  if (!current_) return;
  disconnectChild();
  current_->stop();
  current_.reset();
  queue_.pop_front();
  if (!queue_.empty()) {
    startNext();
  } else {
    ended_ = true;
    finish();
  }
}

void BaseActionsItem::onChildCancelled(const ActionItemPtr&) { cancel(); }

void BaseActionsItem::stopQueued() {
  const std::deque<ActionItemPtr> queued = std::move(queue_);
  queue_.clear();
  for (const ActionItemPtr& child : queued) child->stop();
}
