// The won level's fireworks.
#include "game/scene/FinishLevelSaluts.h"

#include "engine/core/FromString.h"
#include "engine/core/Random.h"
#include "engine/core/String.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Timer.h"
#include "engine/ui/Pyro.h"

// Fires copies of a hidden particle effect at the layout's points. The constructor makes the
// prototype before loadXML, which fills it along with the gap range and the points; update then
// walks the points through nextPoint_. timer_ starts at zero, so the first salute goes off at the
// first update that finds a point.
cFinishLevelSaluts::cFinishLevelSaluts(Engine::cView* parent, const std::string& layout)
    : Engine::cView(parent), prototype_(new Engine::cPyro(this)) {
  prototype_->hide();
  loadXML(Engine::requireDocument(layout, "cFinishLevelSaluts"));
}

cFinishLevelSaluts::~cFinishLevelSaluts() = default;

void cFinishLevelSaluts::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cView::loadXML(node);
  Engine::fromString(randomDelay_, node->getAttribute(L"random_delay"));
  Engine::XmlNodePtr effect;
  if (node->getChild(L"Effect", effect) && effect) {
    prototype_->loadXML(effect);
    prototype_->hide();
  }
  points_.clear();
  Engine::XmlNodePtr list;
  if (!node->getChild(L"PtList", list) || !list) return;
  for (uint32_t i = 0; i < list->getChildCount(); ++i) {
    Engine::XmlNodePtr point;
    if (!list->getChildAt(i, point)) continue;
    Engine::cVector2 position;
    Engine::fromString(position, point->getAttribute(L"position"));
    points_.push_back(position);
  }
}

void cFinishLevelSaluts::update() {
  if (nextPoint_ >= points_.size()) return;
  // A gap ends in the frame after the timer reaches zero: a delay of 0.5 with frames of 0.2 runs
  // 0.3, 0.1, -0.1 and fires in the fourth frame.
  if (timer_ <= 0.0f) {
    timer_ = Engine::randomFloat(randomDelay_.x, randomDelay_.y);
    auto* salute = new Engine::cPyro(*prototype_);
    salute->setParent(this);
    salute->setPosition(points_[nextPoint_++]);
    salute->play(true);
    salute->show();
  } else {
    timer_ -= Engine::scaledFrameTime();
  }
}
