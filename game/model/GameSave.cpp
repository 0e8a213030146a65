// Leaving a level and writing its save.
#include "game/model/Game.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/ErrorReport.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Profiles.h"
#include "engine/core/ReplacingFileStream.h"
#include "engine/platform/LastError.h"
#include "game/model/GameConfig.h"
#include "game/model/GameInternals.h"
#include "game/model/SaveStream.h"
#include "game/model/TutorialTip.h"
#include "game/states/CurrentMap.h"
#include "game/states/PlayState.h"
#include "game/states/PlayedLevel.h"

int getSavedId(const std::map<UnitPtr, int>& unitIds, const UnitPtr& unit) {
  const auto found = unitIds.find(unit);
  return found == unitIds.end() ? -1 : found->second;
}

void Game::leave() {
  inputConnection_.disconnect();
  // A level played with nothing written (a file named on the command line that
  // the player's map would not offer them) leaves their result and save alone.
  const bool kept = recorded_ && levelNumber_ >= 0 && !getGameConfig().findSavePath().empty();
  const bool won = finished_ || finishPending_;
  if (kept && elapsed_ > 0.0f && won) {
    getGameConfig().deleteSavedGame();
    CPlayState& play = CPlayState::instance();
    play.saveLevelResult(levelNumber_);
    play.advanceLevel(levelNumber_);
    updateCurrentMap(levelNumber_);
    Engine::cProfiles::getInstance()->saveAll();
  } else if (kept && cPlayedLevel::instance().isRestarting()) {
    // Restart plays the level again from its start: Continue must never bring
    // back the attempt given up, even before the new one's clock moves.
    getGameConfig().deleteSavedGame();
  } else if (kept && elapsed_ > 0.0f) {
    saveLevel();
  }
  controller_.stopAllGoals();
  releaseGoals();
}

void Game::releaseGoals() {
  // Unit, goal, composite and items hold each other (so do a hero and its
  // homeward item): only this breaks those rings once the level is over.
  std::vector<UnitPtr> units;
  for (const auto& entry : typeIndex_) units.push_back(entry.second);
  controller_.releaseAll(units);
}

void Game::saveLevel() {
  const std::string path = getGameConfig().findSavePath();
  Engine::cFileSystem* files = Engine::getFileSystem();
  if (path.empty() || files == nullptr) return;
  std::unique_ptr<Engine::cReplacingFileStream> stream;
  try {
    stream.reset(files->createUserFile(path, true));
  } catch (...) {
    Engine::logError("Game::saveLevel(): " + path + " cannot be created: " + Engine::currentExceptionText());
    return;
  }
  // The number of the field played, whatever way the player came to it.
  cSaveStream::writeInt(*stream, levelNumber_);
  // The seconds begun, as the clock shows them: a Continue shows the clock as
  // it was left and never gives time back. A clock beyond the int range (a
  // resumed save may hold its maximum) stays at the maximum.
  cSaveStream::writeInt(*stream, static_cast<int32_t>(std::min<double>(std::ceil(elapsed_), INT32_MAX)));
  std::map<UnitPtr, int> unitIds;
  for (const auto& entry : typeIndex_) unitIds.emplace(entry.second, static_cast<int>(unitIds.size()));
  cSaveStream::writeInt(*stream, static_cast<int32_t>(typeIndex_.size()));
  for (const auto& entry : typeIndex_) saveUnit(*stream, entry.second, unitIds);
  cSaveStream::writeVector(*stream, baseExitPoint_);
  stock_.save(*stream);
  controller_.save(*stream, unitIds);
  cSaveStream::writeInt(*stream, static_cast<int32_t>(cheatPoints_.size()));
  for (const cPoint& cell : cheatPoints_) cSaveStream::writePoint(*stream, cell);
  cSaveStream::writeInt(*stream, helpStarted_ ? 1 : 0);
  if (helpStarted_) helpResources_.save(*stream);
  // Only a complete file replaces the previous save.
  if (!stream->commit()) {
    Engine::logError("Game::saveLevel(): " + path + " was not written, the previous save stays: " +
                     Engine::lastErrorMessage());
  }
}

void Game::saveUnit(Engine::cStream& stream, const UnitPtr& unit, const std::map<UnitPtr, int>& unitIds) {
  cSaveStream::writeInt(stream, unit->getTypeId());
  cSaveStream::writeInt(stream, unit->getLevel());
  cSaveStream::writeInt(stream, unit->getMaxLevel());
  cSaveStream::writeInt(stream, unit->getState());
  cSaveStream::writeByteCountedText(stream, unit->getViewStateId());
  cSaveStream::writeFloat(stream, unit->getAngle());
  cSaveStream::writeVector(stream, getUnitPosition(unit));
  cSaveStream::writeFloat(stream, unit->getHeight());
  cSaveStream::writeVector(stream, unit->getCellOffset());
  cSaveStream::writePoint(stream, unit->getCell());
  const cUnit::FreeCells& cells = unit->getFreeCells();
  cSaveStream::writeInt(stream, cells ? static_cast<int32_t>(cells->size()) : 0);
  if (cells) {
    for (const auto& entry : *cells) {
      cSaveStream::writeInt(stream, entry.first);
      cSaveStream::writePoint(stream, entry.second);
    }
  }
  cSaveStream::writeInt(stream, unit->getTargetType());
  cSaveStream::writeInt(stream, unit->getTargetLevel());
  cSaveStream::writeInt(stream, static_cast<int32_t>(unit->getCameOffsetPoints().size()));
  for (const cRoute& route : unit->getCameOffsetPoints()) route.save(stream);
  cSaveStream::writeVector(stream, unit->getProductionOffset());
  cSaveStream::writeInt(stream, unit->getStateArgument());
  cSaveStream::writeInt(stream, unit->getAppearOnCataclysm());
  cSaveStream::writeInt(stream, unit->getDisappearOnCataclysm());
  cSaveStream::writeInt(stream, unit->getTriggerCataclysm());
  unit->getResources().save(stream);
  const UnitPtr owner = unit->getOwner();
  cSaveStream::writeInt(stream, owner ? getSavedId(unitIds, owner) : -1);
  cSaveStream::writeBool(stream, unit->isReserved());
  cSaveStream::writeInt(stream, unit->getReservation());
  cSaveStream::writeFloat(stream, unit->getFallingDelay());
  cSaveStream::writeBool(stream, unit->hasOwnUpgrades());
  if (unit->hasOwnUpgrades()) {
    cSaveStream::writeInt(stream, static_cast<int32_t>(unit->getOwnUpgrades().size()));
    for (const UpgradeRecordPtr& upgrade : unit->getOwnUpgrades()) upgrade->save(stream);
  }
  cSaveStream::writeBool(stream, unit->isBurning());
  cSaveStream::writeBool(stream, unit->isDamaged());
  const bool fireUpgrade = unit->isBurning() && !unit->getFireUpgrades().empty();
  cSaveStream::writeInt(stream, fireUpgrade ? 1 : 0);
  if (fireUpgrade) unit->getFireUpgrades().front()->save(stream);
  unit->getCurrentRoute().save(stream);
  cSaveStream::writeNarrowText(stream, unit->getBriefId());
  cSaveStream::writeNarrowText(stream, unit->getGoalCategory());
  cSaveStream::writeInt(stream, static_cast<int32_t>(unit->getTutorialTips().size()));
  for (const auto& tip : unit->getTutorialTips()) tip->save(stream);
}
