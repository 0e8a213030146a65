// The level file: its root and the buildings it places.
#include "game/model/Game.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include <boost/make_shared.hpp>

#include "engine/core/String.h"
#include "engine/ui/Picture.h"
#include "engine/ui/TextureAnimation.h"
#include "game/model/GameConfig.h"
#include "game/model/GameInternals.h"
#include "game/model/LevelLimits.h"
#include "game/model/SaveFormatError.h"
#include "game/scene/Briefing.h"
#include "game/scene/StatusPanel.h"
#include "game/scene/Tutorial.h"
#include "game/states/PlayState.h"

using GameInternals::attribute;
using GameInternals::cellAttribute;
using GameInternals::child;
using GameInternals::DataError;

// Always throws. The text starts with the level's path, and loadBuildings looks for exactly that
// start to avoid naming the file twice.
void Game::refuseLevel(const std::string& text) const {
  throw DataError(Engine::toNarrow(levelPath_) + ": " + text);
}

// An empty reason means the value is within limits and the call returns, so callers pass the
// result of whyLevelOutside straight in.
void Game::refuseOutside(const std::string& why) const {
  if (!why.empty()) refuseLevel(why + "; no save of the level could hold it");
}

// Each attribute is read with the field's current value as its default. The field offset and flood
// id have to be set before loadBuilding runs, which uses them for the base's exit point and the
// flood barrier's look.
void Game::loadLevelXML(const Engine::XmlNodePtr& root) {
  fieldOffset_ = attribute(root, L"FieldOffset", fieldOffset_);
  autoProduceTime_ = attribute(root, L"AutoProduceTime", autoProduceTime_);
  automaticWater_ = attribute(root, L"AutomaticWater", automaticWater_);
  floodId_ = attribute(root, L"FloodId", floodId_);
  loadFreeCells(root);
  loadWaves(root);
  if (const Engine::XmlNodePtr meta = child(root, L"MetaData")) {
    goldTime_ = attribute(meta, L"GoldTime", goldTime_);
    silverTime_ = attribute(meta, L"SilverTime", silverTime_);
    // The silver time lies at least the share p of itself above the gold time;
    // p of 1 or more would make it endless or negative, so such a p is ignored.
    const double share = (static_cast<double>(silverTime_) - goldTime_) / silverTime_;
    const float p = getGameConfig().GoldSilverDeltaParam;
    // With gold 60, silver 80 and p 0.4 the share is 20 / 80 = 0.25, too small, so silver becomes
    // 60 / 0.6 = 100, and 40 / 100 is again 0.4. The default p of 1 leaves the silver time as it
    // was read.
    if (p >= 0.0f && p < 1.0f && p > share) silverTime_ = goldTime_ / (1.0f - p);
  }
  if (cStatusPanel* panel = getStatusPanel()) panel->updateTime();
  loadCataclysms(root);
  loadBriefData(root);
}

// Opens the listed cells in both grids and remembers their drawing offsets for getCellPoint. A
// cell outside the grid is only logged and skipped, while a cheat point outside the limits refuses
// the whole level.
void Game::loadFreeCells(const Engine::XmlNodePtr& root) {
  for (const Engine::XmlNodePtr& entry : Engine::childrenOf(child(root, L"FreeCells"))) {
    const cPoint cell = cellAttribute(entry, L"Pos");
    const cPoint offset = cellAttribute(entry, L"Offset");
    if (!pathGrid_.isInside(cell)) {
      setCellFlags(pathGrid_, cell, 0);  // logs it
      continue;
    }
    // For a cell listed twice, emplace keeps the first offset.
    freeCells_.emplace(cellKey(cell), FreeCellEntry(cell, offset));
    pathGrid_.setFlags(cell, 0);
    layoutGrid_.setFlags(cell, 0);
  }
  // One call after the whole batch, since the loop changes the flags cell by cell.
  pathGrid_.invalidate();
  cheatPoints_.clear();
  for (const Engine::XmlNodePtr& entry : Engine::childrenOf(child(root, L"CheatPoints"))) {
    const cPoint cell = cellAttribute(entry, L"Pos");
    refuseOutside(cLevelLimits::whyLevelOutside(cLevelLimits::Field::CheatPoint, cell));
    cheatPoints_.push_back(cell);
  }
}

void Game::loadWaves(const Engine::XmlNodePtr& root) {
  // Has to exist before the pictures are read, because addBackgroundPicture makes them children of
  // this layer.
  backgroundLayer_ = new Engine::cControl(levelView());
  // It only holds the background's pieces: at the toolkit's default size it
  // would draw itself, a white point in the screen's corner.
  backgroundLayer_->setSize(Engine::cVector2(0.0f, 0.0f));
  backgroundLayer_->show();
  try {
    loadWavesAndBackground(root);
  } catch (const Engine::cString<std::string>& error) {
    // A picture the level names and nothing answers: say which level too.
    refuseLevel(error);
  }
}

void Game::loadWavesAndBackground(const Engine::XmlNodePtr& root) {
  // Pairs each node name with the member it fills, so both wave lists go through the same loop. A
  // level without the node leaves that list as it was.
  const std::pair<const wchar_t*, std::vector<Engine::cTextureAnimation*>*> lists[] = {{L"Waves", &waves_},
                                                                                        {L"FloodWaves", &floodWaves_}};
  for (const auto& list : lists) {
    const Engine::XmlNodePtr node = child(root, list.first);
    if (!node) continue;
    const Engine::XmlNodeList layouts = Engine::childrenOf(node);
    // Sized first and filled by index, so slot i belongs to the i-th layout. A slot stays null
    // until its animation has loaded.
    list.second->assign(layouts.size(), nullptr);
    for (size_t i = 0; i < layouts.size(); ++i) {
      auto* animation = new Engine::cTextureAnimation(levelView());
      animation->loadXML(layouts[i]);
      (*list.second)[i] = animation;
    }
  }
  const Engine::XmlNodeList groups = Engine::childrenOf(child(root, L"BackGround"));
  // The group's place in the file picks its pictures' default depth, so an empty group still
  // counts and removing one shifts those after it.
  for (size_t group = 0; group < groups.size(); ++group) {
    const float deep = attribute(groups[group], L"deep", 0.0f);
    for (const Engine::XmlNodePtr& picture : Engine::childrenOf(groups[group])) {
      addBackgroundPicture(picture, static_cast<int>(group), deep);
    }
  }
}

void Game::addBackgroundPicture(const Engine::XmlNodePtr& node, int group, float deep) {
  auto* picture = new Engine::cPicture(backgroundLayer_);
  picture->loadXML(node);
  picture->setPlayAnimation(true);
  // A depth of 0 stands for "not given". Otherwise the depth comes from the picture's own y, known
  // only after loadXML: at y 300, group 0 gets 300, group 1 gets 1300, groups 2 and 3 get 7300,
  // and later groups get 0.
  if (deep != 0.0f) {
    picture->setDeep(deep);
    return;
  }
  const float y = picture->getPosition().y;
  switch (group) {
    case 0:
      picture->setDeep(y);
      break;
    case 1:
      picture->setDeep(y + 1000.0f);
      break;
    case 2:
    case 3:
      picture->setDeep(y + 7000.0f);
      break;
    default:
      picture->setDeep(0.0f);
  }
}

void Game::loadCataclysms(const Engine::XmlNodePtr& root) {
  const Engine::XmlNodeList entries = Engine::childrenOf(child(root, L"Cataclysmes"));
  // Without entries the list is left as it stands, not emptied.
  if (entries.empty()) return;
  cataclysms_.resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) cataclysms_[i].loadXML(entries[i]);
}

void Game::loadBriefData(const Engine::XmlNodePtr& root) {
  if (const Engine::XmlNodePtr briefing = child(root, L"BreafData")) {
    // Briefing data is dropped when the play state has no briefing view. The path goes along as
    // text.
    if (cBriefing* view = CPlayState::instance().getBriefing()) view->loadBriefData(briefing, Engine::toNarrow(levelPath_));
  }
}

// ---------------------------------------------------------------------------
// Buildings

void Game::loadBuildings(const Engine::XmlNodePtr& root, int) {
  const Engine::XmlNodeList entries = Engine::childrenOf(child(root, L"Buildings"));
  // Checks the whole list before the first unit is made, so a level refused here has placed none
  // of its buildings.
  refuseUnresumable(entries);
  for (const Engine::XmlNodePtr& entry : entries) {
    try {
      loadBuilding(entry);
    } catch (const cSaveFormatError&) {
      // Passed on unchanged, without the level's name in front.
      throw;
    } catch (const Engine::cString<std::string>& error) {
      // Data errors of the unit's own loaders name the unit; say which file too.
      const std::string file = Engine::toNarrow(levelPath_);
      // A text that already starts with the level's path, as refuseLevel makes it, goes on as it
      // is; others get the path put in front. The wide string loadBuilding throws for a bad view
      // state carries the path already and passes these handlers by.
      if (file.empty() || error.compare(0, file.size(), file) == 0) throw;
      refuseLevel(error);
    }
  }
}

// Turns one entry into a unit: attributes are read and checked, its cells opened, the unit added,
// its details filled in and compared with its upgrade records, and last come its fall and its
// hiding. Later state changes override earlier ones, so their order matters.
void Game::loadBuilding(const Engine::XmlNodePtr& entry) {
  GameConfig& config = getGameConfig();
  const std::wstring type = attribute(entry, L"Type", std::wstring());
  // refuseUnresumable skips entries by the same test; the two have to stay alike, or a building
  // could be placed unchecked.
  if (type.empty() || type == L"BackGroundTree") return;
  const int typeId = config.getUnitTypeId(type);
  registerUnitType(typeId);
  const UnitTypeRecordPtr record = config.getUnitType(typeId);
  // getUnitTypeId registers an unknown name instead of failing, so a misspelt type has a valid id
  // and shows up only here, by its missing record.
  if (!record) refuseLevel("building type \"" + Engine::toNarrow(type) + "\" is not defined in Units/Units.xml");
  const std::wstring kind = config.getKindNames().getName(record->KindId);
  const bool flood = type == L"BarrierFlood";

  const std::string named = "building type \"" + Engine::toNarrow(type) + "\": ";
  const Engine::cVector2 position = attribute(entry, L"Position", Engine::cVector2(0.0f, 0.0f));
  refuseOutside(cLevelLimits::whyLevelOutside(cLevelLimits::Field::Position, position, named));
  const int level = attribute(entry, L"Level", 0);
  const int maxLevel = attribute(entry, L"MaxLevel", -1);
  const int targetLevel = attribute(entry, L"TargetLevel", -1);
  const int targetType = attribute(entry, L"TargetType", 0);
  const int appearOn = attribute(entry, L"AppearOnCataclysm", -1);
  const int disappearOn = attribute(entry, L"DisappearOnCataclysm", -1);
  // Below -1 names no cataclysm, and the unit's mark for having left the level
  // lies there: such a unit would count as gone from the start.
  if (disappearOn < -1) {
    refuseLevel("building type \"" + Engine::toNarrow(type) + "\" has DisappearOnCataclysm " +
                std::to_string(disappearOn) + " (-1 for none, else a cataclysm's number)");
  }
  const int trigger = attribute(entry, L"TriggerCataclysm", -1);
  const float angle = attribute(entry, L"Angle", 0.0f);
  refuseOutside(cLevelLimits::whyLevelOutside(cLevelLimits::Field::Angle, angle, named));
  std::wstring viewStateId = attribute(entry, L"ViewStateId", std::wstring());
  // A flood barrier without a look of its own takes the level's FloodId, read earlier by
  // loadLevelXML.
  if (flood && viewStateId.empty()) viewStateId = floodId_;
  int fallingTime = attribute(entry, L"FallingTime", -1);
  const int fallingCount = attribute(entry, L"FallingCount", 1);
  const float fallDelay = static_cast<float>(attribute(entry, L"FallingDelay", 0));
  refuseOutside(cLevelLimits::whyLevelOutside(cLevelLimits::Field::FallingDelay, fallDelay, named));

  cUnit::FreeCells cells;
  const Engine::XmlNodeList cellEntries = Engine::childrenOf(child(entry, L"FreeCells"));
  // Without cell entries the pointer stays null, which wayFromBase tests for. If entries exist but
  // all lie outside the grid, it is an empty map instead.
  if (!cellEntries.empty()) {
    cells = boost::make_shared<std::map<int, cPoint>>();
    for (const Engine::XmlNodePtr& cellEntry : cellEntries) {
      const cPoint cell = cellAttribute(cellEntry, L"Pos");
      if (!layoutGrid_.isInside(cell)) {
        setCellFlags(layoutGrid_, cell, 0);  // logs it
        continue;
      }
      (*cells)[cellKey(cell)] = cell;
      // Only the layout grid is opened here; it describes the ground as if the building were out
      // of the way.
      layoutGrid_.setFlags(cell, 0);
    }
  }
  const Engine::cVector2 productionOffset = attribute(entry, L"ProductionOffset", Engine::cVector2(0.0f, 0.0f));
  refuseOutside(cLevelLimits::whyLevelOutside(cLevelLimits::Field::ProductionOffset, productionOffset, named));

  UnitPtr unit;
  try {
    unit = addUnit(typeId, level, maxLevel, USTATE_IDLE, angle, position, cells, viewStateId);
  } catch (const std::wstring& error) {
    // The view's look: an unknown view state id names only the id.
    throw levelPath_ + L": " + error;
  }
  // The cell is known only once the unit exists, so this check cannot join those made before
  // addUnit.
  refuseOutside(cLevelLimits::whyLevelOutside(cLevelLimits::Field::UnitCell, unit->getCell(), named));
  if (kind == L"hero") unit->setState(USTATE_HIDDEN, -1);
  if (kind == L"ambient") unit->setState(USTATE_IDLE, -1);
  unit->setTargetLevel(targetLevel);
  unit->setTargetType(targetType);
  unit->setAppearOnCataclysm(appearOn);
  unit->setDisappearOnCataclysm(disappearOn);
  unit->setTriggerCataclysm(trigger);
  // Fire goes before damage: a unit marked with both keeps both marks but stands in the fire
  // state, and the damage checks below skip it.
  unit->setBurning(attribute(entry, L"InFire", false));
  if (unit->isBurning()) {
    unit->setState(USTATE_FIRE_IDLE, -1);
    registerUnitType(config.getUnitTypeId(L"BarrierFireAttach"));
  }
  unit->setDamaged(attribute(entry, L"IsDamaged", false));
  if (unit->isDamaged() && !unit->isBurning()) unit->setState(USTATE_DAMAGE_IDLE, -1);
  unit->setBriefId(attribute(entry, L"BreafId", std::string()));
  unit->setGoalCategory(attribute(entry, L"GoalCategory", std::string()));
  if (const Engine::XmlNodePtr routes = child(entry, L"CameOffsetPoints")) {
    unit->loadCameOffsetPoints(routes);
    // The angles of way points are held to the same limit as the building's own, so they are
    // checked as soon as the routes are read.
    for (const cRoute& route : unit->getCameOffsetPoints()) {
      for (const cRoute::WayPoint& point : route.wayPoints) {
        refuseOutside(cLevelLimits::whyLevelOutside(cLevelLimits::Field::Angle, point.angle, named + "CameOffsetPoints "));
      }
    }
  }
  unit->setProductionOffset(productionOffset);
  if (const Engine::XmlNodePtr upgrades = child(entry, L"Upgrades")) unit->loadSpecificUpgrades(upgrades);
  if (const Engine::XmlNodePtr upgrades = child(entry, L"FireUpgrades")) unit->loadFireUpgrades(upgrades);
  if (const Engine::XmlNodePtr upgrades = child(entry, L"RepairUpgrades")) unit->loadRepairUpgrades(upgrades);
  if (const Engine::XmlNodePtr tips = child(entry, L"Tutorial")) unit->loadTutorialTips(tips);

  // What the unit's records must hold for the goals that will work on it.
  const size_t levels = unit->hasOwnUpgrades() ? unit->getOwnUpgrades().size() : record->Upgrades.size();
  // Needs loadSpecificUpgrades to have run, since a unit's own upgrades replace the type's in the
  // count. With 3 upgrade levels, levels 0 to 2 pass and 3 is refused.
  if (level < 0 || static_cast<size_t>(level) >= levels) {
    refuseLevel("building type \"" + Engine::toNarrow(type) + "\" has level " + std::to_string(level) +
                " outside its " + std::to_string(levels) + " upgrade levels");
  }
  // The shared fire template is needed only by a burning unit without FireUpgrades of its own.
  if (unit->isBurning() && unit->getFireUpgrades().empty() && !config.getFakeFireBarrier()) {
    refuseLevel("building type \"" + Engine::toNarrow(type) +
                "\" burns but Units/Units.xml defines no type \"FakeFireBarrier\"");
  }
  if (unit->isDamaged() && !unit->isBurning() && !config.getFakeDamagedUnit()) {
    refuseLevel("building type \"" + Engine::toNarrow(type) +
                "\" is damaged but Units/Units.xml defines no type \"FakeDamagedUnit\"");
  }

  if (kind == L"resource") {
    const UpgradeRecordPtr upgrade = unit->getLevelUpgrade();
    if (upgrade && !upgrade->ResOut.getAmounts().empty()) {
      const auto first = *upgrade->ResOut.getAmounts().begin();
      // Only the first amount is stocked. An amount of 0 leaves the number to the entry: with
      // FallingCount 5 the pile holds 5, while an amount of 3 gives 3 whatever the count says.
      unit->getResources().insert(first.first, first.second != 0 ? first.second : fallingCount);
    }
  }
  unit->setFallingDelay(fallDelay);
  // A base gets a fall goal with time 0 even if its entry names another time or none; for other
  // kinds -1 means no fall.
  if (kind == L"base") fallingTime = 0;
  if (fallingTime != -1) controller_.assignFallGoal(unit, static_cast<float>(fallingTime), fallDelay);
  // Comes after the idle, fire and damage states, so a unit waiting for its cataclysm is hidden
  // whichever of them was set before.
  if (appearOn != -1 || flood) unit->setState(USTATE_HIDDEN, -1);
  if (flood) barrierFlood_ = unit;
  if (kind == L"base" && !unit->getCameOffsetPoints().empty()) {
    // Kept relative to the centre of the base's cell. With position (75, 48), cell centre (70, 50)
    // and a first route point of (0, 30), the exit point is (5, 28).
    baseExitPoint_ = position + unit->getCameOffsetPoints().front().point - cellToScreen(unit->getCell());
    refuseOutside(cLevelLimits::whyLevelOutside(cLevelLimits::Field::BaseExitPoint, baseExitPoint_, named));
  }
}

namespace {

// Entries counted from 1, skipped ones too, as they stand in the file.
std::string buildingName(const Engine::XmlNodeList& entries, size_t index) {
  return "building " + std::to_string(index + 1) + " of Buildings (type \"" +
         Engine::toNarrow(attribute(entries[index], L"Type", std::wstring())) + "\")";
}

} // namespace

// Looks for arrangements that a save could not bring back as they were, from the entries alone and
// before any unit exists. Each finding ends the load through refuseLevel, so only the first is
// reported.
void Game::refuseUnresumable(const Engine::XmlNodeList& entries) const {
  std::map<std::pair<int, int>, size_t> owners;
  size_t flood = entries.size();  // none yet
  for (size_t i = 0; i < entries.size(); ++i) {
    const Engine::XmlNodePtr& entry = entries[i];
    const std::wstring type = attribute(entry, L"Type", std::wstring());
    if (type.empty() || type == L"BackGroundTree") continue;
    const std::string name = buildingName(entries, i);
    // A resume frees the cells of a building gone only where no building
    // still there holds them.
    const Engine::XmlNodeList cells = Engine::childrenOf(child(entry, L"FreeCells"));
    for (const Engine::XmlNodePtr& cellEntry : cells) {
      const cPoint cell = cellAttribute(cellEntry, L"Pos");
      // emplace returns the earlier owner when the cell is taken. If entries 0 and 2 both list (4,
      // 7), the second attempt yields 0 and the text names buildings 3 and 1. A cell repeated
      // within one building is accepted.
      const auto owner = owners.emplace(std::make_pair(cell.x, cell.y), i).first;
      if (owner->second == i) continue;
      refuseLevel(name + " shares the cell (" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ") with " +
                  buildingName(entries, owner->second) + ": a cell one of them freed would come back blocked");
    }
    // The upgrades' FreeCell matters only to a building with cells of its own.
    if (!cells.empty()) refuseKeptCells(entry, type, name);
    // The copy that falls again carries the goal, and a resume cannot tell it
    // from the building the goal was made for.
    const int delay = attribute(entry, L"FallingDelay", 0);
    const int goal = attribute(entry, L"TargetType", 0);
    // Either alone is accepted: a building with a goal that falls once, or one that falls again
    // without a goal.
    if (delay > 0 && goal != 0) {
      refuseLevel(name + " falls again (FallingDelay " + std::to_string(delay) + ") and has a goal (TargetType " +
                  std::to_string(goal) + "): each pile that fell again would come back as a goal of its own");
    }
    // Only the last one rises in play; a resume would raise a hidden first one.
    if (type != L"BarrierFlood") continue;
    // The entry count serves as "none yet", because no index can reach it.
    if (flood != entries.size()) {
      refuseLevel(name + " is a second flood barrier (the first is " + buildingName(entries, flood) +
                  "): a level has one");
    }
    flood = i;
  }
}

// A FreeCell other than 0 or 1 keeps the cells as the level before, or the
// unit's last hiding, left them: a resumed unit only knows its level.
void Game::refuseKeptCells(const Engine::XmlNodePtr& entry, const std::wstring& type, const std::string& name) const {
  GameConfig& config = getGameConfig();
  const UnitTypeRecordPtr record = config.getUnitType(config.getUnitTypeId(type));
  if (!record) return;  // refused with its type
  const int levels = static_cast<int>(record->Upgrades.size());
  // A negative level counts as 0 here only to keep the index valid; loadBuilding refuses it later.
  const int first = std::max(attribute(entry, L"Level", 0), 0);
  const int maxLevel = attribute(entry, L"MaxLevel", -1);
  // A building is never raised past its MaxLevel, but stands at its Level.
  const int last = std::min(maxLevel == -1 ? levels - 1 : std::max(maxLevel, first), levels - 1);
  // With 4 upgrades and Level 1, a MaxLevel of -1 checks levels 1 to 3, 2 checks 1 and 2, 0 checks
  // only 1, and 9 is cut to 3. A Level beyond the upgrades leaves nothing to check, and
  // loadBuilding refuses it.
  for (int level = first; level <= last; ++level) {
    const int mode = record->Upgrades[static_cast<size_t>(level)]->FreeCell;
    if (mode == 0 || mode == 1) continue;
    refuseLevel(name + " has own cells and may stand at level " + std::to_string(level) + ", whose FreeCell is " +
                std::to_string(mode) + " (the cells kept as they were): give it 0 or 1");
  }
}

// Makes a second unit from the live values of the first, not from the level file. Burning, damage,
// brief id, goal category and own upgrades are not set here, so a new unit property that copies
// need has to be added by hand.
UnitPtr Game::cloneUnit(const UnitPtr& unit) {
  // Placed by the ground position, not the view's, because the height is set separately below. The
  // free cells are handed over as the same pointer, not as a new map.
  const UnitPtr copy = addUnit(unit->getTypeId(), unit->getLevel(), unit->getMaxLevel(), USTATE_IDLE, unit->getAngle(),
                               getUnitPosition(unit), unit->getFreeCells(), unit->getViewStateId());
  if (copy->isKind(L"hero")) copy->setState(USTATE_HIDDEN, -1);
  copy->setTargetLevel(unit->getTargetLevel());
  copy->setTargetType(unit->getTargetType());
  copy->setAppearOnCataclysm(unit->getAppearOnCataclysm());
  copy->setDisappearOnCataclysm(unit->getDisappearOnCataclysm());
  copy->setTriggerCataclysm(unit->getTriggerCataclysm());
  copy->getCameOffsetPoints() = unit->getCameOffsetPoints();
  copy->setProductionOffset(unit->getProductionOffset());
  copy->setFallingDelay(unit->getFallingDelay());
  copy->setHeight(unit->getHeight());
  if (copy->isKind(L"resource")) copy->getResources() = unit->getResources();
  // Set last, as in loadBuilding, so the copy of a unit that waits for a cataclysm starts hidden
  // even if the original has already appeared.
  if (copy->getAppearOnCataclysm() != -1) copy->setState(USTATE_HIDDEN, -1);
  return copy;
}
