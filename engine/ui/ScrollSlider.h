#pragma once
// Engine::cScrollSlider: the slider of a scroll box, a button that is its box's
// child. Pressing it starts the box's drag, the left button's release ends it,
// and hiding it ends a drag in progress.

#include "engine/ui/Button.h"

namespace Engine {

class cScrollBox;

class cScrollSlider : public cButton {
public:
  // box becomes the parent; it must outlive the slider (it does: the slider is
  // its child).
  explicit cScrollSlider(cScrollBox* box);
  cScrollSlider(const cScrollSlider&) = delete;
  cScrollSlider& operator=(const cScrollSlider&) = delete;

  // The button's press, then the box's drag starts.
  void press() override;
  // The button's click, then the box's drag ends.
  void click() override;
  // Ends the box's drag, then the picture's hook.
  void onHidden() override;

private:
  cScrollBox* box_;
};

} // namespace Engine
