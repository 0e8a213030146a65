#pragma once
// CMainMenuState: the main menu's game state. The in-game menu changes to it
// when the player leaves a level for the main menu.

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
