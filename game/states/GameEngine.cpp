// The state stack, the start-up record and the shutdown order; see GameEngine.h.
#include "game/states/GameEngine.h"

#include <algorithm>

#include "engine/core/ErrorReport.h"
#include "engine/core/Profiles.h"
#include "engine/platform/Logic.h"
#include "engine/ui/View.h"
#include "game/states/GameState.h"
#include "game/states/PlayedLevel.h"
#include "host/DisplayLoss.h"

CGameEngine& CGameEngine::instance() {
  static CGameEngine engine;
  return engine;
}

void CGameEngine::init(intptr_t instanceHandle, const std::wstring& commandLine,
                       Engine::cApplication::Backends backends) {
  Engine::cApplicationParams params;
  params.window = nullptr;
  params.instance = instanceHandle;
  params.noSound = false;
  params.dataFolder = "Data";
  params.singleInstance = true;
  params.packFilter = nullptr;
  application_ = Engine::cApplication::create(params, std::move(backends));
  running_ = true;
  host::setDisplayLossSaver([this] { leaveWithoutDisplay(); });
}

void CGameEngine::run(std::function<void()> afterUpdate) {
  if (Engine::cLogic* logic = Engine::cLogic::getInstance()) {
    logic->setFrameCallback([this, afterUpdate] {
      update();
      if (afterUpdate) afterUpdate();
    });
  }
  if (application_ != nullptr) application_->run();
  running_ = false;
}

void CGameEngine::shutdown() {
  // Once the states go, a lost display has nothing left to save.
  host::setDisplayLossSaver(nullptr);
  setTearingDown(true);
  cleanupAll();
  // Newest first: a later owner may hold on to what an earlier one provides.
  std::vector<std::function<void()>> hooks;
  hooks.swap(releaseHooks_);
  for (auto hook = hooks.rbegin(); hook != hooks.rend(); ++hook) (*hook)();
  // The store saves what changed since the last state change and marks that
  // nobody plays any more; its files need the application's file system.
  delete Engine::getProfiles();
  // The frame core deletes queued views only inside a frame, and no frame
  // comes any more: what the Cleanups and hooks released goes now, while the
  // resource manager and the frame core still exist.
  Engine::cView::processDeferredDeletes();
  delete application_;
  application_ = nullptr;
  running_ = false;
}

void CGameEngine::leaveWithoutDisplay() {
  Engine::logError("The display or the game's window was lost: the game saves what it can and ends.");
  setTearingDown(true);
  try {
    cleanupAll();
  } catch (...) {
    // The profiles are saved all the same.
    Engine::logError("A state could not be left: " + Engine::currentExceptionText());
  }
  delete Engine::getProfiles();
}

void CGameEngine::cleanupAll() {
  while (!states_.empty()) {
    states_.back()->Cleanup();
    states_.pop_back();
  }
}

void CGameEngine::quit() {
  if (Engine::cLogic* logic = Engine::cLogic::getInstance()) logic->quit();
  running_ = false;
}

void CGameEngine::cleanup(CGameState* state) {
  const bool wasTearingDown = isTearingDown();
  setTearingDown(true);
  try {
    state->Cleanup();
  } catch (...) {
    setTearingDown(wasTearingDown);
    throw;
  }
  setTearingDown(wasTearingDown);
}

void CGameEngine::changeState(CGameState* state) {
  if (!states_.empty()) {
    cleanup(states_.back());
    states_.pop_back();
  }
  if (Engine::cProfiles* profiles = Engine::getProfiles()) profiles->saveAll();
  states_.push_back(state);
  state->Init();
}

void CGameEngine::pushState(CGameState* state) {
  if (!states_.empty()) states_.back()->Pause();
  states_.push_back(state);
  state->Init();
}

void CGameEngine::popState() {
  if (states_.empty()) return;
  cleanup(states_.back());
  states_.pop_back();
  if (!states_.empty()) states_.back()->Resume();
}

void CGameEngine::update() {
  if (!states_.empty()) states_.back()->Update(*this);
}

void CGameEngine::removeState(CGameState* state) {
  if (!states_.empty() && states_.back() == state) {
    popState();
    return;
  }
  if (!hasState(state)) return;
  cleanup(state);
  // Found again: its Cleanup may have changed the stack.
  const auto found = std::find(states_.begin(), states_.end(), state);
  if (found != states_.end()) states_.erase(found);
}

bool CGameEngine::hasState(const CGameState* state) const {
  return std::find(states_.begin(), states_.end(), state) != states_.end();
}

void CGameEngine::addReleaseHook(std::function<void()> hook) {
  if (hook) releaseHooks_.push_back(std::move(hook));
}

bool CGameEngine::isTearingDown() { return Engine::cView::isTearingDown(); }

void CGameEngine::setTearingDown(bool tearingDown) { Engine::cView::setTearingDown(tearingDown); }

CGameEngine& CGameEngine::setCompletedLevel(const int& level) {
  completedLevel_ = level;
  return *this;
}

const bool& CGameEngine::getContinueGame() const { return cPlayedLevel::instance().isContinuing(); }

CGameEngine& CGameEngine::setContinueGame(const bool& continueGame) {
  cPlayedLevel::instance().setContinuing(continueGame);
  return *this;
}

CGameEngine& CGameEngine::setFromMainMenu(const bool& fromMainMenu) {
  fromMainMenu_ = fromMainMenu;
  return *this;
}

CGameEngine& CGameEngine::setLevelPath(const std::wstring& path) {
  levelPath_ = path;
  return *this;
}

bool CGameEngine::takeFromMainMenu() {
  const bool fromMainMenu = fromMainMenu_;
  fromMainMenu_ = false;
  return fromMainMenu;
}

void CGameEngine::resetCrossState() {
  completedLevel_ = -1;
  setContinueGame(false);
  fromMainMenu_ = false;
  levelPath_.clear();
}

bool CGameEngine::onApplicationInit() { return true; }

bool CGameEngine::onApplicationExit() {
  setTearingDown(true);
  return true;
}
