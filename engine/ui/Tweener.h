#pragma once
// Engine::tween::Tweener: the running tweens of one owner, advanced when the
// owner steps it with a frame time. Tweens and signal slots may add and remove
// tweens at any time, also from inside a step.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/ui/TweenerParam.h"

namespace Engine {
namespace tween {

class Tweener {
public:
  using TweenPtr = std::shared_ptr<TweenerParam>;
  using Signal = TweenerParam::Signal;

  Tweener();
  Tweener(const Tweener&) = delete;
  Tweener& operator=(const Tweener&) = delete;
  // Releases the tweens, then the signals.
  ~Tweener();

  // Appends tween (null is ignored). A tween added twice runs twice per step.
  // A tween added during a step first runs in the next step. A tween added
  // again after it was removed goes on from where it stopped; it is not reset.
  void addTween(const TweenPtr& tween);
  // Removes every entry of tween; a tween that is not listed is ignored. An
  // entry removed during a step is not run for the rest of that step.
  void removeTween(TweenPtr tween);
  // Advances every tween listed when the step begins, in order of addition, by
  // dt seconds; see Tweener.cpp for the order of hooks and signals.
  void step(float dt);

  // Fired for every tween this Tweener starts, steps and completes, after the
  // tween's own hook and signal. Each made when first asked for: firing even
  // an empty signal locks and walks it, once per tween and step.
  Signal& startSignal() { return TweenerParam::made(startSignal_); }
  Signal& stepSignal() { return TweenerParam::made(stepSignal_); }
  Signal& completeSignal() { return TweenerParam::made(completeSignal_); }

  // The listed tweens in order of addition, duplicates included.
  std::vector<TweenPtr> getTweens() const;
  size_t size() const { return entries_.size() - removed_; }
  bool empty() const { return size() == 0; }

private:
  // A list entry. serial grows with every addition, so the list stays sorted
  // by it and an entry removed and added again (even of the same tween) is a
  // new entry. A removed entry loses its tween at once but keeps its place
  // until the list is compacted: removing stays cheap however long the list.
  struct Entry {
    TweenPtr tween;
    uint64_t serial;
  };
  // Whether the entry of serial is still listed, for a walk that asks for
  // growing serials: cursor is where the last answer was found, so the walk
  // moves through the list once instead of searching it for every entry (a
  // quake lists two legs per shaking unit).
  bool isListedFrom(size_t& cursor, uint64_t serial) const;
  void run(const TweenPtr& tween, uint64_t serial, float dt, size_t& cursor);
  // Drops the removed entries once they are half the list.
  void compactIfSparse();
  std::unique_ptr<Signal> startSignal_;
  std::unique_ptr<Signal> stepSignal_;
  std::unique_ptr<Signal> completeSignal_;
  std::vector<Entry> entries_;
  // The serials of each tween's listed entries.
  std::unordered_multimap<const TweenerParam*, uint64_t> serials_;
  // Entries of entries_ that were removed and not compacted yet.
  size_t removed_ = 0;
  uint64_t nextSerial_ = 0;
  // The step's copy of the list, kept to reuse its storage from step to step;
  // a step nested inside a slot finds it taken and uses its own.
  std::vector<Entry> spareSnapshot_;
};

} // namespace tween
} // namespace Engine
