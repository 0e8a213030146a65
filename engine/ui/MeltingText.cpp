// The rising, fading text; see MeltingText.h.
#include "engine/ui/MeltingText.h"

#include "engine/core/FromString.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Timer.h"

namespace Engine {

// Loads a text's timings from a layout, then lets update move and fade it each frame until its
// alpha reaches zero. An empty path, no resource manager or no document leaves the default
// timings.
cMeltingText::cMeltingText(cView* parent, const std::string& layoutPath) : cText(parent) {
  if (layoutPath.empty()) return;
  cResourceManager* resources = getResourceManager();
  if (resources == nullptr) return;
  const XmlNodePtr node = resources->getDocument(layoutPath, true);
  if (node) loadXML(node);
}

cMeltingText::~cMeltingText() = default;

void cMeltingText::loadXML(const XmlNodePtr& node) {
  cText::loadXML(node);
  fromString(lifespan_, node->getAttribute(L"Lifespan"));
  fromString(speed_, node->getAttribute(L"Speed"));
  fromString(showingTime_, node->getAttribute(L"ShowingTime"));
}

void cMeltingText::update() {
  cText::update();
  const float dt = scaledFrameTime();
  age_ += dt;
  setPosition(cVector2(position_.x, position_.y - speed_ * dt));
  if (age_ > showingTime_) {
    // With the defaults the fade lasts 1.5 - 1.0 = 0.5 seconds, so a frame of 0.05 seconds takes
    // 0.1 off the alpha.
    const float fadeTime = lifespan_ - showingTime_;
    // No time left to fade in: gone at once.
    setAlpha(fadeTime > 0.0f ? getAlpha() - dt / fadeTime : 0.0f);
  }
  dirty_ = true;
  if (getAlpha() <= 0.0f) deleteLater(this);
}

} // namespace Engine
