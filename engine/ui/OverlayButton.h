#pragma once
// Engine::cOverlayButton: a state-image button that, while hovered or pressed,
// marks its own pixels in the stencil and shows a coloured overlay just above it
// that is drawn only where the stencil is marked, so the overlay tints the
// button's shape ("OverlayColor", default a translucent light blue).

#include "engine/ui/Button.h"

namespace Engine {

class cOverlayButton : public cButton {
public:
  // Render bits of the overlay: blended where the stencil is marked.
  static constexpr uint32_t OVERLAY_RENDER_TYPE = RT_BLEND_DESTCOLOR_POINT | RT_STENCIL_TEST;
  static constexpr float OVERLAY_DEPTH_OFFSET = 0.001f;

  explicit cOverlayButton(cView* parent = nullptr);
  cOverlayButton(const cOverlayButton&) = delete;
  cOverlayButton& operator=(const cOverlayButton&) = delete;

  // The button's loader; the overlay takes the button's size, position and depth
  // (plus a little) and "OverlayColor" (six digits keep the default alpha), and
  // is hidden.
  void loadXML(const XmlNodePtr& node) override;
  // The state image; hover and pressed show the overlay and set the stencil-write
  // bit on the button, normal and disabled hide it and clear the bit.
  void applyState(int state) override;

  // Owned through the view tree (a child of the button).
  const cPicture& getOverlay() const { return *overlay_; }

  // r 189/255, g 189/255, b 1, a 189/255.
  static cColor defaultOverlayColor();

protected:
  // The overlay follows the button's position.
  void rebuild() override;

private:
  cPicture* overlay_;
};

} // namespace Engine
