// Cells and screen points, and the routes between them.
#include "game/model/Game.h"

#include <cmath>
#include <map>
#include <utility>

#include <boost/make_shared.hpp>

#include "game/model/GameConfig.h"
#include "game/model/GameInternals.h"
#include "game/scene/UnitView.h"

using GameInternals::toCell;

// Gives the centre of the cell, not its corner: with a CellWidth of 20 and no field offset, cell
// (3, 2) becomes (3 x 20 + 10, 2 x 20 + 10) = (70, 50). The product is taken in double, so a
// far-off cell cannot overflow an int.
Engine::cVector2 Game::cellToScreen(const cPoint& cell) const {
  const int width = getGameConfig().CellWidth;
  const float half = static_cast<float>(width) * 0.5f;
  return Engine::cVector2(static_cast<float>(static_cast<double>(cell.x) * width) + half + fieldOffset_.x,
                          static_cast<float>(static_cast<double>(cell.y) * width) + half + fieldOffset_.y);
}

// Removes the field offset, divides by the cell width and lets toCell drop the fraction toward
// zero: at width 20 an x of 75 is 3.75, hence cell 3. Points less than one cell before the field's
// origin therefore land in cell 0 too.
cPoint Game::screenToCell(const Engine::cVector2& point) const {
  const float scale = 1.0f / static_cast<float>(getGameConfig().CellWidth);
  return cPoint(toCell((point.x - fieldOffset_.x) * scale), toCell((point.y - fieldOffset_.y) * scale));
}

// Splits a point into its cell and the rest, measured from the cell's centre: (75, 48) gives cell
// (3, 2) and offset (5, -2). Adding the offset to cellToScreen of that cell gives the point back.
std::pair<cPoint, Engine::cVector2> Game::snapToCell(const Engine::cVector2& point) const {
  const cPoint cell = screenToCell(point);
  return {cell, point - cellToScreen(cell)};
}

// Like cellToScreen, but moved by the Offset that loadFreeCells stored for the cell, in screen
// points. A cell outside the path grid skips the lookup and gets its plain centre.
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

// Height changes only where the view is drawn: a height of 30 takes 30 from y, while the unit's
// cell and offset, which routes use, stay the same.
Engine::cVector2 Game::getUnitViewPosition(const UnitPtr& unit) const {
  return getUnitPosition(unit) + Engine::cVector2(0.0f, -unit->getHeight());
}

// ---------------------------------------------------------------------------
// Routes

float getPathLength(const PathPtr& path) {
  if (!path || path->size() < 2) return 0.0f;
  float length = 0.0f;
  cPoint previous = path->front();
  // Measured in cells, and the step onto the last point is not counted: (0,0), (1,0), (1,1) has
  // length 1, and a two-point path has length 0.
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
    // Already in the arrival cell: no other record can be nearer, so the search ends here and only
    // the offset inside the cell remains.
    if (code == cCellGrid::SameCell) return RouteResult(path, goal.second, record);
    if (code == cCellGrid::NotFound) {
      // Written for each record that fails, so the last failure wins, and it may be set although
      // another record gives a path. Callers should look at the path first.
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
    // Strictly shorter, so among equal lengths the record listed first is kept.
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
  // A unit with a homeward item starts from the cell under its view, which may differ from its
  // stored cell.
  if (unit->getHomewardItem() && unit->getView() != nullptr) start = screenToCell(unit->getView()->getPosition());
  RouteResult result = buildRoute(target, start, nullptr);
  // The target keeps the record of the latest search only; a search without a path leaves a
  // default record there.
  target->getCurrentRoute() = std::get<2>(result);
  return result;
}

// Returns the first unit of the type with a path, in the order of typeIndex_, not the nearest one.
// Units at level 0 are passed over, and the target's current route is left alone, unlike in
// findPath.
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

// Hero and path are found independently: the hero is null when none is attached to the base, even
// if a path exists, and the path may be null beside a valid hero.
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

// The answer is coded in the point: (-1000, -1000) for no way, (0, 0) for a clear one, otherwise
// the centre of the first blocked cell.
Engine::cVector2 Game::findPathFromBase(const UnitPtr& target) {
  cPoint cell;
  UnitPtr owner;
  // The way starts on the base's own cells: the arrow shows what stands in the
  // way, never the base itself.
  switch (wayFromBase(target, base_, cell, owner)) {
    case WayFromBase::None: return Engine::cVector2(-1000.0f, -1000.0f);
    case WayFromBase::Clear: return Engine::cVector2(0.0f, 0.0f);
    case WayFromBase::Blocked: break;
  }
  return cellToScreen(cell);
}

UnitPtr Game::findObstacleFromBase(const UnitPtr& target) {
  cPoint cell;
  UnitPtr owner;
  // The way starts on the base's own cells: the base stands in nobody's way.
  return wayFromBase(target, base_, cell, owner) == WayFromBase::Blocked ? owner : UnitPtr();
}

Game::WayFromBase Game::wayFromBase(const UnitPtr& target, const UnitPtr& passOver, cPoint& blocked, UnitPtr& owner) {
  if (!base_) return WayFromBase::None;
  const std::vector<cRoute>& records = target->getCameOffsetPoints();
  const Engine::cVector2 offset = records.empty() ? Engine::cVector2(0.0f, 0.0f) : records.front().point;
  const cPoint goal = screenToCell(getUnitPosition(target) + offset);
  PathPtr path = boost::make_shared<std::vector<cPoint>>();
  cPoint closest;
  // Searches the layout grid, where loadBuilding also sets the buildings' own cells to 0, so the
  // way can lead through a building and name it as the obstacle.
  const int code = layoutGrid_.findPath(base_->getCell(), goal, path, closest);
  if (code == cCellGrid::NotFound || code == cCellGrid::SameCell) return WayFromBase::None;
  std::map<std::pair<int, int>, UnitPtr> owned;
  for (const auto& entry : typeIndex_) {
    const UnitPtr& unit = entry.second;
    // Units at level 1 do not count as obstacles. Where two units hold the same cell, emplace
    // keeps the first.
    if (unit == passOver || unit->getLevel() == 1 || !unit->getFreeCells()) continue;
    for (const auto& cell : *unit->getFreeCells()) owned.emplace(std::make_pair(cell.second.x, cell.second.y), unit);
  }
  // The path runs from the base outward, so the first owned cell met is the obstacle nearest the
  // base along the way.
  for (const cPoint& cell : *path) {
    const auto found = owned.find({cell.x, cell.y});
    if (found == owned.end()) continue;
    blocked = cell;
    owner = found->second;
    return WayFromBase::Blocked;
  }
  return WayFromBase::Clear;
}
