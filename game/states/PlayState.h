#pragma once
// CPlayState: the game state that plays one level; it owns the level view under
// which the level's views are made.

namespace Engine {
class cView;
}
class cBriefing;

class CPlayState {
public:
  static CPlayState& instance();
  // The level view (not owned by the caller); it exists before the level.
  Engine::cView* getLevelView();
  // The briefing view.
  cBriefing* getBriefing();
};
