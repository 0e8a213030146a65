// Stand-in unit view: a plain toolkit button, enough for showing and hiding.
#include "game/scene/UnitView.h"

#include "game/model/Unit.h"

cUnitView::cUnitView(Engine::cView* parent) : Engine::cButton(parent) {}

void cUnitView::setLayer(int layer) { layer_ = layer; }

void cUnitView::setUnit(const boost::shared_ptr<cUnit>& unit) {
  unit_ = unit;
  if (unit) unit->setView(this);
}
