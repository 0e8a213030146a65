// "+N" texts with their resource's icon that drift and fade.
#include "game/scene/FlyingIconText.h"

#include "engine/core/FromString.h"
#include "engine/core/Random.h"
#include "engine/core/String.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Timer.h"
#include "engine/ui/Text.h"

// Sends a text with its icon drifting from a point while both fade, then queues its own deletion.
// iconIndex_ is set before loadXML runs, because loadXML picks the icon by it. The constructor
// then turns the loaded offset, path, time and radius into a start place, a velocity and a fade
// rate, which update applies until remaining_ is spent.
cFlyingIconText::cFlyingIconText(Engine::cView* parent, const Engine::cVector2& position, const std::wstring& text,
                                 int iconIndex, bool scatter, const std::string& layout)
    : Engine::cPicture(parent),
      text_(new Engine::cText(this)),
      icon_(new Engine::cPicture(this)),
      iconIndex_(iconIndex) {
  loadXML(Engine::requireDocument(layout, "cFlyingIconText"));
  Engine::cVector2 scatterOffset;
  if (scatter) {
    const float u1 = Engine::randomSigned();
    const float u2 = Engine::randomSigned();
    // With a radius of 10, draws of 0.5 and -0.2 move the start by (5, -2).
    scatterOffset = Engine::cVector2(u1 * randomRadius_, u2 * randomRadius_);
  }
  setPosition(offset_ + position + scatterOffset);
  if (flyUpTime_ > 0.0f) {
    // flyUpDir_ is the whole path, not a unit direction: (0, 60) over 2 seconds gives a velocity
    // of (0, 30) and a fade of 0.5 per second.
    velocity_ = flyUpDir_ / flyUpTime_;
    fadeRate_ = 1.0f / flyUpTime_;
    remaining_ = flyUpTime_;
  } else {
    // No flight: gone at the first update, unmoved.
    remaining_ = 0.0f;
  }
  setAlpha(1.0f);
  text_->setAlpha(1.0f);
  icon_->setAlpha(1.0f);
  text_->setText(text);
  text_->show();
  show();
}

cFlyingIconText::~cFlyingIconText() = default;

void cFlyingIconText::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cPicture::loadXML(node);
  Engine::loadChildControl(text_, node, L"Text");
  Engine::XmlNodePtr icons;
  // The sign is tested before the cast, which would turn a negative index into a huge child
  // number.
  if (node->getChild(L"Icons", icons) && icons && iconIndex_ >= 0) {
    Engine::XmlNodePtr icon;
    if (icons->getChildAt(static_cast<uint32_t>(iconIndex_), icon) && icon) icon_->loadXML(icon);
  }
  Engine::fromString(offset_, node->getAttribute(L"offset"));
  Engine::fromString(flyUpDir_, node->getAttribute(L"fly_up_dir"));
  Engine::fromString(flyUpTime_, node->getAttribute(L"fly_up_time"));
  Engine::fromString(randomRadius_, node->getAttribute(L"random_radius"));
  Engine::fromString(disableTextColor_, node->getAttribute(L"DisableTextColor"));
}

void cFlyingIconText::update() {
  Engine::cPicture::update();
  if (!(remaining_ > 0.0f)) {
    Engine::cView::deleteLater(this);
    return;
  }
  const float step = Engine::scaledFrameTime();
  remaining_ -= step;
  // The frame that uses up the time does not move the control, so the drift stays short of the
  // full path.
  if (!(remaining_ > 0.0f)) {
    Engine::cView::deleteLater(this);
    return;
  }
  setPosition(getPosition() + velocity_ * step);
  float alpha = getAlpha();
  if (alpha > 0.0f) alpha -= fadeRate_ * step;
  setAlpha(alpha);
  text_->setAlpha(alpha);
  icon_->setAlpha(alpha);
}
