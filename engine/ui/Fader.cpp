// The alpha fader; see Fader.h.
#include "engine/ui/Fader.h"

#include <algorithm>

#include "engine/platform/Timer.h"

namespace Engine {

cFader::cFader(float value) : cPicture(nullptr) {
  if (value > 0.0f) {
    value_ = std::min(value, 1.0f);
    show();
    enable();
  } else {
    value_ = 0.0f;
    hide();
    disable();
  }
  setAlpha(value_);
}

cFader::~cFader() = default;

void cFader::fadeTo(const FadeRequest& request) {
  idle_ = false;
  rate_ = request.duration > 0.0f ? 1.0f / request.duration : 0.0f;
  target_ = std::min(std::max(request.target, 0.0f), 1.0f);
  onDone_ = request.onDone;
  if (value_ > target_)
    rate_ = -rate_;
  else if (value_ == target_)
    rate_ = 0.0f;
  show();
  enable();
}

void cFader::update() {
  cPicture::update();
  if (idle_) return;
  if (rate_ == 0.0f) {
    value_ = target_;
    idle_ = true;
    // Cleared before the call would lose a callback that starts a new fade;
    // move it out first so a new fadeTo inside the callback keeps its own.
    std::function<void()> done;
    done.swap(onDone_);
    if (done) done();
    if (idle_ && value_ <= 0.0f) {
      hide();
      disable();
    }
    setAlpha(value_);
    return;
  }
  value_ += scaledFrameTime() * rate_;
  if ((rate_ > 0.0f && value_ >= target_) || (rate_ < 0.0f && value_ <= target_)) {
    value_ = target_;
    rate_ = 0.0f;  // completion follows on the next frame
  }
  setAlpha(value_);
}

} // namespace Engine
