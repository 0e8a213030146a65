// Stand-in unit view: a plain toolkit button, enough for showing and hiding.
#include "game/scene/UnitView.h"

cUnitView::cUnitView(Engine::cView* parent) : Engine::cButton(parent) {}
