#pragma once
// CMapState: the level-map state. The play state changes to it when a level is
// over and flags it when the last level was won.

#include "game/states/GameState.h"

class CMapState : public CGameState {
public:
  static CMapState* instance();

  void Init() override;
  void Cleanup() override;
  void Pause() override;
  void Resume() override;
  void Update(CGameEngine& engine) override;

  // Stores the game-finished flag (the last level has been won).
  void setGameFinished(bool finished);
};
