// The level's aims and their progress.
#include "game/model/Game.h"

#include "game/model/GameConfig.h"
#include "game/model/GameInternals.h"
#include "game/scene/StatusPanel.h"
#include "game/states/PlayState.h"

namespace {

// The aim a unit's target asks for (Type set; Done for a reached upgrade);
// false where it asks for none.
bool aimFor(int targetType, int targetLevel, int level, bool barrier, Aim& aim) {
  switch (targetType) {
    case 1:
      aim.Type = targetLevel == 1 ? 1 : 5;
      aim.Done = targetLevel <= level;
      return true;
    case 2:
      aim.Type = 2;
      return barrier;
    case 3:
      aim.Type = 0;
      return true;
    case 4:
      aim.Type = 6;
      return true;
    default:
      return false;
  }
}

// The aim of a building gone before the save, done: its unit's going met it.
bool goneAimFor(const Game::GoneBuilding& building, Aim& aim) {
  using GameInternals::attribute;
  GameConfig& config = getGameConfig();
  const UnitTypeRecordPtr type = config.getUnitType(building.typeId);
  if (!type) return false;  // a fresh start refuses the level: no aim to keep
  const bool barrier = config.getKindNames().getName(type->KindId) == L"barrier";
  if (!aimFor(attribute(building.entry, L"TargetType", 0), attribute(building.entry, L"TargetLevel", -1), 0, barrier,
              aim)) {
    return false;
  }
  aim.UnitTypeId = building.typeId;
  aim.Done = true;
  aim.BriefId = attribute(building.entry, L"BreafId", std::string());
  aim.GoalCategory = attribute(building.entry, L"GoalCategory", std::string());
  return true;
}

} // namespace

void Game::buildAims(const std::vector<GoneBuilding>& gone) {
  aims_.clear();
  auto next = gone.begin();
  auto addGone = [&] {
    Aim aim;
    if (goneAimFor(*next, aim)) aims_.push_back(aim);
    ++next;
  };
  int type = -1;
  size_t rank = 0;  // the place among its type's units a fresh start gives the next one
  for (const auto& entry : typeIndex_) {
    if (entry.first != type) {
      while (next != gone.end() && next->typeId < entry.first) addGone();
      type = entry.first;
      rank = 0;
    }
    for (; next != gone.end() && next->typeId == type && next->rank == rank; ++rank) addGone();
    ++rank;
    const UnitPtr& unit = entry.second;
    Aim aim(0, unit);
    if (!aimFor(unit->getTargetType(), unit->getTargetLevel(), unit->getLevel(), unit->isKind(L"barrier"), aim)) {
      continue;
    }
    aim.BriefId = unit->getBriefId();
    aim.GoalCategory = unit->getGoalCategory();
    aims_.push_back(aim);
  }
  while (next != gone.end()) addGone();
}

namespace {

// Whether the aim's unit meets it now; a unit that is gone counts as done.
bool isMet(const Aim& aim) {
  const UnitPtr unit = aim.Unit.lock();
  if (!unit) return true;
  switch (aim.Type) {
    case 0:
    case 2:
      return unit->isCompleted();
    case 1:
    case 5:
      return unit->getTargetLevel() <= unit->getLevel();
    case 6:
      return !unit->isBurning();
    default:
      return false;
  }
}

} // namespace

void Game::restoreAimStates() {
  for (Aim& aim : aims_) aim.Done = aim.Done || isMet(aim);
}

int Game::countOpenAims() {
  int open = 0;
  for (Aim& aim : aims_) {
    if (aim.Done) continue;
    aim.Done = isMet(aim);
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
