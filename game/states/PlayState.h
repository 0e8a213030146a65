#pragma once
// CPlayState: the game state that plays one level. Its Init puts up the load
// screen, which builds the level a few frames later; from then on it steps the
// level each frame, shows a fresh level's briefing (or, without one, starts the
// level at once), opens the in-game menu on the menu button or Escape, shows
// the finish panel of a won level, and on leaving saves the unfinished level or
// records the won one. It owns the level's root view, the level and its HUD.

#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "game/states/GameState.h"

namespace Engine {
class cView;
}
class BriefState;
class Game;
class ModalTutorState;
class cBriefing;
class cStatusPanel;
class TutorialTip;

class CPlayState : public CGameState {
public:
  static constexpr const char* RESOURCE_LOG = "res_log.xml";
  static constexpr unsigned LOADS_PER_FRAME = 3;
  // The string table's key of the tip that tells the player a save could not
  // be read and the level starts afresh.
  static constexpr const wchar_t* SAVE_REFUSED_KEY = L"Saved game unreadable";

  static CPlayState& instance();

  // Frees unused resources, makes the root view and puts up the load screen.
  void Init() override;
  // Pause, the unit views' shared controls taken off the root view, the level
  // left (saved, or its result recorded) and released with the HUD and view.
  void Cleanup() override;
  // The root view disabled, Escape no longer heard.
  void Pause() override;
  // Leaves for the map once the level is over; otherwise shows the level and,
  // on a fresh level's first Resume, its briefing; else the aims, Escape and
  // the map page's music (and, on a fresh level without a briefing, the
  // level's controller started).
  void Resume() override;
  // One level step while the level runs.
  void Update(CGameEngine& engine) override;

  // The load screen's fifth frame: the level, the tutorial reset, the HUD with
  // its menu button, the briefing and modal tip states (once per run); then the
  // saved game (a refused save starts the level afresh, and a text tip says so
  // when the level starts running) or a fresh start of the level cPlayedLevel
  // names.
  void buildLevel();
  // The load screen's end: Resume, the flood barrier started, the level running.
  void onLoaded();

  // The save the level in play was resumed from (empty for none): noted by a
  // resume, forgotten when the level is left.
  static void noteResumedSave(const std::string& path);
  static const std::string& getResumedSave();
  // For the fatal report: a resumed level that met a fatal error would meet it
  // again on every Continue, so its save is set aside as a damaged save is (to
  // the path + ".bad"). Nothing without one; never throws.
  static void setAsideResumedSave();

  // The root view (not owned by the caller); null outside a level.
  Engine::cView* getView() const { return rootView_.get(); }
  Engine::cView* getLevelView() { return rootView_.get(); }
  // Makes the root view (Init's own step; also what tests of the level stand on).
  void makeRootView();
  // Lets the root view go (deferred deletion); the status panel goes at once.
  void releaseRootView();
  bool isLevelRunning() { return running_; }
  bool isLevelOver() const { return levelOver_; }
  bool isFreshLevel() const { return freshLevel_; }

  // The briefing state's view.
  cBriefing* getBriefing();
  // Pushes the briefing state and plays the briefing id.
  void showBriefing(const std::string& briefId);
  // Pushes the modal tutorial state showing the tip (queued behind a tip up).
  void showTutorTip(const TutorialTip& tip);
  // Tooltips reset, the in-game menu pushed.
  void onMenuButton();
  void onEscape() { onMenuButton(); }
  // Level over, music off, the finish panel.
  void onLevelFinished();
  void showLevelFinish();
  // Stores the medal of the won level in the profile ("Level" + level) unless
  // a better or equal one is there; the first win is told the engine. A first
  // win that gives every level a result clears "GameFinished", so that the
  // end-of-game dialog comes.
  void saveLevelResult(int level);
  // Moves the profile on to the level after the won one (none after the last)
  // and flags the map's game finished once every level has a result. Profiles
  // are saved only when a profile store exists. The tips are left to the
  // Cleanup whose leave calls it, which resets them for every way out.
  void advanceLevel(int level);
  // Takes the controls of every unit type's view states off the root view.
  void releaseUnitViews();

private:
  CPlayState() = default;
  ~CPlayState() = default;
  // Deletes the status panel plainly, not deferred: a restart makes the next
  // panel in this same frame.
  void dropStatusPanel();

  // The level object, reset tips, HUD and menu button (steps 1 to 4).
  void makeLevel();
  // The tutorial and the tooltip manager serve every level of the run: each
  // is put back as the first level found it.
  void resetTips();
  // The level cPlayedLevel names for a fresh start, from its level file.
  void startFresh();
  // Resume's last step: the refused save's tip (once), aims, Escape and music.
  void runLevel();

  boost::signals2::scoped_connection escape_;
  boost::shared_ptr<Engine::cView> rootView_;
  boost::shared_ptr<Game> game_;
  // A child of rootView_, which owns it.
  cStatusPanel* statusPanel_ = nullptr;
  bool running_ = false;
  bool levelOver_ = false;
  bool freshLevel_ = true;
  // The level started afresh because its save was refused; not told yet.
  bool saveRefused_ = false;
  BriefState* briefState_ = nullptr;
  ModalTutorState* modalTutorState_ = nullptr;
};
