#pragma once
// Engine::cFader: a top-level picture whose control alpha is a value in 0..1,
// eased linearly towards a target over a given time. The completion callback
// runs once, on the frame after the target is reached; a fader that ends at 0
// hides and disables itself.

#include <functional>

#include "engine/ui/Picture.h"

namespace Engine {

class cFader : public cPicture {
public:
  // What fadeTo asks for: the target alpha (clamped to 0..1), the time in
  // seconds (0 or less: jump on the next frame) and an optional callback.
  struct FadeRequest {
    float target = 0.0f;
    float duration = 0.0f;
    std::function<void()> onDone;
  };

  // value above 0: shown, enabled, alpha min(value, 1); otherwise alpha 0,
  // hidden and disabled. Starts idle. Never has a parent.
  explicit cFader(float value);
  ~cFader() override;

  // Starts a fade from the current value; replaces a running fade, whose
  // callback is then never called. Shows and enables the fader.
  void fadeTo(const FadeRequest& request);
  // The picture's update, then one step of the fade by the scaled frame time.
  void update() override;

  // Whether no fade is running (the last one has completed).
  bool isDone() const { return idle_; }
  float getValue() const { return value_; }
  float getTarget() const { return target_; }
  // Alpha per second, signed towards the target; 0 once the target is reached.
  float getRate() const { return rate_; }

private:
  float rate_ = 0.0f;
  float value_ = 0.0f;
  float target_ = 0.0f;
  std::function<void()> onDone_;
  bool idle_ = true;
};

} // namespace Engine
