// The briefing's state over the play state.
#include "game/states/BriefState.h"

#include "engine/platform/Input.h"
#include "engine/platform/InputCodes.h"
#include "engine/ui/View.h"
#include "game/model/Game.h"
#include "game/scene/Briefing.h"
#include "game/scene/GameSounds.h"
#include "game/scene/TooltipManager.h"
#include "game/states/GameEngine.h"
#include "host/Sys.h"

namespace {

// Escape acts on its release; key repeats never reach the codes.
constexpr int kEscapeKey = Engine::INPUT_KEY_RELEASED + 1;

} // namespace

BriefState* BriefState::instance() {
  static BriefState state;
  return &state;
}

void BriefState::Create() {
  host::debugOut("BriefState::Create()\n");
  if (view_) return;
  view_.reset(new cBriefing(nullptr), &Engine::cView::deferredDeleter);
  view_->hide();
  // The state outlives every view: let the view go while the toolkit still stands.
  CGameEngine::instance().addReleaseHook([this] { view_.reset(); });
}

void BriefState::Destroy() {
  host::debugOut("BriefState::Destroy()\n");
  view_.reset();
}

void BriefState::Init() {
  host::debugOut("BriefState::Init()\n");
  Resume();
}

void BriefState::Cleanup() {
  host::debugOut("BriefState::Cleanup()\n");
  if (view_) view_->hide();
}

void BriefState::Pause() {
  host::debugOut("BriefState::Pause()\n");
  if (view_) view_->disable();
  escape_.disconnect();
}

void BriefState::Resume() {
  host::debugOut("BriefState::Resume()\n");
  TooltipManager::instance()->reset();
  if (cGameSounds* sounds = getGameSounds()) sounds->playMusic("brief_music", false);
  if (view_) {
    view_->show();
    view_->enable();
  }
  if (Engine::cInput* input = Engine::getInput()) {
    escape_ = input->connectKey(kEscapeKey, [this] { onBriefingEnd(); });
  }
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
