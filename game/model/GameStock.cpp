// The base's parking rows and the level's stock.
#include "game/model/Game.h"

#include <algorithm>

#include "game/model/GameConfig.h"
#include "game/scene/FlyingIconText.h"
#include "game/scene/GameSounds.h"
#include "game/scene/StatusPanel.h"
#include "game/scene/TooltipManager.h"
#include "game/scene/UnitView.h"
#include "game/scene/UnitViewDesc.h"
#include "game/scene/ViewState.h"

// Parks units at the base and keeps the level's stock, with the icons, sounds and panel effects
// that go with a gain. Parking resets a unit to level 0 and idle, attaches it to the base unless
// it is there already, lays the heroes out again, and only then asks the controller for the next
// goal. Produced resources pass from a unit's current upgrade into stock_ and then to the flying
// icons. The parking code does without a base: nothing is attached or arranged, yet the next goal
// is still assigned.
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
  // The list is copied, so the loop walks a fixed set even if a call inside it changes the base's
  // attachments.
  const std::vector<UnitPtr> attached = base_->getAttaches();
  for (const UnitPtr& unit : attached) {
    if (!unit->isKind(L"hero")) continue;
    // Places count heroes only and stop at 3: a fifth hero shares the fourth one's offset, but
    // still gets its own depth because deep grows with each hero.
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

// Taken by value, so the amounts stay fixed during the subtraction even if a caller passes stock_
// itself.
void Game::spendResources(cGameResources resources) { stock_ -= resources; }

void Game::produceResources(const UnitPtr& unit) {
  const UpgradeRecordPtr upgrade = unit->getCurrentUpgrade();
  if (!upgrade) return;
  const cGameResources out = upgrade->ResOut;
  // An upgrade that gives nothing ends here, so no sound or panel effect plays for it.
  if (out.isEmpty()) return;
  addResources(out);
  const Engine::cVector2 point = unit->getView() ? unit->getView()->getPosition() : getUnitPosition(unit);
  showFlyingResources(point, out);
}

void Game::showFlyingResources(const Engine::cVector2& point, const cGameResources& resources) {
  Engine::cVector2 at = point;
  for (const auto& entry : resources.getAmounts()) {
    // Icons stand in a row, 50 apart: three resources shown from x = 100 appear at 100, 150 and
    // 200.
    new cFlyingIconText(levelView(), at, L"+" + std::to_wstring(entry.second), entry.first, false,
                        "Effects/FlyingIconText.xml");
    at.x += 50.0f;
  }
  if (cGameSounds* sounds = getGameSounds()) sounds->playSingle("give_resource", 0.1f, 0.0f);
  if (cStatusPanel* panel = getStatusPanel()) panel->playResourceEffects(resources);
}

bool Game::isResourceName(const std::wstring& name) {
  static const wchar_t* const kNames[] = {L"Money", L"Steel", L"Accum", L"Cement", L"Hardware", L"Brick"};
  // The match is exact and case-sensitive: "Steel" is a resource name, "steel" is not.
  return std::any_of(std::begin(kNames), std::end(kNames), [&](const wchar_t* known) { return name == known; });
}

void Game::playUnitSound(const UnitPtr& unit) {
  if (unit->isKind(L"attach") || unit->isKind(L"hero") || unit->isKind(L"bonus")) return;
  cUnitView* view = unit->getView();
  if (view == nullptr) return;
  const boost::shared_ptr<UnitViewDesc> description = view->getDescription();
  if (!description) return;
  // The sound is looked up by the unit's present level and state, so a caller must change those
  // first to hear the new one.
  const boost::shared_ptr<ViewState> state =
      description->getUpState(static_cast<unsigned>(unit->getLevel()), unit->getState());
  if (!state || state->soundId.empty()) return;
  if (cGameSounds* sounds = getGameSounds()) sounds->playSingle(state->soundId, 2.0f, 0.0f);
}
