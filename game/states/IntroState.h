#pragma once
// CIntroState: the first state of a normal start. Runs the logo screen and,
// when the screen hides after its last card, changes to the main menu.

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "game/states/GameState.h"

class cLogo;

class CIntroState : public CGameState {
public:
  static CIntroState* instance();

  // Makes the logo screen and listens to its hide.
  void Init() override;
  // Lets the screen go (deleted at the frame's safe point).
  void Cleanup() override;
  void Pause() override;
  void Resume() override;
  void Update(CGameEngine& engine) override;

  // Changes to the main menu.
  void onLogoHidden();

  // Empty while the state is not running.
  const boost::shared_ptr<cLogo>& getLogo() const { return logo_; }

private:
  CIntroState() = default;

  // Dropped before the screen goes: its release hides it, which is no end of the intro.
  boost::signals2::scoped_connection hidden_;
  boost::shared_ptr<cLogo> logo_;
};
