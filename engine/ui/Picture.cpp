// The self-running picture; see Picture.h.
#include "engine/ui/Picture.h"

#include "engine/platform/Timer.h"

namespace Engine {

cPicture::cPicture(cView* parent) : cControl(parent) {}

cPicture::~cPicture() = default;

void cPicture::update() {
  if (playAnimation_) {
    addAnimTime(scaledFrameTime());
  }
  cControl::update();
}

} // namespace Engine
