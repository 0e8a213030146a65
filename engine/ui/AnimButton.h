#pragma once
// Engine::cAnimButton: a button that shows its state as one frame of its own
// animation ("frame_normal", "frame_hover", "frame_pressed", "frame_disabled";
// 0 by default). The animation clock does not run by itself.

#include "engine/ui/ButtonPrototype.h"

namespace Engine {

class cAnimButton : public cButtonPrototype {
public:
  explicit cAnimButton(cView* parent = nullptr);
  // The prototype's copy and the four frame numbers.
  cAnimButton(const cAnimButton& other) = default;
  cAnimButton& operator=(const cAnimButton&) = delete;

  // The prototype's loader, the frame numbers; stops the clock and starts in
  // state 1 when effectively enabled, else 0.
  void loadXML(const XmlNodePtr& node) override;
  // Moves the clock to the frame of state; other values change nothing.
  void applyState(int state) override;

  unsigned getNormalFrame() const { return normalFrame_; }
  unsigned getPressedFrame() const { return pressedFrame_; }
  unsigned getHoverFrame() const { return hoverFrame_; }
  unsigned getDisabledFrame() const { return disabledFrame_; }

private:
  unsigned normalFrame_ = 0;
  unsigned pressedFrame_ = 0;
  unsigned hoverFrame_ = 0;
  unsigned disabledFrame_ = 0;
};

} // namespace Engine
