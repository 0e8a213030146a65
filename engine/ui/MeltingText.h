#pragma once
// Engine::cMeltingText: a floating "+N" text. It rises at Speed points per
// second, stays opaque for ShowingTime seconds, fades out over the rest of its
// Lifespan, then hides, disables and queues itself for deletion; its creator
// keeps no pointer to it.

#include <string>

#include "engine/ui/Text.h"

namespace Engine {

class cMeltingText : public cText {
public:
  // With a non-empty layoutPath, loads itself from that data document (fetched
  // hash-keyed through the resource manager, whose exceptions pass out).
  cMeltingText(cView* parent, const std::string& layoutPath);
  ~cMeltingText() override;

  // The text's update, then one step of rising and fading by the scaled frame
  // time.
  void update() override;
  // The text's attributes, then "Lifespan", "Speed", "ShowingTime" (seconds,
  // points per second).
  void loadXML(const XmlNodePtr& node) override;

  float getLifespan() const { return lifespan_; }
  void setLifespan(float seconds) { lifespan_ = seconds; }
  float getShowingTime() const { return showingTime_; }
  void setShowingTime(float seconds) { showingTime_ = seconds; }
  float getSpeed() const { return speed_; }
  void setSpeed(float pointsPerSecond) { speed_ = pointsPerSecond; }
  // Seconds since the first update.
  float getAge() const { return age_; }

private:
  float lifespan_ = 1.5f;
  float showingTime_ = 1.0f;
  float speed_ = 50.0f;
  float age_ = 0.0f;
};

} // namespace Engine
