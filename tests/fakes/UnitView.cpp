// Stand-in unit view: a plain toolkit button, enough for showing, hiding and
// taking a prototype's look.
#include "game/scene/UnitView.h"

cUnitView::cUnitView(Engine::cView* parent) : Engine::cButton(parent) {}

void cUnitView::hideStateChildren() {
  for (Engine::cView* child : getChildren()) child->hide();
}

void cUnitView::copyLook(const Engine::cButton& prototype) { Engine::cButton::operator=(prototype); }
