// The level's pointer swing; see PointerSwing.h.
#include "game/scene/PointerSwing.h"

#include "engine/core/FloatMath.h"
#include "engine/platform/Graphics.h"
#include "engine/platform/Timer.h"
#include "engine/ui/Picture.h"

namespace PointerSwing {

// Computes a pointer's swing from values its callers keep. A caller turns the ends once with
// faceMiddle, then moves its time with advance and asks place for the position.
Engine::cVector2 place(const Engine::cVector2& centre, const Engine::cVector2& end1, const Engine::cVector2& end2,
                       float period, float time) {
  const Engine::cVector2 middle = centre + (end1 + end2) * 0.5f;
  // Without a period there is no swing to divide up.
  if (!(period > 0.0f)) return middle;
  return middle + (end2 - end1) * Engine::sin(Engine::kTwoPi * time / period);
}

void advance(float& time, float period) {
  time += Engine::scaledFrameTime();
  // One step back is enough even after a very long frame, because the sine in place repeats with
  // each period.
  if (time > period) time -= period;
}

void faceMiddle(const Engine::cVector2& point, Engine::cPicture& picture, Engine::cVector2& end1,
                Engine::cVector2& end2) {
  const Engine::cVector2 screen = Engine::screenSize();
  const bool mirrorX = !(point.x > screen.x * 0.5f);
  const bool mirrorY = !(point.y > screen.y * 0.5f);
  picture.setInverceX(mirrorX);
  picture.setInverceY(mirrorY);
  // The ends are negated in place, so a second call on the same ends would turn them back.
  if (mirrorX) {
    end1.x = -end1.x;
    end2.x = -end2.x;
  }
  if (mirrorY) {
    end1.y = -end1.y;
    end2.y = -end2.y;
  }
}

} // namespace PointerSwing
