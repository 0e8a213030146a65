// The level-map state; see MapState.h.
#include "game/states/MapState.h"

#include <string>

#include "engine/core/Profiles.h"
#include "engine/core/String.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputCodes.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Picture.h"
#include "engine/ui/TextAnimButton.h"
#include "game/model/GameConfig.h"
#include "game/states/Cheats.h"
#include "game/states/DialogState.h"
#include "game/states/GameEngine.h"
#include "game/states/MainMenuState.h"
#include "game/states/Map.h"
#include "game/states/PlayState.h"
#include "game/states/PlayedLevel.h"
#include "game/states/YesNoPanel.h"
#include "host/Sys.h"

namespace {

void saveProfiles() {
  if (Engine::cProfiles* profiles = Engine::getProfiles()) profiles->saveAll();
}

} // namespace

// One state object serves the whole run, so gameFinished_ outlives the single map that Init builds
// and Cleanup drops.
CMapState* CMapState::instance() {
  static CMapState state;
  return &state;
}

void CMapState::Init() {
  host::debugOut("CMapState Init\n");
  cCheats::instance();
  // The new map is constructed before reset lets go of an old one, and cMap throws while another
  // lives, so Cleanup has to come between two calls of Init.
  map_.reset(new cMap(nullptr), &Engine::cView::deferredDeleter);
  if (auto* button = dynamic_cast<Engine::cButtonPrototype*>(map_->findSubView(L"MainMenuButton"))) {
    button->connectClick([this] { onMainMenu(); });
  }
  map_->connectLevelChosen([this](unsigned level) { onLevelChosen(level); });
  // Only the entry from the main menu's Play offers the save at once; any
  // later entry (after a level, from the in-game menu) leaves it to the map.
  if (CGameEngine::instance().takeFromMainMenu() && getGameConfig().savedGameExists()) {
    map_->show();
    confirmContinue();
  } else {
    Resume();
  }
}

void CMapState::Cleanup() {
  host::debugOut("CMapState Cleanup\n");
  // The end-of-game dialog is up when the program ends over it.
  releaseEndGameDialog();
  map_.reset();
}

void CMapState::Pause() {
  host::debugOut("CMapState Pause\n");
  if (map_) map_->disable();
}

void CMapState::Resume() {
  host::debugOut("CMapState Resume\n");
  if (Engine::cResourceManager* resources = Engine::getResourceManager()) resources->releaseUnused();
  if (!map_) return;
  // The flag belongs to the player who won the last level; cleared here, a
  // second player of the same run neither sees the dialog nor gets it marked.
  const bool finished = gameFinished_;
  gameFinished_ = false;
  // Both marks are needed: the run's flag says a game was just finished, the profile's says
  // whether this player has seen the dialog. The map is shown behind it but disabled, and the
  // return keeps it from being enabled below.
  if (finished && Engine::cProfiles::getProp<int>(L"GameFinished") == 0) {
    showEndGameDialog();
    map_->disable();
    map_->show();
    return;
  }
  map_->enable();
  map_->show();
}

void CMapState::Update(CGameEngine&) {}

void CMapState::onMainMenu() { CGameEngine::instance().changeState(CMainMenuState::instance()); }

void CMapState::onLevelChosen(unsigned level) {
  // Stored before the question, because startLevel receives no level of its own.
  cPlayedLevel::instance().choose(static_cast<int>(level));
  const GameConfig& config = getGameConfig();
  // Only the saved level itself offers to continue. With a save of level 4, choosing 4 asks to
  // continue, while choosing 5 asks to start, and agreeing to that deletes the save.
  if (config.savedGameExists() && config.getSavedLevel() == static_cast<int>(level)) {
    confirmContinue();
  } else {
    confirmStart(static_cast<int>(level));
  }
}

// Only the agreeing answer gets an action here, so the save stays until startLevel runs.
void CMapState::confirmStart(int level) {
  cYesNoPanel::ask(map_ ? map_->startQuestionFor(level) : std::wstring(), [this] { startLevel(); });
}

void CMapState::confirmContinue() {
  const std::wstring question = map_ ? map_->continueQuestionFor(getGameConfig().getSavedLevel()) : std::wstring();
  // No deletes the save: Escape, a reflex key, only closes the question.
  cYesNoPanel::ask(question, [this] { continueSavedGame(); }, [this] { discardSavedGame(); },
                   cYesNoPanel::EscapeKey::Closes);
}

void CMapState::startLevel() {
  getGameConfig().deleteSavedGame();
  if (map_) map_->disable();
  CGameEngine::instance().changeState(&CPlayState::instance());
}

// The continuing mark is set before the state change, so it is in place when the play state takes
// over.
void CMapState::continueSavedGame() {
  cPlayedLevel::instance().setContinuing(true);
  if (map_) map_->disable();
  CGameEngine::instance().changeState(&CPlayState::instance());
}

// The state does not change here: the player stays on the map and can choose a level from it.
void CMapState::discardSavedGame() { getGameConfig().deleteSavedGame(); }

void CMapState::showEndGameDialog() {
  // The panel has no parent, so dropping the map does not remove it; releaseEndGameDialog has to.
  // The three controls are created as its children.
  endPanel_ = new Engine::cPanel(nullptr);
  okButton_ = new Engine::cTextAnimButton(endPanel_);
  endText_ = new Engine::cMultiText(endPanel_);
  endMedal_ = new Engine::cPicture(endPanel_);
  const Engine::XmlNodePtr layout = Engine::requireDocument(END_GAME_LAYOUT, "CMapState");
  endPanel_->loadXML(layout);
  Engine::loadChildControl(okButton_, layout, L"OkBtn");
  Engine::loadChildControl(endText_, layout, L"Text");
  Engine::loadChildControl(endMedal_, layout, L"Medal");
  // Comes after the layout is loaded, so that the player's medal replaces the layout's picture and
  // not the other way round.
  showGameMedal();
  okButton_->connectClick([this] { onEndGameOk(); });
  if (Engine::cInput* input = Engine::getInput()) {
    endEscape_ = input->connectKey(Engine::keyReleased(Engine::KEY_ESCAPE), [this] { onEndGameOk(); });
  }
  endPanel_->show();
  // Marked and saved as soon as the dialog is up, not on OK, so a program ended over it does not
  // show it to this player again.
  Engine::cProfiles::setProp<int>(L"GameFinished", 1);
  saveProfiles();
}

void CMapState::showGameMedal() {
  // The player's own results choose the medallion; without them (a level not
  // won, a map without its pictures) the layout's picture stays.
  const int result = map_ ? map_->getGameResult() : -1;
  // A result of 0 or more comes only from a map, so map_ is not null in that branch.
  const Engine::TextureFramePtr picture = result >= 0 ? map_->getResultPicture(result) : nullptr;
  if (!picture) return;
  endMedal_->setSingleFrame(picture);
  endMedal_->invalidate();
}

// Runs from OK, from Escape and from Cleanup; the null check makes a second call harmless. The
// panel is deleted later, not here, since the OK button may still be inside its own click.
void CMapState::releaseEndGameDialog() {
  if (endPanel_ == nullptr) return;
  endEscape_.disconnect();
  endPanel_->hide();
  Engine::cView::deleteLater(endPanel_);
  endPanel_ = nullptr;
  okButton_ = nullptr;
  endText_ = nullptr;
  endMedal_ = nullptr;
}

void CMapState::onEndGameOk() {
  releaseEndGameDialog();
  // Page and selection go back to the start in the profile, where the next map reads them.
  Engine::cProfiles::setProp<int>(L"CurrentMap", 0);
  cMap::setCurrentSelectedLevel(0);
  CGameEngine::instance().changeState(CMainMenuState::instance());
}

// Writes result 2, won without a medal, over whatever each level held: with 3 levels, "Level0" to
// "Level2". The refresh then shows it on a map already built.
void CMapState::completeAllLevels() {
  Engine::cProfiles* profiles = Engine::getProfiles();
  if (profiles == nullptr) return;
  for (int i = 0; i < getGameConfig().LevelsCount; ++i) {
    Engine::cProfiles::setProp<int>(L"Level" + std::to_wstring(i), 2);
  }
  profiles->saveAll();
  if (map_) map_->refresh();
}

// Goes to play without a question and leaves the save, the chosen level and the continuing mark as
// they are.
void CMapState::playLevel() { CGameEngine::instance().changeState(&CPlayState::instance()); }
