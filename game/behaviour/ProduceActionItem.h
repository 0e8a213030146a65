#pragma once
// ProduceActionItem (kind 5): one timed production run of a unit. It counts the
// ProduceTime of the unit's current upgrade with a bar over the unit, then puts
// the upgrade's ResOut into a pile (a unit whose type is named after the first
// output resource) attached to the producer, unless the producer still holds
// one. A run that starts while the unit is being upgraded waits paused until
// the upgrade ends. Record: the header, int32 unit number, float elapsed,
// float duration.

#include <cstdint>

#include "game/behaviour/ActionItem.h"

class ProduceActionItem : public ActionItem {
public:
  static constexpr int32_t kKind = 5;

  ProduceActionItem();
  explicit ProduceActionItem(const UnitPtr& unit);

  void save(Engine::cStream& stream, const UnitIds& unitIds) override;
  // cSaveFormatError for a unit number outside the units, a time that is not
  // finite, or a unit that can show no bar (its view has no description). A
  // unit that had left the level (-1) reads as gone, without a bar.
  void load(Engine::cStream& stream, const Units& units) override;
  void start() override;
  // The unit produces again, then the run goes on.
  void resume() override;
  bool update() override;
  // A plant goes idle; the bar goes; the output becomes a pile; then the run
  // ends. A unit that has left the level gets neither state nor pile, and a run
  // whose unit has gone ends so at its next update.
  void finish() override;

  // Goes on with a run of target that waits behind an upgrade. The upgrade item
  // calls it when it finishes or is cancelled, after it has set the target's
  // new level and state; nothing happens when no run of target waits.
  static void resumePausedRun(const UnitPtr& target);

  // The bar's value in percent: full for a duration of 0 or less, whose run ends
  // at once.
  static float percentOf(float elapsed, float duration);

  const UnitPtr& getUnit() const { return unit_; }
  float getElapsed() const { return elapsed_; }
  float getDuration() const { return duration_; }

private:
  void makePile();

  UnitPtr unit_;
  float elapsed_ = 0.0f;
  float duration_ = 0.0f;
};
