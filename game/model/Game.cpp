// The level in play: construction, level views, unit registry, geometry and routes.
#include "game/model/Game.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <boost/make_shared.hpp>

#include "engine/core/ErrorReport.h"
#include "engine/core/FromString.h"
#include "engine/core/String.h"
#include "engine/core/Profiles.h"
#include "engine/core/Random.h"
#include "engine/core/ReplacingFileStream.h"
#include "engine/core/FileSystem.h"
#include "engine/platform/LastError.h"
#include "engine/platform/Input.h"
#include "engine/platform/Timer.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextureAnimation.h"
#include "engine/ui/View.h"
#include "game/model/FreeCellOverlay.h"
#include "game/model/GameConfig.h"
#include "game/model/LevelLimits.h"
#include "game/model/SaveFormatError.h"
#include "game/model/SaveStream.h"
#include "game/model/TutorialTip.h"
#include "game/scene/ArrowHint.h"
#include "game/scene/Briefing.h"
#include "game/scene/FinishLevelSaluts.h"
#include "game/scene/FlyingIconText.h"
#include "game/scene/GameSounds.h"
#include "game/scene/StatusPanel.h"
#include "game/scene/TooltipManager.h"
#include "game/scene/Tutorial.h"
#include "game/scene/UnitView.h"
#include "game/scene/UnitViewDesc.h"
#include "game/scene/ViewState.h"
#include "game/states/CurrentMap.h"
#include "game/states/GameEngine.h"
#include "game/states/PlayState.h"

namespace {

using DataError = Engine::cString<std::string>;

// The input code of the secondary mouse button's press.
constexpr int kSecondaryPressed = 0x209;
// Screen points farther out than this many cells are clamped before turning
// into an int, so huge or endless positions give far-off cells, never overflow.
constexpr float kCellLimit = 1000000.0f;

template <class T>
T attribute(const Engine::XmlNodePtr& node, const wchar_t* name, T value) {
  Engine::fromString(value, node->getAttribute(name));
  return value;
}

cPoint cellAttribute(const Engine::XmlNodePtr& node, const wchar_t* name) {
  const auto pair = attribute(node, name, std::pair<int, int>(0, 0));
  return cPoint(pair.first, pair.second);
}

Engine::XmlNodePtr child(const Engine::XmlNodePtr& node, const wchar_t* name) {
  Engine::XmlNodePtr found;
  if (!node || !node->getChild(name, found)) return nullptr;
  return found;
}

// A level file's document. What a file it copies from or the reading throws
// names that file only: the level file is named too, as a data error.
Engine::XmlNodePtr levelDocument(const std::wstring& path) {
  const std::string narrow = Engine::toNarrow(path);
  try {
    return Engine::requireDocument(narrow, "Game");
  } catch (...) {
    throw DataError(narrow + ": " + Engine::currentExceptionText());
  }
}

// The current profile's save path; empty without a profile store or current profile.
std::string currentSavePath() {
  try {
    return getGameConfig().getSavePath();
  } catch (const char*) {
    return std::string();
  }
}

void writeVector(Engine::cStream& stream, const Engine::cVector2& value) {
  cSaveStream::writeFloat(stream, value.x);
  cSaveStream::writeFloat(stream, value.y);
}

void writePoint(Engine::cStream& stream, const cPoint& cell) {
  cSaveStream::writeInt(stream, cell.x);
  cSaveStream::writeInt(stream, cell.y);
}

void writeNarrowText(Engine::cStream& stream, const std::string& text) {
  cSaveStream::writeInt(stream, static_cast<int32_t>(text.size()));
  if (!text.empty()) stream.write(text.data(), static_cast<unsigned>(text.size()));
}

int toCell(float value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::max(-kCellLimit, std::min(kCellLimit, value)));
}

} // namespace

Game::Game() {
  GameConfig& config = getGameConfig();
  for (cCellGrid* grid : {&pathGrid_, &layoutGrid_}) {
    grid->resize(config.MapSize.x, config.MapSize.y);
    // Walkable ground is exactly what the level's free cells make free.
    grid->setRectFlags(cPoint(0, 0), config.MapSize.x, config.MapSize.y, cCellGrid::Blocked);
    grid->setOwner(this);
  }
  TooltipManager* tooltips = TooltipManager::instance();
  controller_.unitProblemSignal.connect(
      [tooltips](UnitPtr unit, UnitProblem problem) { tooltips->showProblemTip(unit, static_cast<int>(problem)); });
  controller_.upgradeProblemSignal.connect(
      [tooltips](UnitPtr unit, UnitProblem problem) { tooltips->onUpgradeProblem(unit, static_cast<int>(problem)); });
  obstacleArrow_ = new cArrowHint(Engine::cVector2(0.0f, 0.0f), levelView());
  obstacleArrow_->loadXML(Engine::requireDocument("Effects/ObstacleArrow.xml", "Game"));
  obstacleArrow_->hide();
}

Game::~Game() {
  releaseGoals();
  for (auto& connection : unitConnections_) connection.disconnect();
  pathGrid_.setOwner(nullptr);
  layoutGrid_.setOwner(nullptr);
}

Engine::cView* Game::levelView() { return CPlayState::instance().getLevelView(); }

std::wstring getLevelPath(int level) { return L"Levels/n" + std::to_wstring(level) + L".xml"; }

// ---------------------------------------------------------------------------
// Fresh start

void Game::startLevel(int level) {
  std::wstring path = CGameEngine::instance().getLevelPath();
  if (path.empty()) path = ::getLevelPath(level);
  const Engine::XmlNodePtr root = levelDocument(path);
  levelPath_ = path;
  loadLevelXML(root);
  levelTypes_.clear();
  registerUnitType(0);
  loadBuildings(root, level);
  layoutGrid_.invalidate();
  cGameResources initial;
  try {
    initial.loadXML(child(root, L"InitialResources"));
  } catch (const DataError& error) {
    refuseLevel(error);
  }
  addResources(initial);
  finishCountdown_ = 0.0f;
}

void Game::spawnHeroes() {
  if (!base_) return;
  const int hero = getGameConfig().getUnitTypeId(L"hero");
  const int count = base_->getLevel() + 1;
  for (int i = 0; i < count; ++i) {
    const UnitPtr unit = addUnit(hero, 0, -1, USTATE_HIDDEN, 0.0f, Engine::cVector2(0.0f, 0.0f), cUnit::FreeCells(),
                                 std::wstring());
    parkUnit(unit);
  }
}

// ---------------------------------------------------------------------------
// Level file

void Game::refuseLevel(const std::string& text) const {
  throw DataError(Engine::toNarrow(levelPath_) + ": " + text);
}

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
    if (p >= 0.0f && p < 1.0f && p > share) silverTime_ = goldTime_ / (1.0f - p);
  }
  if (cStatusPanel* panel = getStatusPanel()) panel->updateTime();
  loadCataclysms(root);
  loadBriefData(root);
}

void Game::loadFreeCells(const Engine::XmlNodePtr& root) {
  for (const Engine::XmlNodePtr& entry : Engine::childrenOf(child(root, L"FreeCells"))) {
    const cPoint cell = cellAttribute(entry, L"Pos");
    const cPoint offset = cellAttribute(entry, L"Offset");
    if (!pathGrid_.isInside(cell)) {
      setCellFlags(pathGrid_, cell, 0);  // logs it
      continue;
    }
    freeCells_.emplace(cellKey(cell), FreeCellEntry(cell, offset));
    pathGrid_.setFlags(cell, 0);
    layoutGrid_.setFlags(cell, 0);
  }
  pathGrid_.invalidate();
  cheatPoints_.clear();
  for (const Engine::XmlNodePtr& entry : Engine::childrenOf(child(root, L"CheatPoints"))) {
    cheatPoints_.push_back(cellAttribute(entry, L"Pos"));
  }
}

void Game::loadWaves(const Engine::XmlNodePtr& root) {
  backgroundLayer_ = new Engine::cControl(levelView());
  backgroundLayer_->show();
  try {
    loadWavesAndBackground(root);
  } catch (const Engine::cString<std::string>& error) {
    // A picture the level names and nothing answers: say which level too.
    refuseLevel(error);
  }
}

void Game::loadWavesAndBackground(const Engine::XmlNodePtr& root) {
  const std::pair<const wchar_t*, std::vector<Engine::cTextureAnimation*>*> lists[] = {{L"Waves", &waves_},
                                                                                        {L"FloodWaves", &floodWaves_}};
  for (const auto& list : lists) {
    const Engine::XmlNodePtr node = child(root, list.first);
    if (!node) continue;
    const Engine::XmlNodeList layouts = Engine::childrenOf(node);
    list.second->assign(layouts.size(), nullptr);
    for (size_t i = 0; i < layouts.size(); ++i) {
      auto* animation = new Engine::cTextureAnimation(levelView());
      animation->loadXML(layouts[i]);
      (*list.second)[i] = animation;
    }
  }
  const Engine::XmlNodeList groups = Engine::childrenOf(child(root, L"BackGround"));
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
  if (entries.empty()) return;
  cataclysms_.resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) cataclysms_[i].loadXML(entries[i]);
}

void Game::loadBriefData(const Engine::XmlNodePtr& root) {
  if (const Engine::XmlNodePtr briefing = child(root, L"BreafData")) {
    if (cBriefing* view = CPlayState::instance().getBriefing()) view->loadBriefData(briefing, Engine::toNarrow(levelPath_));
  }
}

// ---------------------------------------------------------------------------
// Buildings

void Game::loadBuildings(const Engine::XmlNodePtr& root, int) {
  for (const Engine::XmlNodePtr& entry : Engine::childrenOf(child(root, L"Buildings"))) {
    try {
      loadBuilding(entry);
    } catch (const cSaveFormatError&) {
      throw;
    } catch (const Engine::cString<std::string>& error) {
      // Data errors of the unit's own loaders name the unit; say which file too.
      const std::string file = Engine::toNarrow(levelPath_);
      if (file.empty() || error.compare(0, file.size(), file) == 0) throw;
      refuseLevel(error);
    }
  }
}

void Game::loadBuilding(const Engine::XmlNodePtr& entry) {
  GameConfig& config = getGameConfig();
  const std::wstring type = attribute(entry, L"Type", std::wstring());
  if (type.empty() || type == L"BackGroundTree") return;
  const int typeId = config.getUnitTypeId(type);
  registerUnitType(typeId);
  const UnitTypeRecordPtr record = config.getUnitType(typeId);
  if (!record) refuseLevel("building type \"" + Engine::toNarrow(type) + "\" is not defined in Units/Units.xml");
  const std::wstring kind = config.getKindNames().getName(record->KindId);
  const bool flood = type == L"BarrierFlood";

  const Engine::cVector2 position = attribute(entry, L"Position", Engine::cVector2(0.0f, 0.0f));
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
  std::wstring viewStateId = attribute(entry, L"ViewStateId", std::wstring());
  if (flood && viewStateId.empty()) viewStateId = floodId_;
  int fallingTime = attribute(entry, L"FallingTime", -1);
  const int fallingCount = attribute(entry, L"FallingCount", 1);
  const float fallDelay = static_cast<float>(attribute(entry, L"FallingDelay", 0));

  cUnit::FreeCells cells;
  const Engine::XmlNodeList cellEntries = Engine::childrenOf(child(entry, L"FreeCells"));
  if (!cellEntries.empty()) {
    cells = boost::make_shared<std::map<int, cPoint>>();
    for (const Engine::XmlNodePtr& cellEntry : cellEntries) {
      const cPoint cell = cellAttribute(cellEntry, L"Pos");
      if (!layoutGrid_.isInside(cell)) {
        setCellFlags(layoutGrid_, cell, 0);  // logs it
        continue;
      }
      (*cells)[cellKey(cell)] = cell;
      layoutGrid_.setFlags(cell, 0);
    }
  }
  const Engine::cVector2 productionOffset = attribute(entry, L"ProductionOffset", Engine::cVector2(0.0f, 0.0f));

  UnitPtr unit;
  try {
    unit = addUnit(typeId, level, maxLevel, USTATE_IDLE, angle, position, cells, viewStateId);
  } catch (const std::wstring& error) {
    // The view's look: an unknown view state id names only the id.
    throw levelPath_ + L": " + error;
  }
  if (kind == L"hero") unit->setState(USTATE_HIDDEN, -1);
  if (kind == L"ambient") unit->setState(USTATE_IDLE, -1);
  unit->setTargetLevel(targetLevel);
  unit->setTargetType(targetType);
  unit->setAppearOnCataclysm(appearOn);
  unit->setDisappearOnCataclysm(disappearOn);
  unit->setTriggerCataclysm(trigger);
  unit->setBurning(attribute(entry, L"InFire", false));
  if (unit->isBurning()) {
    unit->setState(USTATE_FIRE_IDLE, -1);
    registerUnitType(config.getUnitTypeId(L"BarrierFireAttach"));
  }
  unit->setDamaged(attribute(entry, L"IsDamaged", false));
  if (unit->isDamaged() && !unit->isBurning()) unit->setState(USTATE_DAMAGE_IDLE, -1);
  unit->setBriefId(attribute(entry, L"BreafId", std::string()));
  unit->setGoalCategory(attribute(entry, L"GoalCategory", std::string()));
  if (const Engine::XmlNodePtr routes = child(entry, L"CameOffsetPoints")) unit->loadCameOffsetPoints(routes);
  unit->setProductionOffset(productionOffset);
  if (const Engine::XmlNodePtr upgrades = child(entry, L"Upgrades")) unit->loadSpecificUpgrades(upgrades);
  if (const Engine::XmlNodePtr upgrades = child(entry, L"FireUpgrades")) unit->loadFireUpgrades(upgrades);
  if (const Engine::XmlNodePtr upgrades = child(entry, L"RepairUpgrades")) unit->loadRepairUpgrades(upgrades);
  if (const Engine::XmlNodePtr tips = child(entry, L"Tutorial")) unit->loadTutorialTips(tips);

  // What the unit's records must hold for the goals that will work on it.
  const size_t levels = unit->hasOwnUpgrades() ? unit->getOwnUpgrades().size() : record->Upgrades.size();
  if (level < 0 || static_cast<size_t>(level) >= levels) {
    refuseLevel("building type \"" + Engine::toNarrow(type) + "\" has level " + std::to_string(level) +
                " outside its " + std::to_string(levels) + " upgrade levels");
  }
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
      unit->getResources().insert(first.first, first.second != 0 ? first.second : fallingCount);
    }
  }
  unit->setFallingDelay(fallDelay);
  if (kind == L"base") fallingTime = 0;
  if (fallingTime != -1) controller_.assignFallGoal(unit, static_cast<float>(fallingTime), fallDelay);
  if (appearOn != -1 || flood) unit->setState(USTATE_HIDDEN, -1);
  if (flood) barrierFlood_ = unit;
  if (kind == L"base" && !unit->getCameOffsetPoints().empty()) {
    baseExitPoint_ = position + unit->getCameOffsetPoints().front().point - cellToScreen(unit->getCell());
  }
}

UnitPtr Game::cloneUnit(const UnitPtr& unit) {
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
  if (copy->getAppearOnCataclysm() != -1) copy->setState(USTATE_HIDDEN, -1);
  return copy;
}

// ---------------------------------------------------------------------------
// Parking

void Game::parkUnit(const UnitPtr& unit) {
  unit->dropHomewardItem();
  if (unit->getLevel() > 0) unit->setLevel(0, USTATE_IDLE, true);
  unit->setState(USTATE_IDLE, -1);
  if (base_ && !isParked(unit)) base_->attachUnit(unit);
  arrangeParking();
  controller_.assignNextGoal();
}

bool Game::isParked(const UnitPtr& unit) const {
  if (!base_) return false;
  const std::vector<UnitPtr>& attached = base_->getAttaches();
  return std::find(attached.begin(), attached.end(), unit) != attached.end();
}

void Game::arrangeParking() {
  if (!base_) return;
  GameConfig& config = getGameConfig();
  const cPoint cell = base_->getCell();
  const int level = base_->getLevel();
  cUnitView* baseView = base_->getView();
  const Engine::cVector2 origin = baseView ? baseView->getPosition() : getUnitPosition(base_);
  float deep = (baseView ? baseView->getDeep() : 0.0f) + 1.0f;
  int place = 0;
  const std::vector<UnitPtr> attached = base_->getAttaches();
  for (const UnitPtr& unit : attached) {
    if (!unit->isKind(L"hero")) continue;
    const Engine::cVector2 offset = config.getParkingOffset(level, std::min(place, 3));
    unit->setCell(cell, offset);
    if (cUnitView* view = unit->getView()) {
      view->setPosition(origin + offset);
      view->setDeep(deep);
    }
    deep += 1.0f;
    ++place;
  }
}

// ---------------------------------------------------------------------------
// Stock

void Game::addResources(const cGameResources& resources) {
  stock_ += resources;
  TooltipManager::instance()->refresh();
}

void Game::spendResources(cGameResources resources) { stock_ -= resources; }

void Game::produceResources(const UnitPtr& unit) {
  const UpgradeRecordPtr upgrade = unit->getCurrentUpgrade();
  if (!upgrade) return;
  const cGameResources out = upgrade->ResOut;
  if (out.isEmpty()) return;
  addResources(out);
  const Engine::cVector2 point = unit->getView() ? unit->getView()->getPosition() : getUnitPosition(unit);
  showFlyingResources(point, out);
}

void Game::showFlyingResources(const Engine::cVector2& point, const cGameResources& resources) {
  Engine::cVector2 at = point;
  for (const auto& entry : resources.getAmounts()) {
    new cFlyingIconText(levelView(), at, L"+" + std::to_wstring(entry.second), entry.first, false,
                        "Effects/FlyingIconText.xml");
    at.x += 50.0f;
  }
  if (cGameSounds* sounds = getGameSounds()) sounds->playSingle("give_resource", 0.1f, 0.0f);
  if (cStatusPanel* panel = getStatusPanel()) panel->playResourceEffects(resources);
}

bool Game::isResourceName(const std::wstring& name) {
  static const wchar_t* const kNames[] = {L"Money", L"Steel", L"Accum", L"Cement", L"Hardware", L"Brick"};
  return std::any_of(std::begin(kNames), std::end(kNames), [&](const wchar_t* known) { return name == known; });
}

void Game::playUnitSound(const UnitPtr& unit) {
  if (unit->isKind(L"attach") || unit->isKind(L"hero") || unit->isKind(L"bonus")) return;
  cUnitView* view = unit->getView();
  if (view == nullptr) return;
  const boost::shared_ptr<UnitViewDesc> description = view->getDescription();
  if (!description) return;
  const boost::shared_ptr<ViewState> state =
      description->getUpState(static_cast<unsigned>(unit->getLevel()), unit->getState());
  if (!state || state->soundId.empty()) return;
  if (cGameSounds* sounds = getGameSounds()) sounds->playSingle(state->soundId, 2.0f, 0.0f);
}

// ---------------------------------------------------------------------------
// Aims

void Game::buildAims() {
  aims_.clear();
  for (const auto& entry : typeIndex_) {
    const UnitPtr& unit = entry.second;
    Aim aim;
    switch (unit->getTargetType()) {
      case 1:
        aim = Aim(unit->getTargetLevel() == 1 ? 1 : 5, unit);
        aim.Done = unit->getTargetLevel() <= unit->getLevel();
        break;
      case 2:
        if (!unit->isKind(L"barrier")) continue;
        aim = Aim(2, unit);
        break;
      case 3:
        aim = Aim(0, unit);
        break;
      case 4:
        aim = Aim(6, unit);
        break;
      default:
        continue;
    }
    aim.BriefId = unit->getBriefId();
    aim.GoalCategory = unit->getGoalCategory();
    aims_.push_back(aim);
  }
}

int Game::countOpenAims() {
  int open = 0;
  for (Aim& aim : aims_) {
    if (aim.Done) continue;
    const UnitPtr unit = aim.Unit.lock();
    if (!unit) {
      aim.Done = true;
    } else {
      switch (aim.Type) {
        case 0:
        case 2:
          aim.Done = unit->isCompleted();
          break;
        case 1:
        case 5:
          aim.Done = unit->getTargetLevel() <= unit->getLevel();
          break;
        case 6:
          aim.Done = !unit->isBurning();
          break;
        default:
          break;
      }
    }
    if (aim.Done && !aim.BriefId.empty()) CPlayState::instance().showBriefing(aim.BriefId);
    if (!aim.Done) ++open;
  }
  return open;
}

bool Game::updateAims() {
  const int open = countOpenAims();
  if (cStatusPanel* panel = getStatusPanel()) panel->updateAims();
  finished_ = open == 0;
  finishPending_ = finished_;
  return finished_;
}

// ---------------------------------------------------------------------------
// Clock

void Game::update() {
  const float dt = Engine::scaledFrameTime();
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
  helpStarted_ = true;
  helpResources_ = getRemainingCosts();
  helpResources_.subtractKeepOne(stock_);
  helpResources_.divideKeepOne(config.CheatResourcesPartsNumber);
  helpResources_.incrementPositive();
  size_t point = 0;
  for (const auto& entry : helpResources_.getAmounts()) {
    if (point == cheatPoints_.size()) break;
    if (entry.second <= 0) continue;
    const std::wstring& name = config.getResourceNames().getName(entry.first);
    const int typeId = config.getUnitTypeId(name);
    if (!config.getUnitType(typeId)) {
      Engine::logError("Game::update(): no unit type \"" + Engine::toNarrow(name) +
                       "\" carries the help resource; it is not dropped");
      continue;
    }
    const cPoint cell = cheatPoints_[point++];
    const Engine::cVector2 scatter(Engine::randomFloat(-10.0f, 10.0f), Engine::randomFloat(-10.0f, 10.0f));
    const UnitPtr unit = addUnit(typeId, 0, -1, USTATE_IDLE, 0.0f, cellToScreen(cell) + scatter, cUnit::FreeCells(),
                                 std::wstring());
    unit->setCell(cell, scatter);
    unit->setFallingDelay(config.CheatResourcesDelay);
    unit->getResources().insert(entry.first, entry.second);
    controller_.assignFallGoal(unit, unit->getFallingDelay(), unit->getFallingDelay());
  }
}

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

void Game::runFinishSequence(float dt) {
  if (!finishPending_) return;
  if (finishCountdown_ > 0.0f) {
    finishCountdown_ -= dt;
    if (finishCountdown_ <= 0.0f) {
      finishPending_ = false;
      resetHeroAnimations();
      fireLevelFinished();
    }
    return;
  }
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
    obstacleArrowTime_ = 0.0f;
    obstacleArrow_->hide();
  }
}

// ---------------------------------------------------------------------------
// Leaving and the level save

int getSavedId(const std::map<UnitPtr, int>& unitIds, const UnitPtr& unit) {
  const auto found = unitIds.find(unit);
  return found == unitIds.end() ? -1 : found->second;
}

void Game::leave() {
  inputConnection_.disconnect();
  if (elapsed_ > 0.0f && !currentSavePath().empty()) {
    if (finished_ || finishPending_) {
      getGameConfig().deleteSavedGame();
      CPlayState& play = CPlayState::instance();
      play.saveLevelResult();
      play.advanceLevel();
      updateCurrentMap();
      Engine::cProfiles::getInstance()->saveAll();
    } else {
      saveLevel();
    }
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
  const std::string path = currentSavePath();
  Engine::cFileSystem* files = Engine::getFileSystem();
  if (path.empty() || files == nullptr) return;
  std::unique_ptr<Engine::cReplacingFileStream> stream;
  try {
    stream.reset(files->createUserFile(path, true));
  } catch (...) {
    Engine::logError("Game::saveLevel(): " + path + " cannot be created: " + Engine::currentExceptionText());
    return;
  }
  cSaveStream::writeInt(*stream, Engine::cProfiles::getProp<int>(L"CurrentLevel"));
  // Whole seconds; a clock beyond the int range (a resumed save may hold its
  // maximum) stays at the maximum.
  cSaveStream::writeInt(*stream, static_cast<int32_t>(std::min<double>(elapsed_, INT32_MAX)));
  std::map<UnitPtr, int> unitIds;
  for (const auto& entry : typeIndex_) unitIds.emplace(entry.second, static_cast<int>(unitIds.size()));
  cSaveStream::writeInt(*stream, static_cast<int32_t>(typeIndex_.size()));
  for (const auto& entry : typeIndex_) saveUnit(*stream, entry.second, unitIds);
  writeVector(*stream, baseExitPoint_);
  stock_.save(*stream);
  controller_.save(*stream, unitIds);
  cSaveStream::writeInt(*stream, static_cast<int32_t>(cheatPoints_.size()));
  for (const cPoint& cell : cheatPoints_) writePoint(*stream, cell);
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
  writeVector(stream, getUnitPosition(unit));
  cSaveStream::writeFloat(stream, unit->getHeight());
  writeVector(stream, unit->getCellOffset());
  writePoint(stream, unit->getCell());
  const cUnit::FreeCells& cells = unit->getFreeCells();
  cSaveStream::writeInt(stream, cells ? static_cast<int32_t>(cells->size()) : 0);
  if (cells) {
    for (const auto& entry : *cells) {
      cSaveStream::writeInt(stream, entry.first);
      writePoint(stream, entry.second);
    }
  }
  cSaveStream::writeInt(stream, unit->getTargetType());
  cSaveStream::writeInt(stream, unit->getTargetLevel());
  cSaveStream::writeInt(stream, static_cast<int32_t>(unit->getCameOffsetPoints().size()));
  for (const cRoute& route : unit->getCameOffsetPoints()) route.save(stream);
  writeVector(stream, unit->getProductionOffset());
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
  writeNarrowText(stream, unit->getBriefId());
  writeNarrowText(stream, unit->getGoalCategory());
  cSaveStream::writeInt(stream, static_cast<int32_t>(unit->getTutorialTips().size()));
  for (const auto& tip : unit->getTutorialTips()) tip->save(stream);
}

// ---------------------------------------------------------------------------
// Resuming a level save

namespace {

// The checks of a level save: each failure names what is wrong.
void check(bool ok, const std::string& what) {
  if (!ok) throw cSaveFormatError(what);
}

float readFinite(Engine::cStream& stream, const char* field) {
  const float value = cSaveStream::readFloat(stream);
  check(std::isfinite(value), std::string(field) + " is not a finite number");
  return value;
}

Engine::cVector2 readVector(Engine::cStream& stream, const char* field) {
  const float x = cLevelLimits::readLength(stream, field);
  const float y = cLevelLimits::readLength(stream, field);
  return Engine::cVector2(x, y);
}

std::string readNarrowText(Engine::cStream& stream) {
  const int32_t size = cSaveStream::readCount(stream, 1);
  std::string text(static_cast<size_t>(size), '\0');
  if (size > 0) check(stream.read(&text[0], static_cast<unsigned>(size)) == size, "a text is cut short");
  return text;
}

void checkRoute(const cRoute& route) {
  bool finite = std::isfinite(route.point.x) && std::isfinite(route.point.y);
  for (const cRoute::WayPoint& point : route.wayPoints) {
    finite = finite && std::isfinite(point.position.x) && std::isfinite(point.position.y) && std::isfinite(point.angle);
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

// Bytes a unit record, an upgrade record, a route and a tip take at the least.
constexpr uint32_t kUnitRecordBytes = 140;
constexpr uint32_t kUpgradeRecordBytes = 40;
constexpr uint32_t kRouteBytes = 12;
constexpr uint32_t kTipBytes = 33;

} // namespace

void Game::loadSavedLevel() {
  const std::string path = currentSavePath();
  Engine::cFileSystem* files = Engine::getFileSystem();
  if (path.empty() || files == nullptr || !files->exists(path)) return;
  Engine::cView* view = levelView();
  const std::set<Engine::cView*> before(view->getChildren().begin(), view->getChildren().end());
  std::unique_ptr<cSaveStream> stream;
  try {
    stream = std::make_unique<cSaveStream>(cSaveStream::fromFile(path));
    readSavedLevel(*stream);
  } catch (...) {
    // Whatever a damaged save sets off on its way in (an unknown view state, a
    // data error of what it names) refuses it alike: kept in place it would end
    // every later resume the same way.
    // A file that could not be read whole stays where it is: a copy would be short.
    const std::string where = stream ? "it is moved aside to " + path + ".bad" : "it stays in place";
    const std::string reason = path + ": the level save is damaged (" + Engine::currentExceptionText() + "); " +
                               where + " and the level starts afresh";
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

void Game::readSavedLevel(cSaveStream& stream) {
  GameConfig& config = getGameConfig();
  levelTypes_.clear();
  const int32_t level = cSaveStream::readInt(stream);
  check(level >= 0 && level < config.LevelsCount,
        "level number " + std::to_string(level) + " outside 0 to " + std::to_string(config.LevelsCount - 1));
  const int32_t elapsed = cSaveStream::readInt(stream);
  check(elapsed >= 0, "elapsed time " + std::to_string(elapsed) + " is negative");
  Engine::cProfiles::setProp<int>(L"CurrentLevel", level);
  elapsed_ = static_cast<float>(elapsed);
  const std::wstring levelFile = ::getLevelPath(level);
  const Engine::XmlNodePtr root = levelDocument(levelFile);
  levelPath_ = levelFile;
  loadLevelXML(root);
  registerUnitType(0);

  const int32_t count = cSaveStream::readCount(stream, kUnitRecordBytes);
  std::vector<UnitPtr> units;
  std::vector<int> owners;
  for (int32_t i = 0; i < count; ++i) {
    UnitPtr unit;
    owners.push_back(loadUnit(stream, unit));
    units.push_back(unit);
  }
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
  baseExitPoint_ = readVector(stream, "the base exit point");
  stock_.load(stream);
  initLevelView();
  controller_.load(stream, units);
  const int32_t points = cSaveStream::readCount(stream, 8);
  cheatPoints_.clear();
  for (int32_t i = 0; i < points; ++i) cheatPoints_.push_back(cLevelLimits::readCell(stream, "a cheat point"));
  helpStarted_ = cSaveStream::readInt(stream) != 0;
  helpResources_.clear();
  if (helpStarted_) helpResources_.load(stream);
  buildAims();
  stock_ += cGameResources();  // tells the stock's listeners once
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
  const float angle = readFinite(stream, "an angle");
  const Engine::cVector2 position = readVector(stream, "a position");
  const float height = cLevelLimits::readLength(stream, "a height");
  const Engine::cVector2 offset = readVector(stream, "an offset");
  const cPoint cell = cLevelLimits::readCell(stream, "a unit's cell");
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
  unit->setProductionOffset(readVector(stream, "a production offset"));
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
  unit->setFallingDelay(cLevelLimits::readBounded(stream, cLevelLimits::kTimeLimit, "a falling delay"));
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
  unit->setBriefId(readNarrowText(stream));
  unit->setGoalCategory(readNarrowText(stream));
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
  if (unit->getTypeName() == L"BarrierFlood") {
    barrierFlood_ = unit;
    unit->notifyStart();
  }
  return owner;
}

// ---------------------------------------------------------------------------
// Level views

void Game::initLevelView() {
  buildFreeCellOverlay();
  resourceTextPrototype_ = new Engine::cText(levelView());
  resourceCounterText_ = new Engine::cText(levelView());
  resourceTextPrototype_->loadXML(Engine::requireDocument("Resources/ResText.xml", "Game"));
  resourceTextPrototype_->setDeep(resourceTextPrototype_->getPosition().y + 8000.0f);
  resourceTextPrototype_->hide();
  *resourceCounterText_ = *resourceTextPrototype_;
  resourceCounterText_->setPosition(512.0f, 688.0f);
  resourceCounterText_->setSize(Engine::cVector2(1024.0f, 60.0f));
  resourceCounterText_->show();
  onResourcesChanged(&stock_);
  stockConnection_ = stock_.connectChanged([this](cGameResources* stock) { onResourcesChanged(stock); });
  if (cStatusPanel* panel = getStatusPanel()) panel->updateAims();
  Engine::cView* view = levelView();
  if (Engine::cInput* input = Engine::getInput()) {
    inputConnection_ = input->connectKey(kSecondaryPressed, [this, view] { onFieldInput(view); });
  }
}

void Game::buildFreeCellOverlay() {
  bool visible = false;
  if (freeCellOverlay_ != nullptr) {
    visible = freeCellOverlay_->getVisibleFlag();
    Engine::cView::deleteLater(freeCellOverlay_);
    freeCellOverlay_ = nullptr;
  }
  // The pictures are made when the overlay is shown, from the grid as it is then.
  freeCellOverlay_ = new cFreeCellOverlay(levelView(), [this](Engine::cView* overlay) { fillFreeCellOverlay(overlay); });
  freeCellOverlay_->setVisible(visible);
}

void Game::fillFreeCellOverlay(Engine::cView* overlay) {
  const Engine::XmlNodePtr layout = Engine::requireDocument("freecell.xml", "Game");
  const float width = static_cast<float>(getGameConfig().CellWidth);
  for (int x = 0; x < pathGrid_.getWidth(); ++x) {
    for (int y = 0; y < pathGrid_.getHeight(); ++y) {
      const cPoint cell(x, y);
      if (pathGrid_.isFlagSet(cell, cCellGrid::Blocked)) continue;
      auto* picture = new Engine::cPicture(overlay);
      picture->loadXML(layout);
      picture->setDeep(picture->getPosition().y + 2000.0f);
      picture->setPosition(cellToScreen(cell));
      picture->setSize(Engine::cVector2(width, width));
      picture->show();
    }
  }
}

void Game::onFieldInput(Engine::cView*) { controller_.clearGoalsList(); }

// ---------------------------------------------------------------------------
// Unit registry

UnitPtr Game::addUnit(int typeId, int level, int maxLevel, eUnitState state, float angle,
                      const Engine::cVector2& position, const cUnit::FreeCells& freeCells,
                      const std::wstring& viewStateId) {
  GameConfig& config = getGameConfig();
  const UnitTypeRecordPtr type = config.getUnitType(typeId);
  const std::wstring& name = config.getUnitTypeNames().getName(typeId);
  if (!type) {
    throw DataError("Game::addUnit(): unit type " + std::to_string(typeId) + " \"" + Engine::toNarrow(name) +
                    "\" is not defined in Units/Units.xml");
  }
  UnitPtr unit = boost::make_shared<cUnit>(typeId);
  unit->setTypeName(name);
  unit->setViewStateId(viewStateId);
  unit->setLevel(level, state, false);
  unit->setAngle(angle);
  unit->setMaxLevel(maxLevel);
  const auto place = snapToCell(position);
  unit->setCell(place.first, place.second);
  unit->setFreeCells(freeCells);
  typeIndex_.emplace(typeId, unit);
  kindIndex_.emplace(type->KindId, unit);

  auto* view = new cUnitView(levelView());
  view->setLayer(config.getUnitLayer(typeId));
  view->setUnit(unit);
  view->enable();
  view->show();
  connectUnit(unit, view, config.getKindNames().getName(type->KindId));
  return unit;
}

void Game::connectUnit(const UnitPtr& unit, cUnitView* view, const std::wstring& kind) {
  GameController* controller = &controller_;
  TooltipManager* tooltips = TooltipManager::instance();
  if (kind == L"animal") {
    keep(view->clickSignal.connect([controller](Engine::cView* v) { controller->onAnimalClicked(v); }));
  } else if (kind == L"base") {
    base_ = unit;
    keep(unit->connectAttached([tooltips](UnitPtr owner) { tooltips->onBaseAttached(owner); }).release());
  }
  keep(view->clickSignal.connect([controller](Engine::cView* v) { controller->onUnitClicked(v); }));
  keep(unit->connectLevelChanged([controller](UnitPtr u) { controller->onUnitLevelChanged(u); }).release());
  keep(unit->connectDisappeared([controller](UnitPtr u) { controller->onUnitDisappeared(u); }).release());
  keep(unit->connectDisappeared([tooltips](UnitPtr u) { tooltips->onUnitDisappeared(u); }).release());
  keep(unit->connectLevelChanged([tooltips](UnitPtr u) { tooltips->onUnitLevelChanged(u); }).release());
  keep(unit->connectLevelChanged([this](UnitPtr u) { onUnitLevelChanged(u); }).release());
  keep(unit->connectStateTransition(
               [this](UnitPtr u, eUnitState from, eUnitState to) { onUnitStateChanged(u, from, to); })
           .release());
  keep(unit->connectDisappeared([this](UnitPtr u) { onUnitDisappeared(u); }).release());
  updateUnitCells(unit, false);
  const bool quiet = kind == L"ambient" || kind == L"attach" || kind == L"hero" || unit->getTypeName() == L"BarrierFlood";
  if (!quiet) {
    keep(view->pressSignal.connect([tooltips](Engine::cView* v) { tooltips->onUnitPressed(v); }));
    keep(view->releaseSignal.connect([tooltips](Engine::cView* v) { tooltips->onUnitReleased(v); }));
  }
}

void Game::setCellFlags(cCellGrid& grid, const cPoint& cell, uint16_t flags) {
  if (grid.isInside(cell)) {
    grid.setFlags(cell, flags);
    return;
  }
  std::string text = "Game: cell (" + std::to_string(cell.x) + ", " + std::to_string(cell.y) +
                     ") lies outside the field; not written";
  if (!levelPath_.empty()) text += " (" + Engine::toNarrow(levelPath_) + ")";
  Engine::logError(text);
}

void Game::updateUnitCells(const UnitPtr& unit, bool free) {
  const UnitTypeRecordPtr type = unit->getType();
  if (!type || type->Upgrades.empty()) return;
  int mode = 1;
  if (!free) {
    const int level = unit->getLevel();
    if (level < 0 || static_cast<size_t>(level) >= type->Upgrades.size()) return;
    mode = type->Upgrades[level]->FreeCell;
  }
  if (mode != 0 && mode != 1) return;
  const cUnit::FreeCells& cells = unit->getFreeCells();
  if (!cells) return;
  const uint16_t flags = mode == 0 ? cCellGrid::Blocked : 0;
  for (const auto& entry : *cells) setCellFlags(pathGrid_, entry.second, flags);
  pathGrid_.invalidate();
}

namespace {

void eraseFirst(Game::UnitIndex& index, int key, const UnitPtr& unit) {
  const auto range = index.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == unit) {
      index.erase(it);
      return;
    }
  }
}

} // namespace

void Game::onUnitDisappeared(UnitPtr unit) {
  eraseFirst(typeIndex_, unit->getTypeId(), unit);
  updateUnitCells(unit, true);
  const UnitTypeRecordPtr type = unit->getType();
  if (type) eraseFirst(kindIndex_, type->KindId, unit);
  obstacleArrowTime_ = 0.01f;
}

void Game::onUnitLevelChanged(UnitPtr unit) {
  updateUnitCells(unit, false);
  obstacleArrowTime_ = 0.01f;
}

void Game::onUnitStateChanged(UnitPtr unit, eUnitState oldState, eUnitState newState) {
  if (oldState != USTATE_HIDDEN && newState != USTATE_HIDDEN) return;
  updateUnitCells(unit, unit->getState() == USTATE_HIDDEN);
}

void Game::onResourcesChanged(cGameResources*) {
  if (cStatusPanel* panel = getStatusPanel()) panel->updateResources();
}

UnitPtr Game::createFakeUnit(const UnitPtr& hero, const UnitPtr& target) {
  if (UnitPtr attach = hero->getAttach()) return attach;
  GameConfig& config = getGameConfig();
  auto attachOf = [](const UnitTypeRecordPtr& type) { return type ? type->Attach : -1; };
  int attachType = attachOf(target->getType());
  if (target->isBurning()) {
    attachType = attachOf(config.getFakeFireBarrier());
  } else if (target->isDamaged()) {
    attachType = attachOf(config.getFakeDamagedUnit());
  }
  if (target->isKind(L"mill") && target->getLevel() > 0) attachType = attachOf(config.getFakeDamagedUnit());
  if (attachType == -1) return UnitPtr();
  UnitPtr attach = addUnit(attachType, 0, -1, USTATE_IDLE, 0.0f, Engine::cVector2(0.0f, 0.0f), cUnit::FreeCells(),
                           std::wstring());
  hero->attachUnit(attach);
  if (base_) attach->setCell(base_->getCell(), baseExitPoint_);
  return attach;
}

void Game::registerUnitType(int typeId) {
  GameConfig& config = getGameConfig();
  levelTypes_.insert(typeId);
  int next = typeId;
  for (int step = 0; step < 2; ++step) {
    const UnitTypeRecordPtr type = config.getUnitType(next);
    if (!type || type->Attach == -1) return;
    next = type->Attach;
    levelTypes_.insert(next);
  }
}

bool Game::isLevelResource(const std::string& path) const {
  GameConfig& config = getGameConfig();
  for (int typeId : levelTypes_) {
    if (path.find(Engine::toNarrow(config.getUnitTypeNames().getName(typeId))) != std::string::npos) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Geometry

Engine::cVector2 Game::cellToScreen(const cPoint& cell) const {
  const int width = getGameConfig().CellWidth;
  const float half = static_cast<float>(width) * 0.5f;
  return Engine::cVector2(static_cast<float>(static_cast<double>(cell.x) * width) + half + fieldOffset_.x,
                          static_cast<float>(static_cast<double>(cell.y) * width) + half + fieldOffset_.y);
}

cPoint Game::screenToCell(const Engine::cVector2& point) const {
  const float scale = 1.0f / static_cast<float>(getGameConfig().CellWidth);
  return cPoint(toCell((point.x - fieldOffset_.x) * scale), toCell((point.y - fieldOffset_.y) * scale));
}

std::pair<cPoint, Engine::cVector2> Game::snapToCell(const Engine::cVector2& point) const {
  const cPoint cell = screenToCell(point);
  return {cell, point - cellToScreen(cell)};
}

Engine::cVector2 Game::getCellPoint(const cPoint& cell) const {
  Engine::cVector2 point = cellToScreen(cell);
  if (!pathGrid_.isInside(cell)) return point;
  const auto found = freeCells_.find(cellKey(cell));
  if (found != freeCells_.end()) {
    point += Engine::cVector2(static_cast<float>(found->second.second.x), static_cast<float>(found->second.second.y));
  }
  return point;
}

Engine::cVector2 Game::getUnitPosition(const UnitPtr& unit) const {
  return cellToScreen(unit->getCell()) + unit->getCellOffset();
}

Engine::cVector2 Game::getUnitViewPosition(const UnitPtr& unit) const {
  return getUnitPosition(unit) + Engine::cVector2(0.0f, -unit->getHeight());
}

// ---------------------------------------------------------------------------
// Routes

float getPathLength(const PathPtr& path) {
  if (!path || path->size() < 2) return 0.0f;
  float length = 0.0f;
  cPoint previous = path->front();
  for (size_t i = 1; i + 1 < path->size(); ++i) {
    const cPoint& point = (*path)[i];
    const float dx = static_cast<float>(point.x - previous.x);
    const float dy = static_cast<float>(point.y - previous.y);
    length += std::sqrt(dx * dx + dy * dy);
    previous = point;
  }
  return length;
}

Game::RouteResult Game::buildRoute(const UnitPtr& target, const cPoint& start, cPoint* nearest) {
  std::vector<cRoute> records = target->getCameOffsetPoints();
  if (records.empty()) records.emplace_back();
  std::vector<RouteResult> candidates;
  for (const cRoute& record : records) {
    const Engine::cVector2 arrival = getUnitPosition(target) + record.point;
    const auto goal = snapToCell(arrival);
    PathPtr path = boost::make_shared<std::vector<cPoint>>();
    cPoint closest;
    const int code = pathGrid_.findPath(start, goal.first, path, closest);
    if (code == cCellGrid::SameCell) return RouteResult(path, goal.second, record);
    if (code == cCellGrid::NotFound) {
      if (nearest != nullptr) *nearest = closest;
      continue;
    }
    if (path->empty()) continue;
    candidates.emplace_back(path, arrival - cellToScreen(path->back()), record);
  }
  if (candidates.empty()) return RouteResult(PathPtr(), Engine::cVector2(0.0f, 0.0f), cRoute());
  size_t best = 0;
  float bestLength = 1.844e19f;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const float length = getPathLength(std::get<0>(candidates[i]));
    if (length < bestLength) {
      bestLength = length;
      best = i;
    }
  }
  return candidates[best];
}

Game::RouteResult Game::findPath(const UnitPtr& unit, const UnitPtr& target) {
  // A trip to a unit the level lacks (home in a level without a base) has no
  // path: its walk ends where it starts.
  if (!target) return RouteResult();
  cPoint start = unit->getCell();
  if (unit->getHomewardItem() && unit->getView() != nullptr) start = screenToCell(unit->getView()->getPosition());
  RouteResult result = buildRoute(target, start, nullptr);
  target->getCurrentRoute() = std::get<2>(result);
  return result;
}

Game::UnitRoute Game::findUnitWithPath(int typeId, const cPoint& start, bool idleOnly) {
  const auto range = typeIndex_.equal_range(typeId);
  for (auto it = range.first; it != range.second; ++it) {
    const UnitPtr unit = it->second;
    if (idleOnly && unit->getState() != USTATE_IDLE) continue;
    if (unit->getLevel() == 0) continue;
    RouteResult route = buildRoute(unit, start, nullptr);
    if (std::get<0>(route)) return UnitRoute(unit, std::get<0>(route), std::get<1>(route));
  }
  return UnitRoute(UnitPtr(), PathPtr(), Engine::cVector2(0.0f, 0.0f));
}

Game::HeroRoute Game::findHeroPath(const UnitPtr& target, cPoint* nearest) {
  if (!base_) return HeroRoute(UnitPtr(), PathPtr(), Engine::cVector2(0.0f, 0.0f), cRoute());
  RouteResult route = buildRoute(target, base_->getCell(), nearest);
  UnitPtr hero;
  for (const UnitPtr& attached : base_->getAttaches()) {
    if (attached->isKind(L"hero")) {
      hero = attached;
      break;
    }
  }
  return HeroRoute(hero, std::get<0>(route), std::get<1>(route), std::get<2>(route));
}

Engine::cVector2 Game::findPathFromBase(const UnitPtr& target) {
  const Engine::cVector2 none(-1000.0f, -1000.0f);
  if (!base_) return none;
  const std::vector<cRoute>& records = target->getCameOffsetPoints();
  const Engine::cVector2 offset = records.empty() ? Engine::cVector2(0.0f, 0.0f) : records.front().point;
  const cPoint goal = screenToCell(getUnitPosition(target) + offset);
  PathPtr path = boost::make_shared<std::vector<cPoint>>();
  cPoint closest;
  const int code = layoutGrid_.findPath(base_->getCell(), goal, path, closest);
  if (code == cCellGrid::NotFound || code == cCellGrid::SameCell) return none;
  std::set<std::pair<int, int>> owned;
  for (const auto& entry : typeIndex_) {
    const UnitPtr& unit = entry.second;
    if (unit->getLevel() == 1 || !unit->getFreeCells()) continue;
    for (const auto& cell : *unit->getFreeCells()) owned.emplace(cell.second.x, cell.second.y);
  }
  for (const cPoint& cell : *path) {
    if (owned.count({cell.x, cell.y}) != 0) return cellToScreen(cell);
  }
  return Engine::cVector2(0.0f, 0.0f);
}
