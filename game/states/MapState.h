#pragma once
// CMapState: the level-map state. It builds the map at each entry, asks whether
// to start the chosen level or to continue its saved game, changes to the play
// state or back to the main menu, and after the last level is won shows the
// end-of-game dialog once per player.

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "game/states/GameState.h"

namespace Engine {
class cMultiText;
class cPanel;
class cPicture;
class cTextAnimButton;
} // namespace Engine
class cMap;

class CMapState : public CGameState {
public:
  static constexpr const char* END_GAME_LAYOUT = "UI/EndGameDlg.xml";

  static CMapState* instance();

  // The developer listener, a fresh map and its handlers; entered from the main
  // menu's Play with a saved game it asks at once whether to continue it (the
  // engine's flag is taken: no later entry asks).
  void Init() override;
  // Lets the map go (deleted at the next delete pass).
  void Cleanup() override;
  // The map disabled under a dialog.
  void Pause() override;
  // Unused resources released; the end-of-game dialog over a disabled map when
  // the game is finished and the player has not seen it, else the map enabled.
  void Resume() override;
  void Update(CGameEngine& engine) override;

  // The play state's word that the last level has been won. Resume reads it
  // and clears it, so it reaches only the player who won.
  void setGameFinished(bool finished) { gameFinished_ = finished; }
  bool isGameFinished() const { return gameFinished_; }

  void onMainMenu();
  // "CurrentLevel" = level; the continue question for the saved game's level,
  // else the start question.
  void onLevelChosen(unsigned level);
  // Names level and its page: Play may start one the player cannot see.
  void confirmStart(int level);
  // Names the saved level; Escape closes the question and keeps the save.
  void confirmContinue();
  // Yes to start: the saved game deleted, the play state.
  void startLevel();
  // Yes to continue: the play state on the saved game.
  void continueSavedGame();
  // No to continue: the saved game deleted, the map stays.
  void discardSavedGame();
  // The dialog of "UI/EndGameDlg.xml": its OK (or Escape), its text, and its
  // medallion ("Medal"), which shows the map's picture of what the player won
  // on every level (gold only for gold on each).
  void showEndGameDialog();
  // Page 0, level 0 selected, the main menu.
  void onEndGameOk();
  // Every level completed without medal (for developers).
  void completeAllLevels();
  void playLevel();

  cMap* getMap() const { return map_.get(); }
  Engine::cPanel* getEndPanel() const { return endPanel_; }
  Engine::cTextAnimButton* getOkButton() const { return okButton_; }
  Engine::cMultiText* getEndText() const { return endText_; }
  Engine::cPicture* getEndMedal() const { return endMedal_; }

private:
  CMapState() = default;
  // The end medallion takes the map's picture of the player's game result.
  void showGameMedal();
  // Hides and queues the end-of-game dialog for deletion, when it is up.
  void releaseEndGameDialog();

  boost::shared_ptr<cMap> map_;
  bool gameFinished_ = false;
  Engine::cPanel* endPanel_ = nullptr;
  Engine::cTextAnimButton* okButton_ = nullptr;
  Engine::cMultiText* endText_ = nullptr;
  Engine::cPicture* endMedal_ = nullptr;
  // Escape while the end-of-game dialog is up: OK.
  boost::signals2::scoped_connection endEscape_;
};
