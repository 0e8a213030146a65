// The easing table: one stateless instance of each transition, indexed by the
// transition number, and the lookup that guards the numbers it is given.
#include "engine/ui/Easing.h"

#include "engine/ui/Back.h"
#include "engine/ui/Bounce.h"
#include "engine/ui/Circ.h"
#include "engine/ui/Cubic.h"
#include "engine/ui/Elastic.h"
#include "engine/ui/Expo.h"
#include "engine/ui/Linear.h"
#include "engine/ui/Quad.h"
#include "engine/ui/Quart.h"
#include "engine/ui/Quint.h"
#include "engine/ui/Sine.h"

namespace Engine {
namespace tween {

namespace {

// Function-local statics: the table is ready for callers that run before main.
const Easing& easingOf(int transition) {
  static const Linear linear;
  static const Sine sine;
  static const Quint quint;
  static const Quart quart;
  static const Quad quad;
  static const Expo expo;
  static const Elastic elastic;
  static const Cubic cubic;
  static const Circ circ;
  static const Bounce bounce;
  static const Back back;
  static const Easing* const table[TRANSITION_COUNT] = {&linear, &sine,  &quint, &quart,  &quad, &expo,
                                                        &elastic, &cubic, &circ,  &bounce, &back};
  return *table[transition];
}

} // namespace

float runEquation(int transition, int ease, float t, float b, float k, float d) {
  if (transition < 0 || transition >= TRANSITION_COUNT) return b;
  // A move of no length is over before it starts; every equation divides by d.
  if (!(d > 0)) return b + k;
  const Easing& easing = easingOf(transition);
  switch (ease) {
  case EASE_IN: return easing.easeIn(t, b, k, d);
  case EASE_OUT: return easing.easeOut(t, b, k, d);
  case EASE_IN_OUT: return easing.easeInOut(t, b, k, d);
  default: return b;
  }
}

} // namespace tween
} // namespace Engine
