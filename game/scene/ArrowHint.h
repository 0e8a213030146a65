#pragma once
// cArrowHint: an arrow picture that bobs beside a point of the level to draw the
// player's eye to it.

#include "engine/core/Vector2.h"
#include "engine/ui/Picture.h"

class cArrowHint : public Engine::cPicture {
public:
  cArrowHint(const Engine::cVector2& anchor, Engine::cView* parent);

  void loadXML(const Engine::XmlNodePtr& node) override;
  // One swing step.
  void update() override;
  // Points the arrow at a new point and restarts its swing.
  void setAnchor(const Engine::cVector2& anchor);
  const Engine::cVector2& getAnchor() const { return anchor_; }

private:
  Engine::cVector2 anchor_;
  float time_ = 0.0f;
};
