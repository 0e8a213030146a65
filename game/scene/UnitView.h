#pragma once
// cUnitView: the on-screen button of one unit of the running level; it follows
// its unit through the unit's change signals.

#include "engine/ui/Button.h"

class cUnitView : public Engine::cButton {
public:
  explicit cUnitView(Engine::cView* parent = nullptr);

  // Hides every child but the upgrade button and the upgrade indicator.
  void hideStateChildren();
  // Takes a view state prototype's look; the view keeps its parent, children,
  // signals and connections.
  void copyLook(const Engine::cButton& prototype);
};
