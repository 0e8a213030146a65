// The level's aims and their progress.
#include "game/model/Game.h"

#include "game/scene/StatusPanel.h"
#include "game/states/PlayState.h"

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
