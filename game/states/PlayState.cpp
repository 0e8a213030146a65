// The play state: one level from its load screen to its result.
#include "game/states/PlayState.h"

#include <set>

#include "engine/core/ErrorReport.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Profiles.h"
#include "engine/core/StringTable.h"
#include "engine/platform/DataFileRefusal.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputCodes.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/ButtonPrototype.h"
#include "engine/ui/View.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/SaveFormatError.h"
#include "game/model/SaveStream.h"
#include "game/scene/Briefing.h"
#include "game/scene/GameSounds.h"
#include "game/scene/LevelFinishPanel.h"
#include "game/scene/MiniBriefing.h"
#include "game/scene/StatusPanel.h"
#include "game/scene/TooltipManager.h"
#include "game/scene/Tutorial.h"
#include "game/scene/UnitView.h"
#include "game/scene/UnitViewDesc.h"
#include "game/scene/UnitViewDescCache.h"
#include "game/states/BriefState.h"
#include "game/states/CurrentMap.h"
#include "game/states/DialogState.h"
#include "game/states/GameEngine.h"
#include "game/states/GameMenu.h"
#include "game/states/LoadScreen.h"
#include "game/states/Map.h"
#include "game/states/MapState.h"
#include "game/states/ModalTutorState.h"
#include "game/states/ModalTutorStateView.h"
#include "game/states/PlayedLevel.h"
#include "host/Sys.h"

namespace {

std::string& resumedSave() {
  static std::string path;
  return path;
}

void stopMusic() {
  if (cGameSounds* sounds = getGameSounds()) sounds->stopMusic();
}

// The music of a map page; null for a page that keeps the music playing.
const char* pageMusic(int page) {
  switch (page) {
    case 0:
    case 3:
      return "winter_music";
    case 1:
    case 4:
      return "town_music";
    case 2:
    case 5:
      return "village_music";
    default:
      return nullptr;
  }
}

} // namespace

CPlayState& CPlayState::instance() {
  // Never destroyed: exit() may come with a level in play, after the view
  // deletion queue and the other statics its level and views need have gone.
  static CPlayState* const state = new CPlayState();
  return *state;
}

void CPlayState::Init() {
  host::debugOut("CPlayState Init\n");
  if (Engine::cResourceManager* resources = Engine::getResourceManager()) resources->releaseUnused();
  makeRootView();
  // Owns and deletes itself.
  new cLoadScreen(RESOURCE_LOG, [this] { onLoaded(); }, LOADS_PER_FRAME);
}

void CPlayState::makeRootView() {
  dropStatusPanel();
  rootView_.reset(new Engine::cView(), &Engine::cView::deferredDeleter);
}

void CPlayState::releaseRootView() {
  dropStatusPanel();
  rootView_.reset();
}

void CPlayState::dropStatusPanel() {
  delete statusPanel_;
  statusPanel_ = nullptr;
}

void CPlayState::makeLevel() {
  game_.reset(new Game());
  resetTips();
  dropStatusPanel();
  statusPanel_ = new cStatusPanel(rootView_.get());
  auto* menuButton = dynamic_cast<Engine::cButtonPrototype*>(statusPanel_->findSubView(L"MenuButton"));
  if (menuButton == nullptr) {
    throw Engine::cDataFileRefusal(std::string(cStatusPanel::LAYOUT_FILE) + ": the control MenuButton is missing");
  }
  menuButton->connectClicked([this](Engine::cView*) { onMenuButton(); });
}

void CPlayState::buildLevel() {
  makeLevel();
  // The overlays' views go with the engine's shutdown; an engine started again
  // in the same process makes them anew (Create keeps a view that is there).
  briefState_ = BriefState::instance();
  briefState_->Create();
  modalTutorState_ = ModalTutorState::instance();
  modalTutorState_->Create();
  statusPanel_->enable();
  levelOver_ = false;
  saveRefused_ = false;
  game_->connectLevelFinished([this] { onLevelFinished(); });
  if (!cPlayedLevel::instance().takeContinuing()) {
    startFresh();
    return;
  }
  freshLevel_ = false;
  try {
    game_->loadSavedLevel();
    if (Engine::cProfiles::getInstance() != nullptr) noteResumedSave(getGameConfig().getSavePath());
  } catch (const cSaveFormatError&) {
    // The save is set aside already; drop everything its load made (the views it
    // made are queued for deletion) and play the level afresh.
    dropStatusPanel();
    game_.reset();
    makeLevel();
    statusPanel_->enable();
    game_->connectLevelFinished([this] { onLevelFinished(); });
    startFresh();
    saveRefused_ = true;
  }
}

void CPlayState::noteResumedSave(const std::string& path) { resumedSave() = path; }

const std::string& CPlayState::getResumedSave() { return resumedSave(); }

void CPlayState::setAsideResumedSave() {
  const std::string path = resumedSave();
  resumedSave().clear();
  Engine::cFileSystem* files = Engine::getFileSystem();
  if (path.empty() || files == nullptr) return;
  try {
    if (!files->exists(path)) return;
    const cSaveStream save = cSaveStream::fromFile(path);
    Engine::logError("CPlayState: the level resumed from " + path + " met a fatal error; its save is moved aside to " +
                     path + ".bad");
    Game::keepBadSave(path, save.bytes());
  } catch (...) {
    Engine::logError("CPlayState: " + path + " could not be set aside: " + Engine::currentExceptionText());
  }
}

void CPlayState::startFresh() {
  const cPlayedLevel::Level& level = cPlayedLevel::instance().startFresh();
  game_->startLevel(level.number, level.file, level.recorded);
  freshLevel_ = true;
}

void CPlayState::onLoaded() {
  Resume();
  if (game_) {
    if (const UnitPtr& barrier = game_->getBarrierFlood()) {
      barrier->setState(USTATE_IDLE, -1);
      barrier->notifyStart();
    }
  }
  running_ = true;
}

void CPlayState::Update(CGameEngine&) {
  if (running_ && game_) game_->update();
}

void CPlayState::Pause() {
  host::debugOut("CPlayState Pause\n");
  if (rootView_) rootView_->disable();
  // The level stands still from here: a quake must not leave the field off
  // its place (a bare strip at its edge) under whatever comes over it.
  if (game_) game_->getController().settleQuakes();
  escape_.disconnect();
}

void CPlayState::Resume() {
  host::debugOut("CPlayState Resume\n");
  if (levelOver_) {
    CGameEngine::instance().changeState(CMapState::instance());
    return;
  }
  if (rootView_) {
    rootView_->show();
    rootView_->enable();
  }
  if (freshLevel_) {
    freshLevel_ = false;
    const UnitPtr base = game_ ? game_->getBase() : UnitPtr();
    if (base && !base->getBriefId().empty()) {
      showBriefing(base->getBriefId());
      return;
    }
    // No briefing to end: the level starts here, as a briefing's end starts it.
    runLevel();
    if (game_) game_->getController().startLevel();
    return;
  }
  runLevel();
}

void CPlayState::runLevel() {
  if (saveRefused_) {
    // Told once the level runs: under the briefing the tip would go unseen.
    saveRefused_ = false;
    cMiniBriefing::show(Engine::translated(SAVE_REFUSED_KEY));
  }
  if (statusPanel_) statusPanel_->updateAims();
  if (Engine::cInput* input = Engine::getInput()) {
    escape_ = input->connectKey(Engine::keyReleased(Engine::KEY_ESCAPE), [this] { onEscape(); });
  }
  const char* music = pageMusic(getCurrentMap());
  cGameSounds* sounds = getGameSounds();
  if (music != nullptr && sounds != nullptr) sounds->playMusic(music, false);
}

void CPlayState::Cleanup() {
  host::debugOut("CPlayState Cleanup\n");
  // A load screen still up would build a level for a state that has gone.
  if (cLoadScreen* screen = cLoadScreen::getInstance()) Engine::cView::deleteLater(screen);
  Pause();
  running_ = false;
  releaseUnitViews();
  if (game_) game_->leave();
  // What leaving wrote is no save a fatal error of the resumed level met.
  noteResumedSave(std::string());
  resetTips();
  game_.reset();
  stopMusic();
  releaseRootView();
  UnitViewDescCache::instance().clear();
}

void CPlayState::releaseUnitViews() {
  if (!game_) return;
  std::set<UnitViewDesc*> done;
  for (const auto& entry : game_->getUnitsByType()) {
    cUnitView* view = entry.second->getView();
    if (view == nullptr) continue;
    const UnitViewDescPtr description = view->getDescription();
    if (!description || !done.insert(description.get()).second) continue;
    description->detachStateViews();
    description->hideStateViews();
  }
}

cBriefing* CPlayState::getBriefing() { return BriefState::instance()->getView(); }

void CPlayState::showBriefing(const std::string& briefId) {
  CGameEngine::instance().pushState(BriefState::instance());
  if (cBriefing* briefing = getBriefing()) briefing->start(briefId);
}

void CPlayState::showTutorTip(const TutorialTip& tip) { ModalTutorState::instance()->showTip(tip); }

void CPlayState::onMenuButton() {
  TooltipManager::instance()->reset();
  auto* menu = CDialogState<cGameMenu>::instance();
  menu->setHideOnPause(false);
  menu->setPopOnClose(true);
  CGameEngine::instance().pushState(menu);
}

void CPlayState::onLevelFinished() {
  levelOver_ = true;
  stopMusic();
  showLevelFinish();
}

void CPlayState::showLevelFinish() {
  auto* finish = CDialogState<cLevelFinishPanel>::instance();
  finish->setHideOnPause(false);
  finish->setPopOnClose(true);
  finish->setEscapeCloses(true);
  CGameEngine::instance().pushState(finish);
  finish->getDialog()->show();
}

void CPlayState::saveLevelResult(int level) {
  const std::wstring key = L"Level" + std::to_wstring(level);
  int stored = -1;
  Engine::cProfiles::tryGetProp<int>(key.c_str(), stored);
  if (stored <= -1) CGameEngine::instance().setCompletedLevel(level);
  // A medal not evaluated yet counts as none, as the finish panel shows it.
  const cStatusPanel* panel = ::getStatusPanel();
  int medal = panel != nullptr ? panel->getMedal() : 2;
  if (medal < 0 || medal > 2) medal = 2;
  if (stored <= -1 || stored > medal) Engine::cProfiles::setProp<int>(key, medal);
  // The first result that completes the set finishes the game now: a mark an
  // older build left after a last level won out of turn is no end seen.
  if (stored <= -1 && cMap::isEveryLevelWon()) Engine::cProfiles::setProp<int>(L"GameFinished", 0);
}

void CPlayState::advanceLevel(int level) {
  // Every level won, whichever came last: a last level won before the others
  // finishes nothing.
  CMapState::instance()->setGameFinished(cMap::isEveryLevelWon());
  const int next = level + 1;
  if (next >= getGameConfig().LevelsCount) return;
  cPlayedLevel::instance().choose(next);
  // Without a profile store (no player in the folder) nothing is written.
  if (Engine::cProfiles* profiles = Engine::getProfiles()) profiles->saveAll();
}

void CPlayState::resetTips() {
  cTutorial::instance().reset();
  // A level made the manager (its Game's first act): without one there is
  // nothing of a level in it, and nothing to load for a reset.
  if (game_) TooltipManager::instance()->reset();
}
