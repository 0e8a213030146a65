#pragma once
// TooltipManager: the level's tooltips and selection highlights. Pressing a
// unit shows under it a highlight coloured by whether an order can be served
// now (and why not) and the unit's tooltip (title, costs against the stock,
// yield); its sound follows after UnitSoundDelay unless released first. Both
// follow the stock and the unit until release. A refused click, on a unit or
// on its upgrade arrow, shows its problem's box beside what was clicked. While
// the tutorial points at a unit, presses do nothing. One object for the
// program; its panels are top-level views loaded from LAYOUT_FILE and
// SELECTIONS_FILE on first use.

#include <array>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "engine/core/Vector2.h"
#include "engine/ui/View.h"

namespace Engine {
class cMultiText;
class cPicture;
} // namespace Engine
class cGameResources;
class cTooltipView;
class cUnit;
class cUnitView;
class UpgradeRecord;

class TooltipManager : public Engine::cView {
public:
  static constexpr const char* LAYOUT_FILE = "UI/Tooltip.xml";
  static constexpr const char* SELECTIONS_FILE = "UI/selections.xml";
  // Drawing depth of the panels and the text line, above the level.
  static constexpr float DEPTH = 9000.0f;
  // The tip panels, in their order in LAYOUT_FILE.
  enum Tip {
    ProduceTip,
    MillTip,
    PlaceTip,
    UpgradeTip,
    NoWayTip,
    NoBringToTooltipTip,
    NoFreeHeroesTip,
    NotEnoughTip,
    BarrierTip,
    ResourceTip,
    GarbageResTip,
    SaveTip,
    BaseTip,
    BonusTip,
    InFireTip,
    DamagedTip,
    // A resource counter's own small panel; layouts without one use ResourceTip.
    StatusResourceTip,
    TIP_COUNT
  };
  // Highlights of one selection set: Green, Red, Blue, Orange.
  using SelectionSet = std::array<Engine::cPicture*, 4>;
  // Not an answer of the goal controller: asks showSelection to evaluate the
  // selected unit's problem on the spot.
  static constexpr int EVALUATE = 8;

  // The manager, its panels loaded when they are not (layout errors pass out:
  // narrow engine strings naming the element and the file).
  static TooltipManager* instance();

  // The hover sound's countdown.
  void update() override;

  // Press and release of a unit view.
  void onUnitPressed(Engine::cView* view);
  void onUnitReleased(Engine::cView* view);
  // Press and release of a unit view's upgrade button (view: the unit view).
  void onUpgradeButtonPressed(Engine::cView* view);
  void onUpgradeButtonReleased(Engine::cView* view);
  // Press and release of a resource counter of the status panel.
  void onStatusResourcePressed(Engine::cView* counter, const std::wstring& name);
  void onStatusResourceReleased(Engine::cView* counter);
  // Something was attached to the base: the highlight is coloured anew.
  void onBaseAttached(boost::shared_ptr<cUnit> base);
  void onUnitDisappeared(boost::shared_ptr<cUnit> unit);
  void onUnitLevelChanged(boost::shared_ptr<cUnit> unit);
  // Why a click on the unit, or on its upgrade button, made no order.
  void showProblemTip(boost::shared_ptr<cUnit> unit, int problem);
  void onUpgradeProblem(boost::shared_ptr<cUnit> unit, int problem);

  // The highlight of the view's unit for problem (EVALUATE: the selected
  // unit's, evaluated now). Nothing for heroes, attaches, ambient units and
  // built idle mills without attachment; nothing changes for a Selection of 0
  // or one beyond the selection sets.
  void showSelection(Engine::cView* view, int problem);
  void hideSelection();
  // Chooses and fills the tip of the view's unit and makes it the active one.
  void showUnitTooltip(Engine::cView* view);
  // Hides the former active tip (its key texts reset) when another comes.
  void setActiveTip(cTooltipView* tip);
  // Hides the text line and every panel.
  void hideTips();
  // The highlight and the held unit's tooltip again, after the field changed.
  void refresh();
  // Puts the manager back as a level first finds it: everything hidden, no
  // held, selected or sounding unit, no active tip, no refusal's answer.
  void reset();
  // Deletes the panels, the text line and the highlights of the manager, when
  // it has any (the program's shutdown; the next instance() loads them again).
  static void releaseViews();

  // The builders: each fills its panel, places it at point, shows it and
  // returns it.
  cTooltipView* showProduceTip(const std::wstring& title, const Engine::cVector2& point, const UpgradeRecord& up);
  cTooltipView* showMillTip(const std::wstring& title, const Engine::cVector2& point, const UpgradeRecord& up);
  cTooltipView* showPlaceTip(const std::wstring& title, const Engine::cVector2& point, const cGameResources& price);
  cTooltipView* showUpgradeTip(const std::wstring& title, const Engine::cVector2& point, const UpgradeRecord& up);
  cTooltipView* showNoWayTip(const Engine::cVector2& point);
  cTooltipView* showNoBringToTip(const Engine::cVector2& point);
  cTooltipView* showNoFreeHeroesTip(const Engine::cVector2& point);
  cTooltipView* showNotEnoughTip(const Engine::cVector2& point, const cGameResources& needed);
  cTooltipView* showBarrierTip(const std::wstring& title, const Engine::cVector2& point, const UpgradeRecord& up);
  cTooltipView* showResourceTip(const std::wstring& title, const Engine::cVector2& point, cUnit& unit,
                                const UpgradeRecord& up);
  cTooltipView* showBonusTip(const std::wstring& title, const Engine::cVector2& point, const cUnit& unit,
                             const UpgradeRecord& up);
  cTooltipView* showSaveTip(const std::wstring& title, const Engine::cVector2& point, const UpgradeRecord& up);
  cTooltipView* showBaseTip(const std::wstring& title, const Engine::cVector2& point, const UpgradeRecord& up);
  cTooltipView* showInFireTip(const Engine::cVector2& point, const UpgradeRecord& up);
  cTooltipView* showDamagedTip(const std::wstring& title, const Engine::cVector2& point, const UpgradeRecord& up);
  cTooltipView* showStatusResourceTip(const std::wstring& title, const Engine::cVector2& point);

  // Hides the pictures "From1".."From4", "x1".."x4" and "What"; empties the
  // texts "Num1".."Num4" and "WhatNum".
  void resetKeyTexts(cTooltipView& view);
  // The title of a resource: the name of its view description, else the
  // resource's own name. It is the string table's key of the resource's name;
  // the tooltips' title texts translate it themselves.
  static std::wstring resourceTitle(const std::wstring& name);

  cTooltipView* getTip(Tip tip) const { return tips_[tip]; }
  Engine::cMultiText* getTooltipText() const { return tooltipText_; }
  cTooltipView* getActiveTip() const { return activeTip_; }
  Engine::cPicture* getHighlight() const { return highlight_; }
  boost::shared_ptr<cUnit> getSelectedUnit() const { return selectedUnit_; }
  boost::shared_ptr<cUnit> getHoveredUnit() const { return hoveredUnit_.lock(); }
  const std::vector<SelectionSet>& getSelectionSets() const { return selectionSets_; }
  float getSoundTimer() const { return soundTimer_; }
  // Seconds a refused order's tip stays up, unless a pointer tip comes after
  // it (one standing when it came does not count).
  static constexpr float PROBLEM_TIP_LIFE = 3.0f;
  float getProblemTimer() const { return problemTimer_; }
  // The "Strings" texts: Income, Place, NotEnough, NoWay, NoFreeHeroes, Upgrade.
  const std::array<std::wstring, 6>& getStrings() const { return strings_; }

private:
  TooltipManager();
  static TooltipManager*& holder();
  // build(), or on its failure release() of whatever it made before passing
  // the error on.
  void load();
  void build();
  void release();
  // The common filling of a builder; a null in or out leaves that list and its
  // caption untouched.
  cTooltipView* fill(Tip tip, const std::wstring* title, const Engine::cVector2& point, const cGameResources* in,
                     const cGameResources* out, const cGameResources* criterion = nullptr);
  bool pointerTipUp() const;
  // The box that answers a refused click at point, as the problem says; for
  // want of stock it weighs the stock against cost (null: no box).
  void showRefusal(int problem, const Engine::cVector2& point, const cGameResources* cost);
  void startProblemLife(cTooltipView* tip);
  void updateProblemLife();
  // Forgets the refusal's answer (its views are left as they are).
  void endProblemLife();

  std::array<std::wstring, 6> strings_;
  boost::weak_ptr<cUnit> hoveredUnit_;
  boost::shared_ptr<cUnit> selectedUnit_;
  // The layout's free text line: loaded and kept hidden, every refusal
  // answering in its box.
  Engine::cMultiText* tooltipText_ = nullptr;
  std::array<cTooltipView*, TIP_COUNT> tips_{};
  std::array<bool, TIP_COUNT> tipInLayout_{};  // the layout file has the tip's element
  cTooltipView* activeTip_ = nullptr;
  std::vector<SelectionSet> selectionSets_;
  Engine::cPicture* highlight_ = nullptr;
  float soundTimer_ = 0.0f;
  // A refused order's tip comes after the release
  // that hides tips: it goes by itself after its life, or with the next tip.
  cTooltipView* problemTip_ = nullptr;
  float problemTimer_ = 0.0f;
  // The unit of the pointer tip that stood when the refusal came, while it
  // stands: only another tip ends the answer early.
  boost::weak_ptr<cUnit> problemUnderTip_;
  bool loaded_ = false;

  // The unit's title: its view description's name, else its type name.
  static std::wstring titleOf(const cUnitView& view, const cUnit& unit);
};
