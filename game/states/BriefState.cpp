// The briefing's state over the play state.
#include "game/states/BriefState.h"

#include "engine/platform/Input.h"
#include "game/model/Game.h"
#include "game/scene/Briefing.h"
#include "game/scene/GameSounds.h"
#include "game/states/GameEngine.h"

BriefState* BriefState::instance() {
  static BriefState state;
  return &state;
}

void BriefState::beforeShow() {
  if (cGameSounds* sounds = getGameSounds()) sounds->playMusic("brief_music", false);
}

void BriefState::onBriefingEnd() {
  // A press that ended the briefing must not reach the level with its release
  // (Escape there opens the in-game menu).
  if (Engine::cInput* input = Engine::getInput()) input->dropReleasesOfHeld();
  if (cGameSounds* sounds = getGameSounds()) sounds->stopMusic();
  CGameEngine::instance().popState();
  Pause();
  if (cBriefing* briefing = cBriefing::instance()) briefing->finish();
  if (Game* game = getGame()) game->getController().startLevel();
}
