#pragma once
// cPathPyro: a particle effect that travels along up to 16 points of its layout
// (offsets from its start) at a fixed speed, waits a while at the last one and
// then deletes itself. Owned by the view tree.

#include <array>
#include <string>

#include "engine/core/Vector2.h"
#include "engine/ui/Pyro.h"

class cPathPyro : public Engine::cPyro {
public:
  static constexpr int MAX_POINTS = 16;

  // Loads layout through the resource manager (its errors pass out), starts the
  // effect with no life limit and places it at the path's start.
  cPathPyro(Engine::cView* parent, const Engine::cVector2& start, const std::string& layout);
  ~cPathPyro() override;

  // The particle control's keys, then "Speed", "Delay" (0 when absent) and the
  // "position" of the first 16 children of "PtList".
  void loadXML(const Engine::XmlNodePtr& node) override;
  // The effect's own update, then one step along the path or of the wait.
  void update() override;

  int getPointCount() const { return pointCount_; }
  int getCurrentPoint() const { return currentPoint_; }
  const Engine::cVector2& getPoint(int index) const { return points_[index]; }
  float getSpeed() const { return speed_; }
  float getDelay() const { return delay_; }
  const Engine::cVector2& getVelocity() const { return velocity_; }

private:
  // Aims from the current point at the next one; segments of no length, and
  // every segment when there is no speed, are passed at once.
  void beginSegment();

  int pointCount_ = 0;
  int currentPoint_ = 0;
  float segmentTime_ = 0.0f;
  float delay_ = 0.0f;
  float speed_ = 0.0f;
  Engine::cVector2 velocity_;
  std::array<Engine::cVector2, MAX_POINTS> points_{};
};
