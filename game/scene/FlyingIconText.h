#pragma once
// cFlyingIconText: a resource's icon with a short text (the amount gained) that
// drifts from a point and fades out over its flight, then deletes itself. Owned
// by the view tree.

#include <string>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Picture.h"

namespace Engine {
class cText;
}

class cFlyingIconText : public Engine::cPicture {
public:
  // Loads layout through the resource manager (its errors pass out); the icon
  // is child iconIndex of the layout's "Icons". With scatter the start moves by
  // up to "random_radius" on each axis.
  cFlyingIconText(Engine::cView* parent, const Engine::cVector2& position, const std::wstring& text, int iconIndex,
                  bool scatter, const std::string& layout);
  ~cFlyingIconText() override;

  // The picture's keys, "Text", the icon, "offset", "fly_up_dir", "fly_up_time"
  // (1 when absent), "random_radius", "DisableTextColor".
  void loadXML(const Engine::XmlNodePtr& node) override;
  // One step of the flight and the fade; at its end the control deletes itself.
  void update() override;

  Engine::cText* getText() const { return text_; }
  Engine::cPicture* getIcon() const { return icon_; }
  int getIconIndex() const { return iconIndex_; }
  float getRemaining() const { return remaining_; }
  const Engine::cVector2& getVelocity() const { return velocity_; }

private:
  Engine::cText* text_;
  Engine::cPicture* icon_;
  int iconIndex_;
  float randomRadius_ = 0.0f;
  Engine::cVector2 offset_;
  Engine::cVector2 velocity_;
  float fadeRate_ = 0.0f;
  float remaining_ = 1.0f;
  Engine::cVector2 flyUpDir_{0.0f, 1.0f};
  float flyUpTime_ = 1.0f;
  Engine::cColor disableTextColor_{1.0f, 0x60 / 255.0f, 0x60 / 255.0f, 1.0f};
};
