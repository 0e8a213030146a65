// Resuming a level from its save.
#include "game/model/Game.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

#include <boost/make_shared.hpp>

#include "engine/core/ErrorReport.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Profiles.h"
#include "engine/core/ReplacingFileStream.h"
#include "engine/platform/LastError.h"
#include "engine/ui/View.h"
#include "game/model/GameConfig.h"
#include "game/model/GameInternals.h"
#include "game/model/LevelFileRefusal.h"
#include "game/model/LevelLimits.h"
#include "game/model/SaveFormatError.h"
#include "game/model/SaveStream.h"
#include "game/model/TutorialTip.h"
#include "game/scene/ArrowHint.h"
#include "game/scene/Tutorial.h"
#include "game/scene/UnitView.h"
#include "game/states/PlayedLevel.h"

using GameInternals::child;
using GameInternals::levelDocument;

namespace {

// The checks of a level save: each failure names what is wrong.
void check(bool ok, const std::string& what) {
  if (!ok) throw cSaveFormatError(what);
}

Engine::cVector2 readVector(Engine::cStream& stream, const char* field) {
  const float x = cLevelLimits::readLength(stream, field);
  const float y = cLevelLimits::readLength(stream, field);
  return Engine::cVector2(x, y);
}

void checkRoute(const cRoute& route) {
  bool finite = std::isfinite(route.point.x) && std::isfinite(route.point.y);
  for (const cRoute::WayPoint& point : route.wayPoints) {
    finite = finite && std::isfinite(point.position.x) && std::isfinite(point.position.y) && std::isfinite(point.angle);
    // A worker takes the way point's angle as its facing.
    const std::string why = cLevelLimits::whyOutside(cLevelLimits::Field::Angle, point.angle, "a route's angle");
    check(why.empty(), why);
  }
  check(finite, "a route holds a number that is not finite");
}

UpgradeRecordPtr readUpgrade(Engine::cStream& stream) {
  auto upgrade = boost::make_shared<UpgradeRecord>();
  upgrade->load(stream);
  check(std::isfinite(upgrade->UpgradeTime) && std::isfinite(upgrade->ProduceTime) &&
            std::isfinite(upgrade->AutoProduceTime),
        "an upgrade record holds a time that is not finite");
  return upgrade;
}

// What a building's goal is made of besides its type: type, TargetType,
// TargetLevel, BreafId, GoalCategory. Buildings without cells are told apart by it.
using GoalKey = std::tuple<std::wstring, int, int, std::string, std::string>;

GoalKey goalKey(const UnitPtr& unit) {
  return GoalKey(unit->getTypeName(), unit->getTargetType(), unit->getTargetLevel(), unit->getBriefId(),
                 unit->getGoalCategory());
}

GoalKey goalKey(const std::wstring& type, const Engine::XmlNodePtr& entry) {
  using GameInternals::attribute;
  return GoalKey(type, attribute(entry, L"TargetType", 0), attribute(entry, L"TargetLevel", -1),
                 attribute(entry, L"BreafId", std::string()), attribute(entry, L"GoalCategory", std::string()));
}

// Bytes a unit record, an upgrade record, a route and a tip take at the least.
constexpr uint32_t kUnitRecordBytes = 140;
constexpr uint32_t kUpgradeRecordBytes = 40;
constexpr uint32_t kRouteBytes = 12;
constexpr uint32_t kTipBytes = 33;

// What refused a resume, from within its handler: the level file, or the save.
std::string resumeRefusal() {
  try {
    throw;
  } catch (const cLevelFileRefusal& refusal) {
    return "its level file refuses a resume (" + refusal + ")";
  } catch (...) {
    return "the level save is damaged (" + Engine::currentExceptionText() + ")";
  }
}

} // namespace

void Game::loadSavedLevel() {
  const std::string path = getGameConfig().findSavePath();
  Engine::cFileSystem* files = Engine::getFileSystem();
  if (path.empty() || files == nullptr || !files->exists(path)) return;
  Engine::cView* view = levelView();
  const std::set<Engine::cView*> before(view->getChildren().begin(), view->getChildren().end());
  std::unique_ptr<cSaveStream> stream;
  std::vector<UnitPtr> units;
  try {
    stream = std::make_unique<cSaveStream>(cSaveStream::fromFile(path));
    readSavedLevel(*stream, units);
  } catch (...) {
    // Units, goals and items hold each other. A unit that left the level
    // during the load (put down by a hero parking) is in no index any more:
    // only the load's own list reaches every link it made.
    controller_.releaseAll(units);
    // Whatever a damaged save sets off on its way in (an unknown view state, a
    // data error of what it names) refuses it alike: kept in place it would end
    // every later resume the same way.
    // A file that could not be read whole stays where it is: a copy would be short.
    const std::string where = stream ? "it is moved aside to " + path + ".bad" : "it stays in place";
    const std::string reason = path + ": " + resumeRefusal() + "; " + where + " and the level starts afresh";
    Engine::logError("Game::loadSavedLevel(): " + reason);
    if (stream) keepBadSave(path, stream->bytes());
    // Nothing of the dropped level may be clicked or drawn any more, nor stay
    // on the level view that the fresh level goes on with: neither what the
    // records made nor the constructor's arrow.
    const std::vector<Engine::cView*> children(view->getChildren().begin(), view->getChildren().end());
    for (Engine::cView* child : children) {
      if (before.count(child) == 0) Engine::cView::deleteLater(child);
    }
    Engine::cView::deleteLater(obstacleArrow_);
    obstacleArrow_ = nullptr;
    throw cSaveFormatError(reason);
  }
}

void Game::keepBadSave(const std::string& path, const std::vector<uint8_t>& bytes) {
  Engine::cFileSystem* files = Engine::getFileSystem();
  try {
    std::unique_ptr<Engine::cReplacingFileStream> copy(files->createUserFile(path + ".bad", true));
    if (!bytes.empty()) copy->write(bytes.data(), static_cast<unsigned>(bytes.size()));
    if (!copy->commit()) {
      Engine::logError("Game::loadSavedLevel(): " + path + ".bad was not written: " + Engine::lastErrorMessage());
      return;  // the damaged save stays where it is rather than being lost
    }
    files->deleteUserCopy(path);
  } catch (...) {
    Engine::logError("Game::loadSavedLevel(): " + path + " could not be moved aside: " + Engine::currentExceptionText());
  }
}

void Game::readSavedLevel(cSaveStream& stream, std::vector<UnitPtr>& units) {
  GameConfig& config = getGameConfig();
  levelTypes_.clear();
  const int32_t level = cSaveStream::readInt(stream);
  check(level >= 0 && level < config.LevelsCount,
        "level number " + std::to_string(level) + " outside 0 to " + std::to_string(config.LevelsCount - 1));
  const int32_t elapsed = cSaveStream::readInt(stream);
  check(elapsed >= 0, "elapsed time " + std::to_string(elapsed) + " is negative");
  cPlayedLevel::instance().resume(level);
  levelNumber_ = level;
  recorded_ = true;
  elapsed_ = static_cast<float>(elapsed);
  const std::wstring levelFile = ::getLevelPath(level);
  Engine::XmlNodePtr root;
  try {
    root = levelDocument(levelFile);
    levelPath_ = levelFile;
    loadLevelXML(root);
    // The buildings are not placed, but a level file a fresh start refuses
    // (one edited since the save) cannot be brought back either.
    refuseUnresumable(Engine::childrenOf(child(root, L"Buildings")));
  } catch (...) {
    throw cLevelFileRefusal(Engine::currentExceptionText());
  }
  registerUnitType(0);

  const int32_t count = cSaveStream::readCount(stream, kUnitRecordBytes);
  std::vector<int> owners;
  for (int32_t i = 0; i < count; ++i) {
    UnitPtr unit;
    owners.push_back(loadUnit(stream, unit));
    units.push_back(unit);
  }
  const std::vector<GoneBuilding> gone = restoreBuildingCells(root, units);
  layoutGrid_.invalidate();
  // Every owner index is checked before any chain is followed: a chain reaches
  // units whose own index would otherwise not have been looked at yet.
  for (int32_t i = 0; i < count; ++i) {
    const int owner = owners[i];
    check(owner >= -1 && owner < count && owner != i,
          "unit " + std::to_string(i) + " names owner " + std::to_string(owner));
  }
  for (int32_t i = 0; i < count; ++i) {
    const int owner = owners[i];
    // Following the owners from any unit must end within count steps.
    int step = owner;
    for (int32_t hops = 0; step != -1; ++hops) {
      check(hops < count, "the owners of unit " + std::to_string(i) + " form a cycle");
      step = owners[step];
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    if (owners[i] != -1) units[owners[i]]->attachUnit(units[i]);
  }
  baseExitPoint_ = cLevelLimits::readVector(stream, cLevelLimits::Field::BaseExitPoint);
  stock_.load(stream);
  initLevelView();
  controller_.load(stream, units);
  const int32_t points = cSaveStream::readCount(stream, 8);
  cheatPoints_.clear();
  for (int32_t i = 0; i < points; ++i) {
    cheatPoints_.push_back(cLevelLimits::readCell(stream, cLevelLimits::Field::CheatPoint));
  }
  helpStarted_ = cSaveStream::readInt(stream) != 0;
  helpResources_.clear();
  if (helpStarted_) helpResources_.load(stream);
  buildAims(gone);
  restoreAimStates();
  stock_ += cGameResources();  // tells the stock's listeners once
}

// The save holds only the units still there. A building of the level file that
// is missing from it went during the play, and going freed its cells for the
// walks (a cleared barrier, the drained flood); the layout grid holds every
// building's cells, as after a fresh start. Cells of a saved unit stay as its
// own state set them. Answers the buildings gone, by type, then in the file's
// order; a building without cells is gone when no saved unit has its goal key.
std::vector<Game::GoneBuilding> Game::restoreBuildingCells(const Engine::XmlNodePtr& root,
                                                            const std::vector<UnitPtr>& units) {
  using Cells = std::set<std::pair<int, int>>;
  std::multimap<std::wstring, Cells> saved;
  Cells owned;
  std::multiset<GoalKey> cellless;
  for (const UnitPtr& unit : units) {
    if (!unit->getFreeCells() || unit->getFreeCells()->empty()) {
      cellless.insert(goalKey(unit));
      continue;
    }
    Cells cells;
    for (const auto& entry : *unit->getFreeCells()) cells.emplace(entry.second.x, entry.second.y);
    owned.insert(cells.begin(), cells.end());
    saved.emplace(unit->getTypeName(), cells);
  }
  std::vector<GoneBuilding> gone;
  std::map<std::wstring, size_t> placed;  // per type, the buildings a fresh start placed so far
  for (const Engine::XmlNodePtr& entry : Engine::childrenOf(child(root, L"Buildings"))) {
    const std::wstring type = GameInternals::attribute(entry, L"Type", std::wstring());
    if (type.empty() || type == L"BackGroundTree") continue;  // not placed on a fresh start either
    const size_t rank = placed[type]++;
    Cells cells;
    for (const Engine::XmlNodePtr& cellEntry : Engine::childrenOf(child(entry, L"FreeCells"))) {
      const cPoint cell = GameInternals::cellAttribute(cellEntry, L"Pos");
      if (!layoutGrid_.isInside(cell)) continue;
      cells.emplace(cell.x, cell.y);
      layoutGrid_.setFlags(cell, 0);
    }
    if (cells.empty()) {
      const auto same = cellless.find(goalKey(type, entry));
      if (same != cellless.end()) {
        cellless.erase(same);
      } else {
        gone.push_back(GoneBuilding{getGameConfig().getUnitTypeId(type), rank, entry});
      }
      continue;
    }
    const auto range = saved.equal_range(type);
    const auto same = std::find_if(range.first, range.second, [&](const auto& unit) { return unit.second == cells; });
    if (same != range.second) {
      saved.erase(same);
      continue;
    }
    for (const auto& cell : cells) {
      if (owned.count(cell) == 0) pathGrid_.setFlags(cPoint(cell.first, cell.second), 0);
    }
    gone.push_back(GoneBuilding{getGameConfig().getUnitTypeId(type), rank, entry});
  }
  pathGrid_.invalidate();
  std::stable_sort(gone.begin(), gone.end(),
                   [](const GoneBuilding& a, const GoneBuilding& b) { return a.typeId < b.typeId; });
  return gone;
}

int Game::loadUnit(Engine::cStream& stream, UnitPtr& out) {
  GameConfig& config = getGameConfig();
  const int32_t typeId = cSaveStream::readInt(stream);
  const UnitTypeRecordPtr type = config.getUnitType(typeId);
  check(type != nullptr, "unit type " + std::to_string(typeId) + " is not defined in Units/Units.xml");
  const int32_t level = cSaveStream::readInt(stream);
  const int32_t maxLevel = cSaveStream::readInt(stream);
  const int32_t state = cSaveStream::readInt(stream);
  check(state >= USTATE_IDLE && state <= USTATE_DAMAGE_REPAIR, "unit state " + std::to_string(state) + " is unknown");
  const std::wstring viewStateId = cSaveStream::readByteCountedText(stream);
  registerUnitType(typeId);
  const float angle = cLevelLimits::read(stream, cLevelLimits::Field::Angle);
  const Engine::cVector2 position = cLevelLimits::readVector(stream, cLevelLimits::Field::Position);
  const float height = cLevelLimits::readLength(stream, "a height");
  const Engine::cVector2 offset = readVector(stream, "an offset");
  const cPoint cell = cLevelLimits::readCell(stream, cLevelLimits::Field::UnitCell);
  const int32_t cellCount = cSaveStream::readCount(stream, 12);
  cUnit::FreeCells cells;
  if (cellCount > 0) {
    cells = boost::make_shared<std::map<int, cPoint>>();
    for (int32_t i = 0; i < cellCount; ++i) {
      const int32_t key = cSaveStream::readInt(stream);
      const int32_t x = cSaveStream::readInt(stream);
      const cPoint own(x, cSaveStream::readInt(stream));
      check(layoutGrid_.isInside(own), "an own cell lies outside the field");
      (*cells)[key] = own;
      layoutGrid_.setFlags(own, 0);
    }
  }
  const UnitPtr unit = addUnit(typeId, level, maxLevel, static_cast<eUnitState>(state), angle, position, cells,
                               viewStateId);
  out = unit;
  unit->setHeight(height);
  if (state == USTATE_HIDDEN) unit->setState(USTATE_HIDDEN, -1);
  unit->setTargetType(cSaveStream::readInt(stream));
  unit->setTargetLevel(cSaveStream::readInt(stream));
  const int32_t routes = cSaveStream::readCount(stream, kRouteBytes);
  if (routes > 0) {
    unit->getCameOffsetPoints().clear();
    for (int32_t i = 0; i < routes; ++i) {
      cRoute route;
      route.load(stream);
      checkRoute(route);
      unit->getCameOffsetPoints().push_back(route);
    }
  }
  unit->setProductionOffset(cLevelLimits::readVector(stream, cLevelLimits::Field::ProductionOffset));
  const int32_t stateArgument = cSaveStream::readInt(stream);
  unit->setAppearOnCataclysm(cSaveStream::readInt(stream));
  const int32_t disappearOn = cSaveStream::readInt(stream);
  // Units that left the level are not saved; below -1 lies their mark.
  check(disappearOn >= -1, "a unit disappears on cataclysm " + std::to_string(disappearOn));
  unit->setDisappearOnCataclysm(disappearOn);
  unit->setTriggerCataclysm(cSaveStream::readInt(stream));
  unit->setStateArgument(stateArgument);
  unit->setCell(cell, offset);
  unit->getResources().load(stream);
  const int32_t owner = cSaveStream::readInt(stream);
  unit->setTypeName(config.getUnitTypeNames().getName(typeId));
  const bool reserved = cSaveStream::readBool(stream);
  const int32_t reservation = cSaveStream::readInt(stream);
  if (reserved) unit->reserve(reservation);
  unit->setFallingDelay(cLevelLimits::read(stream, cLevelLimits::Field::FallingDelay));
  size_t levels = type->Upgrades.size();
  if (cSaveStream::readBool(stream)) {
    const int32_t upgrades = cSaveStream::readCount(stream, kUpgradeRecordBytes);
    check(static_cast<size_t>(upgrades) == type->Upgrades.size(),
          "a unit has " + std::to_string(upgrades) + " own upgrades, its type " + std::to_string(type->Upgrades.size()));
    std::vector<UpgradeRecordPtr> list;
    for (int32_t i = 0; i < upgrades; ++i) list.push_back(readUpgrade(stream));
    unit->restoreOwnUpgrades(list);
    levels = list.size();
  }
  check(level >= 0 && static_cast<size_t>(level) < levels,
        "a unit's level " + std::to_string(level) + " lies outside its " + std::to_string(levels) + " upgrades");
  unit->setBurning(cSaveStream::readBool(stream));
  unit->setDamaged(cSaveStream::readBool(stream));
  if (unit->isBurning()) registerUnitType(config.getUnitTypeId(L"BarrierFireAttach"));
  const int32_t fireFlag = cSaveStream::readInt(stream);
  check(fireFlag == 0 || (fireFlag == 1 && unit->isBurning()), "a fire upgrade flag of " + std::to_string(fireFlag));
  if (fireFlag == 1) {
    unit->getFireUpgrades().clear();
    unit->getFireUpgrades().push_back(readUpgrade(stream));
  }
  check(!unit->isBurning() || !unit->getFireUpgrades().empty() || config.getFakeFireBarrier() != nullptr,
        "a burning unit without fire upgrades needs the type \"FakeFireBarrier\"");
  unit->getCurrentRoute().load(stream);
  checkRoute(unit->getCurrentRoute());
  unit->setBriefId(cSaveStream::readNarrowText(stream));
  unit->setGoalCategory(cSaveStream::readNarrowText(stream));
  const int32_t tips = cSaveStream::readCount(stream, kTipBytes);
  if (tips > 0) {
    unit->clearTutorialTips();
    for (int32_t i = 0; i < tips; ++i) {
      auto tip = std::make_unique<TutorialTip>(unit);
      tip->load(stream);
      check(TutorialTip::isKnownTipType(tip->tipType), "tip type " + std::to_string(tip->tipType) + " is unknown");
      check(TutorialTip::isKnownEventType(tip->eventType),
            "tip event type " + std::to_string(tip->eventType) + " is unknown");
      check(std::isfinite(tip->start) && std::isfinite(tip->target.x) && std::isfinite(tip->target.y),
            "a tip holds a number that is not finite");
      if (tip->shown) continue;
      TutorialTip* filed = tip.get();
      unit->getTutorialTips().push_back(std::move(tip));
      cTutorial::instance().addTip(filed);
    }
  }
  // The view took its look when the unit was made, before the state argument
  // (a hero's work look), the damage (no upgrade button) and the rest were read.
  if (cUnitView* view = unit->getView()) view->onStateChanged(unit);
  if (unit->getTypeName() == L"BarrierFlood") {
    barrierFlood_ = unit;
    unit->notifyStart();
  }
  return owner;
}
