// The unit registry: adding, indexing and dropping the level's units.
#include "game/model/Game.h"

#include <boost/make_shared.hpp>

#include "engine/core/ErrorReport.h"
#include "engine/core/String.h"
#include "engine/ui/View.h"
#include "game/model/GameConfig.h"
#include "game/model/GameInternals.h"
#include "game/scene/StatusPanel.h"
#include "game/scene/TooltipManager.h"
#include "game/scene/UnitView.h"

using GameInternals::DataError;

// Registers the level's units, gives each a view, wires it to the controller, the tooltips and the
// game, and drops it from the indexes when it disappears. addUnit fills the unit completely before
// connectUnit attaches the handlers; from then on the unit's own signals drive updateUnitCells,
// which keeps pathGrid_ in step with its level and hidden state. typeIndex_ and kindIndex_ hold
// the same units under different keys, so a change to one needs the matching change to the other.
// An undefined type throws before a unit is created or indexed.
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
  // An animal gets this handler besides the onUnitClicked one below, so one click reaches both
  // controller methods.
  if (kind == L"animal") {
    keep(view->clickSignal.connect([controller](Engine::cView* v) { controller->onAnimalClicked(v); }));
  } else if (kind == L"base") {
    // Parking and createFakeUnit depend on this pointer. A later unit of this kind would take its
    // place.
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
  // The unit got its level and free cells before the handlers above were connected, so its cells
  // are written once by hand here.
  updateUnitCells(unit, false);
  // Quiet units get no press and release tooltips, but their clicks still reach the controller.
  const bool quiet = kind == L"ambient" || kind == L"attach" || kind == L"hero" || unit->getTypeName() == L"BarrierFlood";
  if (!quiet) {
    keep(view->pressSignal.connect([tooltips](Engine::cView* v) { tooltips->onUnitPressed(v); }));
    keep(view->releaseSignal.connect([tooltips](Engine::cView* v) { tooltips->onUnitReleased(v); }));
  }
}

// A cell outside the grid is logged and skipped, so one bad entry does not keep a unit's other
// cells from being written.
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

// Writes the unit's free cells to the path grid according to the FreeCell of its current level: 0
// blocks them, 1 clears them, and other values leave the grid as it is. With free set, the level
// is not consulted and the cells are cleared. For example, a unit with FreeCell 0 at level 0 and 1
// at level 1 blocks its cells until it is upgraded, then opens them.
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
  // Called once after the whole batch, and only when the unit has a cell list to write.
  pathGrid_.invalidate();
}

namespace {

// Units of one type or kind share a key, so the entry is found by pointer; erasing by key would
// drop its siblings too. The loop must end after the erase because the iterator is no longer
// valid.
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

// The unit comes by value: this copy keeps it alive after the indexes let go of it, while its
// cells and type are still needed.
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
  // Only crossing into or out of hidden affects the cells. Going hidden clears them; coming back
  // applies the current level's FreeCell again.
  if (oldState != USTATE_HIDDEN && newState != USTATE_HIDDEN) return;
  updateUnitCells(unit, unit->getState() == USTATE_HIDDEN);
}

void Game::onResourcesChanged(cGameResources*) {
  if (cStatusPanel* panel = getStatusPanel()) panel->updateResources();
}

// Returns what the hero already carries, or makes the unit it should carry for this target. Later
// checks override earlier ones: the target's own Attach, then burning before damaged, then a mill
// above level 0. A burning mill at level 1 therefore uses the damaged unit's Attach. The result is
// an empty pointer when the chosen record is absent or has no Attach, so callers must test it.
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
  // The new unit was created at the origin; with a base it is moved to the base's cell, offset by
  // the exit point.
  if (base_) attach->setCell(base_->getCell(), baseExitPoint_);
  return attach;
}

void Game::registerUnitType(int typeId) {
  GameConfig& config = getGameConfig();
  levelTypes_.insert(typeId);
  int next = typeId;
  // Follows at most two Attach links, so even a circular chain ends. With 5 attaching 8, 8
  // attaching 9 and 9 attaching 10, types 5, 8 and 9 are registered and 10 is not.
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
    // A type name may match anywhere in the path, so a type named "Car" also claims a path
    // containing "CarWash". Case must agree.
    if (path.find(Engine::toNarrow(config.getUnitTypeNames().getName(typeId))) != std::string::npos) return true;
  }
  return false;
}
