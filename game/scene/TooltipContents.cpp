// TooltipManager's tooltip contents: which panel a pressed unit, a refused order
// or a resource counter shows, and what each panel is filled with.
#include <algorithm>
#include <string>

#include "engine/core/String.h"
#include "engine/core/StringTable.h"
#include "engine/platform/Graphics.h"
#include "engine/ui/Text.h"
#include "engine/ui/MultiText.h"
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

const wchar_t* const kNums[4] = {L"Num1", L"Num2", L"Num3", L"Num4"};
const wchar_t* const kFroms[4] = {L"From1", L"From2", L"From3", L"From4"};
const wchar_t* const kXs[4] = {L"x1", L"x2", L"x3", L"x4"};
const wchar_t* const kWhat = L"What";
const wchar_t* const kWhatNum = L"WhatNum";
const wchar_t* const kBonusTexts[4] = {L"BonusSpeedHero", L"BonusSpeedMan", L"BonusSpeedMills",
                                       L"BonusSpeedUpgrades"};

cGameResources stock() {
  Game* game = getGame();
  return game != nullptr ? game->getStock() : cGameResources();
}

// A set as "name amount " per entry, with the names a player reads.
std::wstring shownText(const cGameResources& set) {
  const NameIdMap& names = getGameConfig().getResourceNames();
  return set.toString(std::function<std::wstring(int32_t)>(
      [&names](int32_t id) { return TooltipManager::shownResourceName(names.getName(id)); }));
}

} // namespace

cTooltipView* TooltipManager::fill(Tip tip, const std::wstring* title, const cVector2& point, const cGameResources* in,
                                   const cGameResources* out, const cGameResources* criterion) {
  cTooltipView* view = tips_[tip];
  resetKeyTexts(*view);
  if (title != nullptr) view->setText(L"UnitName", *title);
  view->placeAt(point);
  view->showTip();
  const cGameResources none;
  view->setResources(in != nullptr ? *in : none, out != nullptr ? *out : none,
                     criterion != nullptr ? *criterion : stock());
  if (in != nullptr) view->showText(L"in", !in->isEmpty());
  if (out != nullptr) view->showText(L"out", !out->isEmpty());
  return view;
}

void TooltipManager::showUnitTooltip(Engine::cView* view) {
  auto* unitView = dynamic_cast<cUnitView*>(view);
  const UnitPtr unit = unitView != nullptr ? unitView->getUnit() : UnitPtr();
  if (!unit) return;
  const std::wstring title = titleOf(*unitView, *unit);
  const cVector2 point = unitView->getPosition();
  const UpgradeRecordPtr upgrade = unit->getCurrentUpgrade();
  const std::wstring kind = unit->getKindName();
  if (kind == L"hero" || kind == L"ambient" || !upgrade) return;
  const UpgradeRecord& up = *upgrade;
  const int level = unit->getLevel();
  cTooltipView* tip = nullptr;
  if (unit->isBurning()) {
    tip = showInFireTip(point, up);
  } else if (unit->isDamaged()) {
    tip = showDamagedTip(title, point, up);
  } else if ((kind == L"mill" || kind == L"plant" || kind == L"road" || kind == L"quest") && level == 0) {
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

cTooltipView* TooltipManager::showUpgradeTip(const std::wstring& title, const cVector2& point,
                                             const UpgradeRecord& up) {
  return fill(UpgradeTip, &title, point, &up.UpIn, nullptr);
}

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
  const cGameResources own = unit.getResources();
  return fill(Game::isResourceName(unit.getTypeName()) ? ResourceTip : GarbageResTip, &title, point, &up.ResIn,
              &own);
}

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
    if (slot == 3) break;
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

cTooltipView* TooltipManager::showStatusResourceTip(const std::wstring& title, const cVector2& point) {
  const cGameResources none;
  // It fills nothing but its title: the small panel shows no empty body.
  const Tip tip = tipInLayout_[StatusResourceTip] ? StatusResourceTip : ResourceTip;
  cTooltipView* view = fill(tip, &title, point, nullptr, nullptr, &none);
  view->showText(L"out", false);
  return view;
}

void TooltipManager::showProblemTip(boost::shared_ptr<cUnit> unit, int problem) {
  const cUnitView* unitView = unit ? unit->getView() : nullptr;
  const UpgradeRecordPtr upgrade = unit ? unit->getCurrentUpgrade() : UpgradeRecordPtr();
  if (unitView == nullptr || !upgrade) return;
  const cVector2 point = unitView->getPosition();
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
    case 3: {
      const std::wstring kind = unit->getKindName();
      const cGameResources* needed = nullptr;
      if (unit->isBurning()) {
        needed = &upgrade->ResIn;
      } else if (unit->isDamaged()) {
        needed = &upgrade->RepairRes;
      } else if (kind == L"mill" || kind == L"road" || kind == L"barrierroad" || kind == L"quest" ||
                 kind == L"base" || (kind == L"plant" && unit->getLevel() == 0)) {
        needed = &upgrade->UpIn;
      } else if (kind == L"plant" || kind == L"barrier" || kind == L"animal" || kind == L"resource") {
        needed = &upgrade->ResIn;
      }
      if (needed != nullptr) tip = showNotEnoughTip(point, *needed);
      break;
    }
    default:
      break;
  }
  setActiveTip(tip);
  if (tip != nullptr) startProblemLife(tip);
}

void TooltipManager::onUpgradeProblem(boost::shared_ptr<cUnit> unit, int problem) {
  if (problem != 3) {
    showProblemTip(unit, problem);
    return;
  }
  const cUnitView* unitView = unit ? unit->getView() : nullptr;
  const UpgradeRecordPtr upgrade = unit ? unit->getCurrentUpgrade() : UpgradeRecordPtr();
  if (unitView == nullptr || !upgrade || tooltipText_ == nullptr) return;
  std::wstring text;
  notEnoughText(text, upgrade->UpIn);
  // Laid out at once: the placement needs the lines' extent.
  tooltipText_->setText(text, true);
  placeTextLineAbove(*unitView);
  tooltipText_->show();
  startProblemLife(nullptr);
}

void TooltipManager::placeTextLineAbove(const cUnitView& unitView) {
  Engine::cMultiText& line = *tooltipText_;
  const float lift = (unitView.getSize().y + line.getSize().y) / 2;
  line.setPosition(unitView.getPosition() + cVector2(0.0f, -lift));
  // A unit near an edge of the screen would leave part of the line outside it.
  bool any = false;
  cVector2 low, high;
  for (Engine::cText* text : line.getLines()) {
    const float width = text->getTextWidth();
    if (width <= 0.0f) continue;
    const unsigned align = text->getAlign();
    const float left = align == Engine::cText::ALIGN_LEFT    ? 0.0f
                       : align == Engine::cText::ALIGN_RIGHT ? -width
                                                             : -width / 2;
    const cVector2 at = text->getPosition();
    const float half = text->getTextHeight() / 2;
    const cVector2 from(at.x + left, at.y - half), to(at.x + left + width, at.y + half);
    low = any ? cVector2(std::min(low.x, from.x), std::min(low.y, from.y)) : from;
    high = any ? cVector2(std::max(high.x, to.x), std::max(high.y, to.y)) : to;
    any = true;
  }
  const cVector2 screen = Engine::screenSize();
  if (!any || screen.x <= 0.0f || screen.y <= 0.0f) return;
  // Kept a few points off the edge, as far as the screen has room.
  const float margin = 8.0f;
  const auto shift = [margin](float from, float to, float limit) {
    if (from < margin) return std::min(margin - from, std::max(limit - to, 0.0f));
    return to > limit - margin ? std::max(limit - margin - to, std::min(margin - from, 0.0f)) : 0.0f;
  };
  line.moveBy(cVector2(shift(low.x, high.x, screen.x), shift(low.y, high.y, screen.y)));
}

void TooltipManager::resetKeyTexts(cTooltipView& view) {
  for (int i = 0; i < 4; ++i) {
    view.hidePicture(kFroms[i]);
    view.hidePicture(kXs[i]);
    view.setText(kNums[i], std::wstring());
  }
  view.hidePicture(kWhat);
  view.setText(kWhatNum, std::wstring());
}

void TooltipManager::notEnoughText(std::wstring& out, const cGameResources& needed) {
  const cGameResources held = stock();
  if (held.isEnough(needed)) return;
  out += L"\n" + Engine::translated(NOT_ENOUGH_KEY) + shownText(held.shortfall(needed));
}

void TooltipManager::requiredText(std::wstring& out, const UpgradeRecord& up) {
  out += L"\n" + Engine::translated(REQUIRED_KEY) + shownText(up.UpIn);
  notEnoughText(out, up.UpIn);
}
