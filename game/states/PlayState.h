#pragma once
// CPlayState: the game state that plays one level; it owns the level view under
// which the level's views are made.

#include <string>

namespace Engine {
class cView;
}
class cBriefing;
class TutorialTip;

class CPlayState {
public:
  static CPlayState& instance();
  // The level view (not owned by the caller); it exists before the level.
  Engine::cView* getLevelView();
  // The briefing view.
  cBriefing* getBriefing();
  // Pushes the briefing state over the play state with that briefing.
  void showBriefing(const std::string& briefId);
  // Pushes the modal tutorial state showing the tip (copied: the tip may go
  // right after).
  void showTutorTip(const TutorialTip& tip);
  // Stores the level's medal in the profile ("Level" + the current level).
  void saveLevelResult();
  // Moves the profile on to the next level.
  void advanceLevel();
  // True once the level has finished loading and plays.
  bool isLevelRunning();
};
