#pragma once
// cArrowHint: a picture that bobs beside a point of the level to draw the eye to
// it. Its layout gives the two ends of the swing (offsets from the anchor) and
// the period; at load the arrow turns to face the screen's middle, mirroring
// its picture and its swing ends on the left and upper halves.

#include "engine/core/Vector2.h"
#include "engine/ui/Picture.h"

class cArrowHint : public Engine::cPicture {
public:
  cArrowHint(const Engine::cVector2& anchor, Engine::cView* parent);

  // The picture's keys, "PointerLeftUp", "PointerRightDown", "PointerPeriod";
  // the swing restarts, and the facing is decided from the present anchor
  // against the graphics' configured size (0 x 0 without graphics).
  void loadXML(const Engine::XmlNodePtr& node) override;
  // The picture's update, then one swing step. A period of 0 or less does not
  // swing: the arrow stands at the middle of its two ends.
  void update() override;

  // A new anchor with the swing restarted; the facing stays as loaded.
  void setAnchor(const Engine::cVector2& anchor);
  const Engine::cVector2& getAnchor() const { return anchor_; }
  const Engine::cVector2& getPointerLeftUp() const { return pointerLeftUp_; }
  const Engine::cVector2& getPointerRightDown() const { return pointerRightDown_; }
  float getPeriod() const { return period_; }
  float getTime() const { return time_; }

private:
  Engine::cVector2 pointerLeftUp_;
  Engine::cVector2 pointerRightDown_;
  Engine::cVector2 anchor_;
  float period_ = 0.0f;
  float time_ = 0.0f;
};
