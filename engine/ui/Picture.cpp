// The self-running picture; see Picture.h.
#include "engine/ui/Picture.h"

#include "engine/platform/Timer.h"

namespace Engine {

cPicture::cPicture(cView* parent) : cControl(parent) {}

cPicture::~cPicture() = default;

void cPicture::update() {
  if (playAnimation_) {
    const cTimer* timer = cTimer::getInstance();
    addAnimTime(timer != nullptr ? timer->getScaledDelta() : 0.0f);
  }
  cControl::update();
}

} // namespace Engine
