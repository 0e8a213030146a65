// The level in play: construction, level views, unit registry, geometry and routes.
#include "game/model/Game.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <boost/make_shared.hpp>

#include "engine/core/ErrorReport.h"
#include "engine/core/String.h"
#include "engine/platform/Input.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "game/model/GameConfig.h"
#include "game/scene/ArrowHint.h"
#include "game/scene/StatusPanel.h"
#include "game/scene/TooltipManager.h"
#include "game/scene/UnitView.h"
#include "game/states/PlayState.h"

namespace {

using DataError = Engine::cString<std::string>;

// The input code of the secondary mouse button's press.
constexpr int kSecondaryPressed = 0x209;
// Screen points farther out than this many cells are clamped before turning
// into an int, so huge or endless positions give far-off cells, never overflow.
constexpr float kCellLimit = 1000000.0f;

Engine::XmlNodePtr document(const char* path) {
  Engine::cResourceManager* resources = Engine::getResourceManager();
  if (resources == nullptr) throw DataError(std::string("Game: no resource manager to read ") + path);
  return resources->getDocument(path, true);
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
  obstacleArrow_->loadXML(document("Effects/ObstacleArrow.xml"));
  obstacleArrow_->hide();
}

Game::~Game() {
  for (auto& connection : unitConnections_) connection.disconnect();
  pathGrid_.setOwner(nullptr);
  layoutGrid_.setOwner(nullptr);
}

Engine::cView* Game::levelView() { return CPlayState::instance().getLevelView(); }

// ---------------------------------------------------------------------------
// Level views

void Game::initLevelView() {
  buildFreeCellOverlay();
  resourceTextPrototype_ = new Engine::cText(levelView());
  resourceCounterText_ = new Engine::cText(levelView());
  resourceTextPrototype_->loadXML(document("Resources/ResText.xml"));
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
  freeCellOverlay_ = new Engine::cView(levelView());
  const Engine::XmlNodePtr layout = document("freecell.xml");
  const float width = static_cast<float>(getGameConfig().CellWidth);
  for (int x = 0; x < pathGrid_.getWidth(); ++x) {
    for (int y = 0; y < pathGrid_.getHeight(); ++y) {
      const cPoint cell(x, y);
      if (pathGrid_.isFlagSet(cell, cCellGrid::Blocked)) continue;
      auto* picture = new Engine::cPicture(freeCellOverlay_);
      picture->loadXML(layout);
      picture->setDeep(picture->getPosition().y + 2000.0f);
      picture->setPosition(cellToScreen(cell));
      picture->setSize(Engine::cVector2(width, width));
      picture->show();
    }
  }
  freeCellOverlay_->setVisible(visible);
}

void Game::onFieldInput(Engine::cView*) { controller_.clearGoalsList(); }

// ---------------------------------------------------------------------------
// Unit registry

bool Game::isKind(const UnitPtr& unit, const wchar_t* kind) const {
  const UnitTypeRecordPtr type = unit->getType();
  return type && getGameConfig().getKindNames().getName(type->KindId) == kind;
}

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
  if (isKind(target, L"mill") && target->getLevel() > 0) attachType = attachOf(config.getFakeDamagedUnit());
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
    if (isKind(attached, L"hero")) {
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
