#pragma once
// CMainMenuState: the main menu. Shows the backdrop and the main screen, plays
// the menu music, makes sure a player exists (asking the first name when no
// player is known), applies the player's volumes, and turns the five buttons
// into the level map or one of four dialogs pushed over it.

#include <string>

#include <boost/shared_ptr.hpp>

#include "engine/ui/Composite.h"
#include "game/states/GameState.h"

class cMainScreen;

class CMainMenuState : public CGameState {
public:
  static constexpr const char* BACK_LAYOUT = "MainMenu/Back.xml";
  static constexpr const char* MUSIC = "main_menu_music";
  // Volumes, in percent, of a player who keeps no settings of their own.
  static constexpr unsigned DEFAULT_VOLUME = 50;

  static CMainMenuState* instance();

  // Backdrop, music, main screen (hidden), then either the first-user dialog
  // (no player known yet) or the player's name, volumes and this state's
  // Resume; last the five buttons.
  void Init() override;
  // Lets both views go and stops the music.
  void Cleanup() override;
  // Hides the main screen.
  void Pause() override;
  // Drops resources only the cache holds, shows and enables the main screen.
  void Resume() override;
  void Update(CGameEngine& engine) override;

  // "SaveSettings": the player's "MusicVolume" and "SoundVolume"; otherwise
  // DEFAULT_VOLUME for both. Nothing without a profile store.
  void applySettings();

  void onPlay();
  void onExit();
  void onChangeUser();
  void onOptions();
  void onCredits();
  // The first-user dialog's name: a store for it (and the player, when new).
  void onNewUser(const std::wstring& name);
  // The profile panel's OK and Cancel.
  static void onProfileSelected();
  static void onProfileCancelled();

  // Empty while the state is not running.
  const boost::shared_ptr<cMainScreen>& getMainScreen() const { return mainScreen_; }
  const boost::shared_ptr<Engine::cComposite>& getBackground() const { return background_; }

private:
  CMainMenuState() = default;

  // No profiles file, or one that names no current player while no store
  // exists: there is nobody to play as.
  static bool needsFirstUser();

  boost::shared_ptr<cMainScreen> mainScreen_;
  boost::shared_ptr<Engine::cComposite> background_;
};
