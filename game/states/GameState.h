#pragma once
// CGameState: one screen of the program on CGameEngine's stack. The engine
// calls the operations; the states are function-static objects of their
// classes that the stack never owns or deletes.

class CGameEngine;

class CGameState {
public:
  // The state has just been placed on top (changeState, pushState).
  virtual void Init() = 0;
  // The state is being removed (changeState, popState, shutdown).
  virtual void Cleanup() = 0;
  // Another state was pushed over it.
  virtual void Pause() = 0;
  // The state above it has been popped.
  virtual void Resume() = 0;
  // Once per frame while it is the top.
  virtual void Update(CGameEngine& engine) = 0;

protected:
  // Never deleted through this base.
  ~CGameState() = default;
};
