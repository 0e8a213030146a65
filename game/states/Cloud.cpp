// One drifting cloud; see Cloud.h.
#include "game/states/Cloud.h"

#include <cmath>

#include "engine/core/FromString.h"
#include "engine/platform/Timer.h"

cCloud::cCloud(Engine::cView* parent) : Engine::cPicture(parent) {}

cCloud::~cCloud() = default;

void cCloud::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cPicture::loadXML(node);
  Engine::fromString(speed_, node->getAttribute(L"Speed"));
  Engine::fromString(type_, node->getAttribute(L"type"));
}

// Taking the absolute value first makes repeated calls harmless: -30 pointed left stays -30.
void cCloud::setDirection(bool leftward) { speed_ = leftward ? -std::fabs(speed_) : std::fabs(speed_); }

void cCloud::update() {
  // Clouds of a hidden layer stand still; prototypes never move.
  if (!isVisible() || !isEnabled()) return;
  Engine::cPicture::update();
  const float halfWidth = getSize().x * 0.5f;
  const float x = getPosition().x;
  // The position counts as the cloud's centre, so one 200 wide goes once x passes 1124 moving
  // right or -100 moving left. At speed 0 it is never removed.
  if ((speed_ > 0.0f && x - halfWidth > SCREEN_WIDTH) || (speed_ < 0.0f && x + halfWidth < 0.0f)) {
    // Deletion is only queued, so the object can still be moved below.
    Engine::cView::deleteLater(this);
  }
  setPosition(Engine::cVector2(x + Engine::scaledFrameTime() * speed_, getPosition().y));
}
