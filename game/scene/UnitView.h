#pragma once
// cUnitView: the on-screen button of one unit of the running level; it follows
// its unit through the unit's change signals.

#include "engine/ui/Button.h"

class cUnitView : public Engine::cButton {
public:
  explicit cUnitView(Engine::cView* parent = nullptr);
};
