#pragma once
// CMainMenuState: the main-menu state, which the map's main-menu button and the
// end-of-game dialog change to.

#include "game/states/GameState.h"

class CMainMenuState : public CGameState {
public:
  static CMainMenuState* instance();

  void Init() override;
  void Cleanup() override;
  void Pause() override;
  void Resume() override;
  void Update(CGameEngine& engine) override;
};
