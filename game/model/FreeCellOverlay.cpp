// The free-cell overlay, filled on first showing.
#include "game/model/FreeCellOverlay.h"

#include <utility>

cFreeCellOverlay::cFreeCellOverlay(Engine::cView* parent, Fill fill) : Engine::cView(parent), fill_(std::move(fill)) {}

void cFreeCellOverlay::onShown() {
  Engine::cView::onShown();
  if (filled_) return;
  filled_ = true;
  fill_(this);
}
