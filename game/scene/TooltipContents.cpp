// TooltipManager's tooltip contents: which panel a pressed unit, a refused order
// or a resource counter shows, and what each panel is filled with.
#include <string>

#include "engine/core/String.h"
#include "engine/ui/LightButton.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/GameResources.h"
#include "game/model/Unit.h"
#include "game/model/UpgradeRecord.h"
#include "game/scene/TooltipManager.h"
#include "game/scene/TooltipView.h"
#include "game/scene/UnitView.h"

using Engine::cVector2;

namespace {

// The three arrays run in parallel: a bonus price in slot i uses kFroms[i], kXs[i] and kNums[i].
// resetKeyTexts walks them with a literal 4, so their length and that loop change together.
const wchar_t* const kNums[4] = {L"Num1", L"Num2", L"Num3", L"Num4"};
const wchar_t* const kFroms[4] = {L"From1", L"From2", L"From3", L"From4"};
const wchar_t* const kXs[4] = {L"x1", L"x2", L"x3", L"x4"};
const wchar_t* const kWhat = L"What";
const wchar_t* const kWhatNum = L"WhatNum";
// One text element for each bonus type, its tag equal to the unit's type name. showBonusTip hides
// these four and shows the pressed one, so a tag missing here would stay visible when the panel is
// filled for another bonus.
const wchar_t* const kBonusTexts[4] = {L"BonusSpeedHero", L"BonusSpeedMan", L"BonusSpeedMills",
                                       L"BonusSpeedUpgrades"};

// Without a game the answer is an empty set, so callers can weigh prices without testing for a
// level first.
cGameResources stock() {
  Game* game = getGame();
  return game != nullptr ? game->getStock() : cGameResources();
}

// What a refused order asked of the stock: the set its not-enough box weighs
// the stock against (null: a kind with no order that costs).
const cGameResources* orderCost(const cUnit& unit, const UpgradeRecord& upgrade) {
  // Fire is asked before damage, as in showUnitTooltip, so a unit that is both is charged ResIn
  // and not RepairRes. The pointer returned leads into the upgrade record: the caller has to hold
  // that record for as long as it uses the cost.
  if (unit.isBurning()) return &upgrade.ResIn;
  if (unit.isDamaged()) return &upgrade.RepairRes;
  const std::wstring kind = unit.getKindName();
  // A plant appears in both lists: at level 0 the order is to build it and costs UpIn, while from
  // level 1 on it falls through to the next test and costs ResIn.
  if (kind == L"mill" || kind == L"road" || kind == L"barrierroad" || kind == L"quest" || kind == L"base" ||
      (kind == L"plant" && unit.getLevel() == 0)) {
    return &upgrade.UpIn;
  }
  if (kind == L"plant" || kind == L"barrier" || kind == L"animal" || kind == L"resource") return &upgrade.ResIn;
  // Heroes, ambient units and bonuses end here. showRefusal then shows no not-enough box for them.
  return nullptr;
}

} // namespace

// The common path of the panels with a title or amounts. A null title leaves the title text as it
// stands, a null in or out counts as an empty set and leaves that side's heading alone, and a null
// criterion means the amounts are weighed against the current stock.
cTooltipView* TooltipManager::fill(Tip tip, const std::wstring* title, const cVector2& point, const cGameResources* in,
                                   const cGameResources* out, const cGameResources* criterion) {
  cTooltipView* view = tips_[tip];
  // The panels are reused from one unit to the next, so the slot pictures and numbers of the last
  // filling go before the new ones are written.
  resetKeyTexts(*view);
  if (title != nullptr) view->setText(L"UnitName", *title);
  view->placeAt(point);
  view->showTip();
  const cGameResources none;
  view->setResources(in != nullptr ? *in : none, out != nullptr ? *out : none,
                     criterion != nullptr ? *criterion : stock());
  // A set that was passed but is empty hides its heading; a set that was not passed leaves the
  // heading's state untouched. A caller that needs it hidden must do so itself, as
  // showStatusResourceTip does.
  if (in != nullptr) view->showText(L"in", !in->isEmpty());
  if (out != nullptr) view->showText(L"out", !out->isEmpty());
  return view;
}

// Picks one panel by the first test that holds: fire, then damage, then an unbuilt place, then the
// kind. refresh calls it again for the unit under the pointer, so a change of state moves that
// unit to another panel.
void TooltipManager::showUnitTooltip(Engine::cView* view) {
  auto* unitView = dynamic_cast<cUnitView*>(view);
  const UnitPtr unit = unitView != nullptr ? unitView->getUnit() : UnitPtr();
  if (!unit) return;
  const std::wstring title = titleOf(*unitView, *unit);
  const cVector2 point = unitView->getPosition();
  const UpgradeRecordPtr upgrade = unit->getCurrentUpgrade();
  const std::wstring kind = unit->getKindName();
  // Leaves before setActiveTip, so whatever panel was active stays as it is.
  if (kind == L"hero" || kind == L"ambient" || !upgrade) return;
  const UpgradeRecord& up = *upgrade;
  const int level = unit->getLevel();
  cTooltipView* tip = nullptr;
  if (unit->isBurning()) {
    tip = showInFireTip(point, up);
  } else if (unit->isDamaged()) {
    tip = showDamagedTip(title, point, up);
  } else if ((kind == L"mill" || kind == L"plant" || kind == L"road" || kind == L"quest") && level == 0) {
    // Level 0 means not built yet, so the price of building is shown. A mill at level 0 gets
    // PlaceTip with UpIn; the same mill at level 1 gets MillTip with ResOut.
    tip = showPlaceTip(title, point, up.UpIn);
  } else if (kind == L"mill") {
    tip = showMillTip(title, point, up);
  } else if (kind == L"plant") {
    tip = showProduceTip(title, point, up);
  } else if (kind == L"barrier" || kind == L"barrierroad") {
    tip = showBarrierTip(title, point, up);
  } else if (kind == L"resource") {
    tip = showResourceTip(title, point, *unit, up);
  } else if (kind == L"animal") {
    tip = showSaveTip(title, point, up);
  } else if (kind == L"quest" || kind == L"base") {
    tip = showBaseTip(title, point, up);
  } else if (kind == L"bonus") {
    tip = showBonusTip(title, point, *unit, up);
  }
  // A kind without a branch leaves tip null, which setActiveTip ignores. For the others this call
  // hides the panel shown before, so two unit panels do not stand together.
  setActiveTip(tip);
}

cTooltipView* TooltipManager::showProduceTip(const std::wstring& title, const cVector2& point,
                                             const UpgradeRecord& up) {
  cTooltipView* view = fill(ProduceTip, &title, point, &up.ResIn, &up.ResOut);
  if (!up.ResIn.isEmpty() && !up.ResOut.isEmpty()) view->showPicture(L"arrow");
  return view;
}

cTooltipView* TooltipManager::showMillTip(const std::wstring& title, const cVector2& point, const UpgradeRecord& up) {
  return fill(MillTip, &title, point, nullptr, &up.ResOut);
}

cTooltipView* TooltipManager::showPlaceTip(const std::wstring& title, const cVector2& point,
                                           const cGameResources& price) {
  return fill(PlaceTip, &title, point, &price, nullptr);
}

// This panel is not passed to setActiveTip; onUpgradeButtonReleased hides it by its index instead.
cTooltipView* TooltipManager::showUpgradeTip(const std::wstring& title, const cVector2& point,
                                             const UpgradeRecord& up) {
  return fill(UpgradeTip, &title, point, &up.UpIn, nullptr);
}

// The fixed-text answers skip fill, since they have neither title nor amounts. showRefusal makes
// the panel active and starts its countdown.
cTooltipView* TooltipManager::showNoWayTip(const cVector2& point) {
  cTooltipView* view = tips_[NoWayTip];
  view->placeAt(point);
  view->showTip();
  return view;
}

cTooltipView* TooltipManager::showNoBringToTip(const cVector2& point) {
  cTooltipView* view = tips_[NoBringToTooltipTip];
  view->placeAt(point);
  view->showTip();
  return view;
}

cTooltipView* TooltipManager::showNoFreeHeroesTip(const cVector2& point) {
  cTooltipView* view = tips_[NoFreeHeroesTip];
  view->placeAt(point);
  view->showTip();
  return view;
}

cTooltipView* TooltipManager::showNotEnoughTip(const cVector2& point, const cGameResources& needed) {
  cTooltipView* view = tips_[NotEnoughTip];
  resetKeyTexts(*view);
  view->placeAt(point);
  view->showTip();
  // Against an empty set: every missing amount in the warning colour.
  view->setResources(stock().shortfall(needed), cGameResources(), cGameResources());
  return view;
}

cTooltipView* TooltipManager::showBarrierTip(const std::wstring& title, const cVector2& point,
                                             const UpgradeRecord& up) {
  return fill(BarrierTip, &title, point, &up.ResIn, &up.ResOut);
}

cTooltipView* TooltipManager::showResourceTip(const std::wstring& title, const cVector2& point, cUnit& unit,
                                              const UpgradeRecord& up) {
  // A resource unit gives what it holds itself, not the record's ResOut. The local copy has to
  // live until fill returns, because fill is handed its address.
  const cGameResources own = unit.getResources();
  return fill(Game::isResourceName(unit.getTypeName()) ? ResourceTip : GarbageResTip, &title, point, &up.ResIn,
              &own);
}

// Filled by hand and not through fill, because each entry of the price gets its own icon, sign and
// number.
cTooltipView* TooltipManager::showBonusTip(const std::wstring& title, const cVector2& point, const cUnit& unit,
                                           const UpgradeRecord& up) {
  cTooltipView* view = tips_[BonusTip];
  resetKeyTexts(*view);
  view->setText(L"UnitName", title);
  view->placeAt(point);
  view->showTip();
  for (const wchar_t* tag : kBonusTexts) view->showText(tag, false);
  view->showText(unit.getTypeName(), true);
  NameIdMap& names = getGameConfig().getResourceNames();
  int slot = 0;
  for (const auto& entry : up.ResIn.getAmounts()) {
    // At most three entries are shown, although the name arrays hold four. With five entries,
    // slots 0, 1 and 2 are filled and the loop stops when slot reaches 3.
    if (slot == 3) break;
    // The icon file is found by the resource's name, so a new resource needs a picture of the same
    // name in that folder.
    view->setPicture(kFroms[slot], "Units/Icons/" + Engine::toNarrow(names.getName(entry.first)) + ".jpg");
    view->showPicture(kFroms[slot]);
    view->setText(kNums[slot], std::to_wstring(entry.second));
    view->showPicture(kXs[slot]);
    ++slot;
  }
  return view;
}

cTooltipView* TooltipManager::showSaveTip(const std::wstring& title, const cVector2& point, const UpgradeRecord& up) {
  return fill(SaveTip, &title, point, &up.ResIn, &up.ResOut);
}

cTooltipView* TooltipManager::showBaseTip(const std::wstring& title, const cVector2& point, const UpgradeRecord& up) {
  return fill(BaseTip, &title, point, nullptr, &up.AutoResOut);
}

cTooltipView* TooltipManager::showInFireTip(const cVector2& point, const UpgradeRecord& up) {
  return fill(InFireTip, nullptr, point, &up.ResIn, &up.ResOut);
}

cTooltipView* TooltipManager::showDamagedTip(const std::wstring& title, const cVector2& point,
                                             const UpgradeRecord& up) {
  return fill(DamagedTip, &title, point, &up.RepairRes, &up.ResOut);
}

// Not made the active panel: onStatusResourceReleased hides all tips, which covers both panels
// this may choose.
cTooltipView* TooltipManager::showStatusResourceTip(const std::wstring& title, const cVector2& point) {
  const cGameResources none;
  // It fills nothing but its title: the small panel shows no empty body.
  const Tip tip = tipInLayout_[StatusResourceTip] ? StatusResourceTip : ResourceTip;
  cTooltipView* view = fill(tip, &title, point, nullptr, nullptr, &none);
  // fill got no out set and so did not touch this heading; ResourceTip may still show it from an
  // earlier unit.
  view->showText(L"out", false);
  return view;
}

void TooltipManager::showProblemTip(boost::shared_ptr<cUnit> unit, int problem) {
  const cUnitView* unitView = unit ? unit->getView() : nullptr;
  const UpgradeRecordPtr upgrade = unit ? unit->getCurrentUpgrade() : UpgradeRecordPtr();
  if (unitView == nullptr || !upgrade) return;
  // The local record pointer keeps the cost alive during this call, since orderCost returns an
  // address inside it.
  showRefusal(problem, unitView->getPosition(), orderCost(*unit, *upgrade));
}

// Unlike showProblemTip it weighs UpIn whatever the unit's state, because the order refused here
// is the upgrade itself.
void TooltipManager::onUpgradeProblem(boost::shared_ptr<cUnit> unit, int problem) {
  const cUnitView* unitView = unit ? unit->getView() : nullptr;
  const UpgradeRecordPtr upgrade = unit ? unit->getCurrentUpgrade() : UpgradeRecordPtr();
  if (unitView == nullptr || !upgrade) return;
  // The answer stands beside the arrow the player clicked, as a unit's beside the unit.
  const Engine::cControl* arrow = unitView->getUpgradeButton();
  // An arrow that is missing or hidden has no useful place on the screen, so the unit's own
  // position serves.
  const bool arrowShown = arrow != nullptr && arrow->getVisibleFlag();
  showRefusal(problem, arrowShown ? arrow->getPosition() : unitView->getPosition(), &upgrade->UpIn);
}

// Turns a problem code into its panel: 1 no way, 2 no free heroes, 3 not enough, 6 cannot be
// brought. Codes such as 0, 4 or 5 show nothing.
void TooltipManager::showRefusal(int problem, const cVector2& point, const cGameResources* cost) {
  cTooltipView* tip = nullptr;
  switch (problem) {
    case 1:
      tip = showNoWayTip(point);
      break;
    case 2:
      tip = showNoFreeHeroesTip(point);
      break;
    case 6:
      tip = showNoBringToTip(point);
      break;
    case 3:
      // Without a cost there is no amount to list, so code 3 shows no box either.
      if (cost != nullptr) tip = showNotEnoughTip(point, *cost);
      break;
    default:
      break;
  }
  setActiveTip(tip);
  // Only a panel shown now starts the countdown; otherwise an earlier answer keeps its panel and
  // its remaining time.
  if (tip != nullptr) startProblemLife(tip);
}

// Empties the price slots and the single What pair. It runs before a panel is filled and again
// when setActiveTip replaces it, so no amount is carried over to the next unit.
void TooltipManager::resetKeyTexts(cTooltipView& view) {
  for (int i = 0; i < 4; ++i) {
    view.hidePicture(kFroms[i]);
    view.hidePicture(kXs[i]);
    view.setText(kNums[i], std::wstring());
  }
  view.hidePicture(kWhat);
  view.setText(kWhatNum, std::wstring());
}
