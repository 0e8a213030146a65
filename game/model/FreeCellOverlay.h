#pragma once
// cFreeCellOverlay: the debugging view of the path grid's free cells. It makes
// its pictures only when it is first shown: a hidden overlay, remade after every
// change of the grid, then costs next to nothing.

#include <functional>

#include "engine/ui/View.h"

class cFreeCellOverlay : public Engine::cView {
public:
  using Fill = std::function<void(Engine::cView* overlay)>;

  cFreeCellOverlay(Engine::cView* parent, Fill fill);

  void onShown() override;
  // True once the pictures are made.
  bool isFilled() const { return filled_; }

private:
  Fill fill_;
  bool filled_ = false;
};
