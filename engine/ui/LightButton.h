#pragma once
// Engine::cLightButton: a state-image button that, while hovered or pressed, shows
// a light: a copy of its own image at 0.7 of its alpha, drawn just above it with
// the light render bits. "DisableLight" 1 never shows the light.

#include "engine/ui/Button.h"

namespace Engine {

class cLightButton : public cButton {
public:
  // Render bits of the light: brightening blend, high alpha reference.
  static constexpr uint32_t LIGHT_RENDER_TYPE = RT_BLEND_DESTCOLOR_POINT | RT_ALPHA_REF_HIGH;
  // Depth of the light above the button.
  static constexpr float LIGHT_DEPTH_OFFSET = 0.001f;

  explicit cLightButton(cView* parent = nullptr);
  cLightButton(const cLightButton&) = delete;
  cLightButton& operator=(const cLightButton&) = delete;

  // The button's loader, then "DisableLight"; the light takes the button's look
  // and is hidden.
  void loadXML(const XmlNodePtr& node) override;
  // The state image; hover and pressed show the light, normal and disabled hide it.
  void applyState(int state) override;

  bool isLightDisabled() const { return disableLight_; }
  const cPicture& getLight() const { return *light_; }

protected:
  // A visible light follows the button's image, size, alpha and frame.
  void rebuild() override;

private:
  void syncLight(bool withPosition);

  // A child, so the button's tree owns it.
  cPicture* light_;
  bool disableLight_ = false;
};

} // namespace Engine
