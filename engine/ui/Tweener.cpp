// Stepping of tweens. The step walks a copy of the list taken when it begins,
// because every hook and slot may add or remove tweens (the owner's own
// handlers remove other tweens from the complete signal).
#include "engine/ui/Tweener.h"

#include <algorithm>

namespace Engine {
namespace tween {

Tweener::Tweener() = default;

Tweener::~Tweener() {
  entries_.clear();
  serials_.clear();
  spareSnapshot_.clear();
}

namespace {

template <typename Entries>
auto findEntry(Entries& entries, uint64_t serial) {
  const auto it = std::lower_bound(entries.begin(), entries.end(), serial,
                                   [](const auto& entry, uint64_t s) { return entry.serial < s; });
  return it != entries.end() && it->serial == serial ? it : entries.end();
}

} // namespace

void Tweener::addTween(const TweenPtr& tween) {
  if (!tween) return;
  entries_.push_back({tween, nextSerial_});
  serials_.emplace(tween.get(), nextSerial_);
  ++nextSerial_;
}

void Tweener::removeTween(TweenPtr tween) {
  // By value: the caller's handle may be one of the entries released here.
  const auto range = serials_.equal_range(tween.get());
  if (range.first == range.second) return;
  for (auto it = range.first; it != range.second; ++it) {
    const auto entry = findEntry(entries_, it->second);
    if (entry == entries_.end()) continue;
    entry->tween.reset();
    ++removed_;
  }
  serials_.erase(range.first, range.second);
  compactIfSparse();
}

void Tweener::compactIfSparse() {
  if (removed_ < 16 || removed_ * 2 < entries_.size()) return;
  // Order is kept, so the list stays sorted by serial.
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& entry) { return !entry.tween; }),
                 entries_.end());
  removed_ = 0;
}

std::vector<Tweener::TweenPtr> Tweener::getTweens() const {
  std::vector<TweenPtr> tweens;
  tweens.reserve(size());
  for (const Entry& entry : entries_) {
    if (entry.tween) tweens.push_back(entry.tween);
  }
  return tweens;
}

bool Tweener::isListedFrom(size_t& cursor, uint64_t serial) const {
  // The list is sorted by serial. Past the cursor's entry the serial cannot lie
  // before it; a compaction since the last answer can have moved it behind.
  if (cursor >= entries_.size() || entries_[cursor].serial > serial) {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), serial,
                                     [](const Entry& entry, uint64_t s) { return entry.serial < s; });
    cursor = static_cast<size_t>(it - entries_.begin());
  } else {
    while (cursor < entries_.size() && entries_[cursor].serial < serial) ++cursor;
  }
  return cursor < entries_.size() && entries_[cursor].serial == serial && entries_[cursor].tween != nullptr;
}

void Tweener::step(float dt) {
  if (empty()) return;

  // The entries listed now, in order, duplicates included. The storage is
  // borrowed from spareSnapshot_ and given back when the step ends, also when
  // a slot throws; a step nested in a slot finds it taken and allocates.
  class Snapshot {
  public:
    Snapshot(std::vector<Entry>& spare, const std::vector<Entry>& entries) : spare_(spare) {
      entries_.swap(spare_);
      entries_.assign(entries.begin(), entries.end());
    }
    ~Snapshot() {
      entries_.clear();  // drops the snapshot's hold on the tweens
      if (entries_.capacity() > spare_.capacity()) spare_.swap(entries_);
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    const std::vector<Entry>& entries() const { return entries_; }

  private:
    std::vector<Entry>& spare_;
    std::vector<Entry> entries_;
  };
  const Snapshot snapshot(spareSnapshot_, entries_);

  size_t cursor = 0;
  for (const Entry& entry : snapshot.entries()) {
    // Removed by an earlier tween's hooks or slots in this step.
    if (!isListedFrom(cursor, entry.serial)) continue;
    run(entry.tween, entry.serial, dt, cursor);
  }
}

// One entry's share of the step. tween is held by the snapshot for the whole
// call, so hooks and slots may remove it from the list.
void Tweener::run(const TweenPtr& tween, uint64_t serial, float dt, size_t& cursor) {
  TweenerParam& param = *tween;
  if (!param.started_) {
    param.onStart();
    TweenerParam::fire(param.startSignal_, tween);
    TweenerParam::fire(startSignal_, tween);
    param.started_ = true;
    // Removed by its own start handlers: it does not advance.
    if (!isListedFrom(cursor, serial)) return;
  }

  param.elapsed_ += dt;
  if (!param.running_) {
    // The time beyond the delay is dropped; the values first move next step.
    if (param.delay_ < param.elapsed_) {
      param.running_ = true;
      param.elapsed_ = 0;
    }
    return;
  }

  // Clamped so the last update writes the final values.
  if (param.elapsed_ > param.duration_) param.elapsed_ = param.duration_;
  param.updateValues();
  param.onStep();
  TweenerParam::fire(param.stepSignal_, tween);
  TweenerParam::fire(stepSignal_, tween);
  if (param.elapsed_ == param.duration_) {
    param.onComplete();
    TweenerParam::fire(param.completeSignal_, tween);
    TweenerParam::fire(completeSignal_, tween);
    removeTween(tween);
  }
}

} // namespace tween
} // namespace Engine
