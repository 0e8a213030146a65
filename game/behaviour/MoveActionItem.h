#pragma once
// MoveActionItem (kind 4): walks a unit along its path, one cell-to-cell segment
// of a uniform cubic B-spline at a time (at most one per frame), timed by the
// grid's step costs; the unit keeps its cell until finish or cancel, and a hero
// pulls its tools behind it. The record keeps only the path's two ends.

#include <cstdint>

#include "engine/core/Vector2.h"
#include "game/behaviour/ActionItem.h"
#include "game/behaviour/SplineSegment.h"
#include "game/model/Path.h"

class MoveActionItem : public ActionItem {
public:
  static constexpr int32_t kKind = 4;

  MoveActionItem();
  // A missing path counts as an empty one: the move finishes at its start.
  MoveActionItem(const UnitPtr& unit, const PathPtr& path, int32_t movingState, const Engine::cVector2& endOffset);

  // A move without path cells is saved with the ends it was read with, else
  // standing on its unit's cell.
  void save(Engine::cStream& stream, const UnitIds& unitIds) override;
  // cSaveFormatError for a negative segment index or a float that is not
  // finite. The walk goes on from where the unit stands; when the path found
  // again is too short for the saved segment, the next update finishes it.
  void load(Engine::cStream& stream, const Units& units) override;
  void start() override;
  // Drops the unit.
  void stop() override;
  bool update() override;
  void cancel() override;
  // The state the hero's tool takes when the walk starts (3, "move", unless set).
  virtual void setAttachState(int32_t state) { attachState_ = state; }
  // Puts the unit on its destination (unless the path is empty), idle, and hides
  // the goal tick of its goal's target; then ends.
  void finish() override;

  bool actsOn(const UnitPtr& unit) const override { return unit && unit == unit_; }
  const UnitPtr& getUnit() const { return unit_; }
  const PathPtr& getPath() const { return path_; }
  int32_t getSegmentIndex() const { return segmentIndex_; }
  float getSegmentTime() const { return segmentTime_; }
  float getSegmentDuration() const { return segmentDuration_; }
  int32_t getAttachState() const { return attachState_; }
  int32_t getMovingState() const { return movingState_; }
  const Engine::cVector2& getEndOffset() const { return endOffset_; }
  const Engine::cVector2& getHeadingPoint() const { return headingPoint_; }
  const cSplineSegment& getCurve() const { return curve_; }
  // The point the walk was last drawn at: origin + curve(time / duration).
  Engine::cVector2 getCurvePoint() const;

private:
  int cellCount() const { return path_ ? static_cast<int>(path_->size()) : 0; }
  void setupSegment(int index);
  void applyPosition();
  void pullAttaches(const Engine::cVector2& prev);

  UnitPtr unit_;
  PathPtr path_;
  int32_t segmentIndex_ = 0;
  int32_t movingState_ = 0;
  float segmentTime_ = 0.0f;
  float segmentDuration_ = 0.0f;
  Engine::cVector2 headingPoint_;
  Engine::cVector2 endOffset_;
  Engine::cVector2 segmentOrigin_;
  cSplineSegment curve_;
  int32_t attachState_ = 3;
  Engine::cVector2 startCentre_;
  // The ends a record named, kept for saving again when no path was found.
  bool hasSavedEnds_ = false;
  cPoint savedFirst_;
  cPoint savedLast_;
};
