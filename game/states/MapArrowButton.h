#pragma once
// cMapArrowButton: the level map's next or previous arrow. Its locked look (the
// disabled frame) says that the page it leads to is not open yet, and nothing
// else: while the whole map takes no input (a question over it, a page slide)
// an arrow to an open page keeps its normal look.

#include "engine/ui/AnimButton.h"

class cMapArrowButton : public Engine::cAnimButton {
public:
  explicit cMapArrowButton(Engine::cView* parent = nullptr);

  // Opens or closes the way (the arrow's own enabled flag) and shows it at once,
  // also while the map itself is disabled.
  void setPageOpen(bool open);
  bool isPageOpen() const { return getEnabledFlag(); }
  // The animated button's frame of state, the normal one in place of the
  // disabled one while the way is open.
  void applyState(int state) override;
};
