// The level clock: time, medals, the end of the level.
#include "game/model/Game.h"

#include <algorithm>
#include <limits>

#include "engine/core/ErrorReport.h"
#include "engine/core/Random.h"
#include "engine/core/String.h"
#include "engine/platform/Timer.h"
#include "game/model/GameConfig.h"
#include "game/scene/ArrowHint.h"
#include "game/scene/FinishLevelSaluts.h"
#include "game/scene/GameSounds.h"
#include "game/scene/TooltipManager.h"
#include "game/scene/Tutorial.h"
#include "game/scene/UnitView.h"

// Advances the level by one frame and plays its ending. While the level is unfinished, a frame
// adds the scaled frame time to the clock, then drives the tutorial, the obstacle arrow, the help
// drop and the controller. Once updateAims has set finished_ and finishPending_, a frame drives
// the finish sequence instead: its first step stops the goals and lines up the heroes, later steps
// run finishCountdown_ down, and the last one fires the level-finished signal.
void Game::update() {
  const float dt = Engine::scaledFrameTime();
  // The clock stands still from here on: while finished_ holds, elapsed_ keeps the time the level
  // was finished at.
  if (finished_) {
    runFinishSequence(dt);
    return;
  }
  elapsed_ += dt;
  cTutorial::instance().update(dt);
  updateObstacleArrow(dt);
  if (!helpStarted_ && elapsed_ >= goldTime_) dropHelp();
  controller_.update();
}

void Game::dropHelp() {
  GameConfig& config = getGameConfig();
  // Set before anything can be skipped, so the drop is tried once per level even when no pile
  // comes out of it.
  helpStarted_ = true;
  helpResources_ = getRemainingCosts();
  helpResources_.subtractKeepOne(stock_);
  // The divisor is at least 1: GameConfig::checkGame refuses a smaller one.
  helpResources_.divideKeepOne(config.CheatResourcesPartsNumber);
  helpResources_.incrementPositive();
  size_t point = 0;
  for (const auto& entry : helpResources_.getAmounts()) {
    // Each pile takes one cheat point, so with three points the first three resources that can be
    // dropped get a pile and the rest get none.
    if (point == cheatPoints_.size()) break;
    if (entry.second <= 0) continue;
    const std::wstring& name = config.getResourceNames().getName(entry.first);
    const int typeId = config.getUnitTypeId(name);
    if (!config.getUnitType(typeId)) {
      Engine::logError("Game::update(): no unit type \"" + Engine::toNarrow(name) +
                       "\" carries the help resource; it is not dropped");
      continue;
    }
    // The point is taken only after the type check, so a skipped resource leaves its point to the
    // next one.
    const cPoint cell = cheatPoints_[point++];
    const Engine::cVector2 scatter(Engine::randomFloat(-10.0f, 10.0f), Engine::randomFloat(-10.0f, 10.0f));
    const UnitPtr unit = addUnit(typeId, 0, -1, USTATE_IDLE, 0.0f, cellToScreen(cell) + scatter, cUnit::FreeCells(),
                                 std::wstring());
    // The cell gets the same scatter that went into the position above, so both describe one
    // place.
    unit->setCell(cell, scatter);
    unit->setFallingDelay(config.CheatResourcesDelay);
    unit->getResources().insert(entry.first, entry.second);
    controller_.assignFallGoal(unit, unit->getFallingDelay(), unit->getFallingDelay());
  }
}

// Adds up the current upgrade's price per unit: ResIn for barriers and animals, UpIn for roads and
// quests. Quests and animals are found through the aims, so one without an aim costs nothing here.
// A unit without a current upgrade adds nothing.
cGameResources Game::getRemainingCosts() {
  GameConfig& config = getGameConfig();
  NameIdMap& kinds = config.getKindNames();
  cGameResources costs;
  auto add = [&costs](const UnitPtr& unit, bool upIn) {
    if (const UpgradeRecordPtr upgrade = unit->getCurrentUpgrade()) costs += upIn ? upgrade->UpIn : upgrade->ResIn;
  };
  for (auto range = kindIndex_.equal_range(kinds.getId(L"barrier")); range.first != range.second; ++range.first) {
    add(range.first->second, false);
  }
  for (auto range = kindIndex_.equal_range(kinds.getId(L"road")); range.first != range.second; ++range.first) {
    if (range.first->second->getLevel() == 0) add(range.first->second, true);
  }
  for (const Aim& aim : aims_) {
    const UnitPtr unit = aim.Unit.lock();
    if (!unit) continue;
    if (unit->isKind(L"quest")) add(unit, true);
    if (unit->isKind(L"animal")) add(unit, false);
  }
  return costs;
}

// finishCountdown_ tells the steps apart: exactly 0 starts the sequence, above 0 it is running.
// With a FinishLevelTime of 3 and frames of 0.5, the first call sets 3, the next six take it to 0
// and the sixth of them fires the signal.
void Game::runFinishSequence(float dt) {
  if (!finishPending_) return;
  if (finishCountdown_ > 0.0f) {
    finishCountdown_ -= dt;
    if (finishCountdown_ <= 0.0f) {
      // Cleared before the signal, so its slots already see isFinishPending() as false.
      finishPending_ = false;
      resetHeroAnimations();
      fireLevelFinished();
    }
    return;
  }
  // A countdown that ran past zero is negative (0.1 left minus a frame of 0.5 gives -0.4) and does
  // not start the sequence again.
  if (finishCountdown_ != 0.0f) return;
  controller_.stopAllGoals();
  if (cGameSounds* sounds = getGameSounds()) {
    sounds->stopMusic();
    sounds->play("finish_level");
  }
  // A countdown of 0 or less would start the sequence again next frame and never
  // finish: it then ends at the next frame instead.
  finishCountdown_ = std::max(getGameConfig().FinishLevelTime, std::numeric_limits<float>::min());
  TooltipManager::instance()->reset();
  if (base_ && base_->getView() != nullptr) new cFinishLevelSaluts(base_->getView(), "Effects/FinishLevelSaluts.xml");
  celebrateHeroes();
}

void Game::celebrateHeroes() {
  if (!base_ || base_->getView() == nullptr) return;
  GameConfig& config = getGameConfig();
  cUnitView* baseView = base_->getView();
  // The row starts a quarter of the base's width left of its position: a base at x 400 that is 200
  // wide gives x 350.
  Engine::cVector2 start(baseView->getPosition().x - baseView->getSize().x * 0.25f,
                         baseView->getPosition().y + baseExitPoint_.y);
  const int heroKind = config.getKindNames().getId(L"hero");
  const int heroType = config.getUnitTypeId(L"hero");
  // Copies join the index during the walk; they are skipped by their level.
  for (auto it = kindIndex_.lower_bound(heroKind); it != kindIndex_.end() && it->first == heroKind; ++it) {
    const UnitPtr hero = it->second;
    if (hero->getLevel() == 2) continue;
    cUnitView* view = hero->getView();
    if (isParked(hero)) {
      base_->detachUnit(hero);
      hero->setLevel(2, USTATE_IDLE);
      if (view != nullptr) {
        view->setPosition(start);
        view->setDeep(view->getDeep() + 1000.0f);
        // A random starting moment keeps the heroes from moving in step; resetHeroAnimations sets
        // them back to 0 at the end.
        view->setAnimTime(Engine::randomFloat(0.0f, view->getAnimLength()));
      }
      start += config.FunHeroesOffset;
      continue;
    }
    hero->setState(USTATE_UPGRADE, -1);
    const Engine::cVector2 at = (view != nullptr ? view->getPosition() : getUnitPosition(hero)) +
                                Engine::cVector2(0.0f, 10.0f);
    const UnitPtr copy = addUnit(heroType, 2, -1, USTATE_IDLE, 0.0f, at, cUnit::FreeCells(), std::wstring());
    if (cUnitView* copyView = copy->getView()) {
      copyView->setDeep((view != nullptr ? view->getDeep() : 0.0f) + 1000.0f);
      copyView->setAnimTime(Engine::randomFloat(0.0f, copyView->getAnimLength()));
    }
  }
}

void Game::resetHeroAnimations() {
  const int heroKind = getGameConfig().getKindNames().getId(L"hero");
  for (auto range = kindIndex_.equal_range(heroKind); range.first != range.second; ++range.first) {
    if (cUnitView* view = range.first->second->getView()) view->setAnimTime(0.0f);
  }
}

// A second call while the arrow is up moves it and starts its full time again.
void Game::showObstacleArrow(const Engine::cVector2& point) {
  obstacleArrow_->setAnchor(point);
  obstacleArrow_->update();
  obstacleArrow_->show();
  obstacleArrowTime_ = getGameConfig().ObstacleShowTime;
}

void Game::updateObstacleArrow(float dt) {
  if (obstacleArrowTime_ <= 0.0f) return;
  obstacleArrowTime_ -= dt;
  if (obstacleArrowTime_ <= 0.0f) {
    // Back to exactly 0, so the test at the top treats the arrow as idle and the getter reports no
    // negative rest.
    obstacleArrowTime_ = 0.0f;
    obstacleArrow_->hide();
  }
}
