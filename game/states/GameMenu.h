#pragma once
// cGameMenu: the in-game pause menu, pushed as a dialog state by the play state
// on its menu button and Escape.

#include "engine/ui/Composite.h"

class cGameMenu : public Engine::cComposite {
public:
  explicit cGameMenu(Engine::cView* parent);
  ~cGameMenu() override;
};
