// Particle effects that travel along a path.
#include "game/scene/PathPyro.h"

#include "engine/core/FromString.h"
#include "engine/core/String.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Timer.h"

// Moves a particle effect along the points of its layout and removes it at the end. The
// constructor loads the points, shifts them by the start and aims along the first segment; update
// then moves by velocity_ until segmentTime_ runs out and lets beginSegment aim again. From the
// last point on, update only counts delay_ down.
cPathPyro::cPathPyro(Engine::cView* parent, const Engine::cVector2& start, const std::string& layout)
    : Engine::cPyro(parent) {
  loadXML(Engine::requireDocument(layout, "cPathPyro"));
  play(false);
  for (int i = 0; i < pointCount_; ++i) points_[i] = points_[i] + start;
  currentPoint_ = 0;
  if (pointCount_ == 0) {
    setPosition(start);
    return;
  }
  setPosition(points_[0]);
  const float length = pointCount_ >= 2 ? (points_[1] - points_[0]).length() : 0.0f;
  // With no first segment to travel, segmentTime_ stays 0, so the next update moves on to the
  // following point or, with a single point, begins the wait.
  if (!(length > 0.0f)) {
    setPosition(start);
    return;
  }
  if (!(speed_ > 0.0f)) {
    // Without a speed the path is passed at once.
    currentPoint_ = pointCount_ - 1;
    setPosition(points_[currentPoint_]);
    return;
  }
  // A segment 300 long at speed 100 takes 3 seconds.
  segmentTime_ = length / speed_;
  velocity_ = (points_[1] - points_[0]) * (speed_ / length);
}

cPathPyro::~cPathPyro() = default;

void cPathPyro::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cPyro::loadXML(node);
  Engine::fromString(speed_, node->getAttribute(L"Speed"));
  Engine::fromString(delay_, node->getAttribute(L"Delay"));
  Engine::XmlNodePtr list;
  if (!node->getChild(L"PtList", list) || !list) return;
  pointCount_ = 0;
  for (uint32_t i = 0; i < list->getChildCount() && pointCount_ < MAX_POINTS; ++i) {
    Engine::XmlNodePtr point;
    // A child that cannot be read takes no place in points_, so the path stays without gaps.
    if (!list->getChildAt(i, point)) continue;
    Engine::cVector2 position;
    Engine::fromString(position, point->getAttribute(L"position"));
    points_[pointCount_++] = position;
  }
}

void cPathPyro::beginSegment() {
  while (currentPoint_ <= pointCount_ - 2) {
    const Engine::cVector2 step = points_[currentPoint_ + 1] - points_[currentPoint_];
    const float length = step.length();
    if (length > 0.0f && speed_ > 0.0f) {
      segmentTime_ = length / speed_;
      velocity_ = step * (speed_ / length);
      return;
    }
    ++currentPoint_;
  }
  velocity_ = Engine::cVector2();
  segmentTime_ = 0.0f;
}

void cPathPyro::update() {
  Engine::cPyro::update();
  const float step = Engine::scaledFrameTime();
  // With no point or a single one this holds from the first frame, so the effect only waits.
  if (currentPoint_ >= pointCount_ - 1) {
    if (delay_ > 0.0f) delay_ -= step;
    if (!(delay_ > 0.0f)) Engine::cView::deleteLater(this);
    return;
  }
  segmentTime_ -= step;
  Engine::cVector2 position = getPosition() + velocity_ * step;
  if (segmentTime_ <= 0.0f) {
    ++currentPoint_;
    if (currentPoint_ <= pointCount_ - 2) {
      // Snapping to the point keeps a long frame's overshoot from bending the next segment; the
      // time left over is dropped.
      position = points_[currentPoint_];
      beginSegment();
      // Zero-length segments were passed at once: stand on the point reached.
      if (currentPoint_ >= pointCount_ - 1) position = points_[currentPoint_];
    }
  }
  setPosition(position);
}
