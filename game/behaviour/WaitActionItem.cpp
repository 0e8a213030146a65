// Holding a unit in a state for a while.
#include "game/behaviour/WaitActionItem.h"

#include <cmath>
#include <string>

#include "engine/platform/Timer.h"
#include "game/model/SaveStream.h"

namespace {

// Reads one time of the record; field completes the description, as in "wait item's elapsed time",
// that goes with the read.
float readTime(Engine::cStream& stream, const char* field) {
  return cSaveStream::readFiniteFloat(stream, std::string("wait item's ") + field);
}

} // namespace

WaitActionItem::WaitActionItem() : ActionItem(kKind) {}

WaitActionItem::WaitActionItem(const UnitPtr& unit, eUnitState state, float duration)
    : ActionItem(kKind), unit_(unit), duration_(duration), state_(state) {}

void WaitActionItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  writeUnit(stream, unitIds, unit_);
  cSaveStream::writeFloat(stream, elapsed_);
  cSaveStream::writeFloat(stream, duration_);
  cSaveStream::writeInt(stream, state_);
}

void WaitActionItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  unit_ = readUnit(stream, units, true);
  elapsed_ = readTime(stream, "elapsed time");
  duration_ = readTime(stream, "duration");
  const int32_t state = cSaveStream::readInt(stream);
  // The stored number must lie from 0 to kUnitStateCount - 1 before it may become an eUnitState.
  if (state < 0 || state >= kUnitStateCount) {
    cSaveStream::refuse(stream, "wait item with unit state " + std::to_string(state));
  }
  state_ = static_cast<eUnitState>(state);
}

void WaitActionItem::start() {
  // The state is applied here and not in load, which only restores the fields.
  if (unit_) unit_->setState(state_);
  ActionItem::start();
}

// Adds the scaled frame time until the duration is reached, then cuts off the excess: with a
// duration of 2, 1.75 + 0.5 gives 2.25, which is stored as 2. A duration of 0 ends at the first
// unpaused update. The result is false whether or not the wait has ended.
bool WaitActionItem::update() {
  if (isPaused()) return true;
  elapsed_ += Engine::scaledFrameTime();
  if (elapsed_ >= duration_) {
    elapsed_ = duration_;
    finish();
  }
  return false;
}

void WaitActionItem::finish() {
  // The unit goes to USTATE_IDLE, not back to the state it had before the wait.
  if (unit_) unit_->setState(USTATE_IDLE);
  ActionItem::finish();
}
