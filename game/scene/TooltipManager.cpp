// The level's selection highlights and tooltips: the object, its layouts, the
// handlers bound to the units, the goal controller and the status panel.
#include "game/scene/TooltipManager.h"

#include "engine/core/String.h"
#include "engine/platform/DataFileRefusal.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Timer.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/Picture.h"
#include "game/behaviour/GameController.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/Unit.h"
#include "game/model/UpgradeRecord.h"
#include "game/scene/Tutorial.h"
#include "game/scene/TooltipView.h"
#include "game/scene/UnitView.h"
#include "game/scene/UnitViewDescCache.h"
#include "game/states/GameEngine.h"

using Engine::cVector2;

namespace {

// The order has to follow the Tip enumeration: build loads the panel at index i from the layout
// child named here at index i. A name out of place would give a panel another one's layout.
const wchar_t* const kTipNames[TooltipManager::TIP_COUNT] = {
    L"ProduceTip",  L"MillTip",     L"PlaceTip",     L"UpgradeTip", L"NoWayTip", L"NoBringToTooltipTip",
    L"NoFreeHeroesTip", L"NotEnoughTip", L"BarrierTip", L"ResourceTip", L"GarbageResTip", L"SaveTip",
    L"BaseTip",     L"BonusTip",    L"InFireTip",    L"DamagedTip", L"StatusResourceTip"};
// Attribute names in the index order of strings_. The loop in build runs to the size of strings_,
// so that array must not grow beyond the names here.
const wchar_t* const kStringNames[6] = {L"Income", L"Place", L"NotEnough", L"NoWay", L"NoFreeHeroes", L"Upgrade"};
// The picture elements of a selection set, in the set's index order.
const wchar_t* const kSelectionNames[4] = {L"Green", L"Red", L"Blue", L"Orange"};

cUnitView* unitViewOf(Engine::cView* view) { return dynamic_cast<cUnitView*>(view); }

// The controller also reports a cost and a cell; both are needed for the call and dropped here, as
// only the code matters to the highlight. Without a game the answer is 0.
int problemOf(const UnitPtr& unit) {
  Game* game = getGame();
  if (game == nullptr) return 0;
  cGameResources cost;
  cPoint cell;
  return static_cast<int>(game->getController().getUnitProblem(unit, cost, &cell));
}

} // namespace

std::wstring TooltipManager::titleOf(const cUnitView& view, const cUnit& unit) {
  // The view's own description comes first; a missing or empty name there falls back to the name
  // registered for the type.
  const UnitViewDescPtr description = view.getDescription();
  if (description && !description->name.empty()) return description->name;
  return getGameConfig().getUnitTypeNames().getName(unit.getTypeId());
}

TooltipManager*& TooltipManager::holder() {
  // Never destroyed: a view must not outlive the view system's own tables,
  // which go at exit in an order no static here controls.
  static TooltipManager* manager = nullptr;
  return manager;
}

// Creates the object once and builds its views whenever they are not loaded. After a release the
// same object stays and the next call loads it anew, so pointers to its panels must not be kept
// across a release.
TooltipManager* TooltipManager::instance() {
  TooltipManager*& manager = holder();
  if (manager == nullptr) {
    manager = new TooltipManager();
    // Registered inside the creation branch, so the hook is added once and not again with each
    // reload.
    CGameEngine::instance().addReleaseHook([] { releaseViews(); });
  }
  if (!manager->loaded_) manager->load();
  return manager;
}

void TooltipManager::releaseViews() {
  // Asks holder and not instance, which would build all the views just to have them dropped.
  if (holder() != nullptr) holder()->release();
}

TooltipManager::TooltipManager() : Engine::cView(nullptr) {
  enable();
  show();
}

// loaded_ turns true only at the end of build, so an exception at any step leaves it false. The
// error is passed on to whoever asked for the instance.
void TooltipManager::load() {
  try {
    build();
  } catch (...) {
    // What a failed load made goes: the next use builds everything again.
    release();
    throw;
  }
}

// Makes the text, all panels and the selection pictures, without parents, so release has to delete
// them. The layout and its Strings element are required; the text element and each single panel
// may be absent.
void TooltipManager::build() {
  const Engine::XmlNodePtr layout = Engine::requireDocument(LAYOUT_FILE, "TooltipManager");
  Engine::XmlNodePtr strings;
  if (!layout->getChild(L"Strings", strings)) {
    throw Engine::cDataFileRefusal(std::string("Strings is missing in ") + LAYOUT_FILE);
  }
  for (size_t i = 0; i < strings_.size(); ++i) strings_[i] = strings->getAttribute(kStringNames[i]);
  tooltipText_ = new Engine::cMultiText(nullptr);
  Engine::XmlNodePtr child;
  if (layout->getChild(L"tooltiptext", child)) tooltipText_->loadXML(child);
  tooltipText_->setDeep(DEPTH);
  tooltipText_->hide();
  // Every panel is created before the first one loads, so each index has an object even if the
  // layout lacks its element.
  for (int i = 0; i < TIP_COUNT; ++i) tips_[i] = new cTooltipView(nullptr);
  for (int i = 0; i < TIP_COUNT; ++i) {
    // Remembered because an absent panel still exists but is blank; showStatusResourceTip uses
    // this flag to choose ResourceTip in its place.
    tipInLayout_[i] = layout->getChild(kTipNames[i], child);
    if (tipInLayout_[i]) tips_[i]->loadXML(child);
    tips_[i]->setDeep(DEPTH);
    tips_[i]->enable();
    tips_[i]->hide();
  }
  Engine::XmlNodeList sets;
  Engine::requireDocument(SELECTIONS_FILE, "TooltipManager")->getChildren(sets);
  for (const Engine::XmlNodePtr& set : sets) {
    // Held before its pictures load, so a failed load releases them too.
    selectionSets_.emplace_back();
    SelectionSet& pictures = selectionSets_.back();
    for (size_t i = 0; i < pictures.size(); ++i) {
      pictures[i] = new Engine::cPicture(nullptr);
      if (set->getChild(kSelectionNames[i], child)) pictures[i]->loadXML(child);
      pictures[i]->hide();
    }
  }
  soundTimer_ = 0.0f;
  loaded_ = true;
}

// Deletes the views and clears every pointer and timer that refers to them. It also runs after a
// half-finished build, so it must cope with null entries.
void TooltipManager::release() {
  const auto drop = [](Engine::cView* view) {
    // The test for a live view keeps one that has already been destroyed elsewhere from being
    // deleted a second time.
    if (view != nullptr && Engine::cView::isLive(view)) delete view;
  };
  drop(tooltipText_);
  tooltipText_ = nullptr;
  for (cTooltipView*& tip : tips_) {
    drop(tip);
    tip = nullptr;
  }
  for (const SelectionSet& set : selectionSets_) {
    for (Engine::cPicture* picture : set) drop(picture);
  }
  selectionSets_.clear();
  // These two only point at views deleted above and own nothing, so they are cleared and not
  // deleted.
  activeTip_ = nullptr;
  highlight_ = nullptr;
  selectedUnit_.reset();
  hoveredUnit_.reset();
  soundTimer_ = 0.0f;
  endProblemLife();
  loaded_ = false;
}

bool TooltipManager::pointerTipUp() const { return static_cast<bool>(cTutorial::instance().getTipUnit()); }

void TooltipManager::startProblemLife(cTooltipView* tip) {
  problemTip_ = tip;
  problemTimer_ = PROBLEM_TIP_LIFE;
  // Keeps the unit of the tip that stands at this moment, or nothing. updateProblemLife compares
  // against it to tell a tip that was already there from one that comes later.
  problemUnderTip_ = cTutorial::instance().getTipUnit();
}

void TooltipManager::updateProblemLife() {
  // Zero means that no answer is being timed.
  if (!(problemTimer_ > 0.0f)) return;
  // A pointer tip that comes takes the field: a refusal's answer still up would
  // stand beside it, half under it, and say what the tip has made old news. An
  // answer given under a tip already standing answers that very click.
  const UnitPtr tipUnit = cTutorial::instance().getTipUnit();
  // Once the pointer tip has gone it is forgotten, so the same unit's tip counts as new if it
  // returns.
  if (!tipUnit) problemUnderTip_.reset();
  // An answer given under the tip of unit A stays while A's tip stands; when the tip moves to unit
  // B the two differ and the answer ends.
  const bool tipCame = tipUnit && tipUnit != problemUnderTip_.lock();
  // A new tip sets the time to zero, so the answer is hidden in this same frame by the ordinary
  // ending below.
  problemTimer_ = tipCame ? 0.0f : problemTimer_ - Engine::scaledFrameTime();
  if (problemTimer_ > 0.0f) return;
  if (tooltipText_ != nullptr) tooltipText_->hide();
  if (problemTip_ != nullptr) problemTip_->hideTip();
  endProblemLife();
}

// Forgets the timed answer without hiding it; callers that want the panel gone hide it themselves.
void TooltipManager::endProblemLife() {
  problemTip_ = nullptr;
  problemTimer_ = 0.0f;
  problemUnderTip_.reset();
}

void TooltipManager::update() {
  // Comes first because the sound part below returns early whenever no sound is waiting.
  updateProblemLife();
  if (!(soundTimer_ > 0.0f)) return;
  soundTimer_ -= Engine::scaledFrameTime();
  // The sound plays once, in the frame in which the delay runs out. With 0.05 left and a frame of
  // 0.1 the timer falls to -0.05, is set to 0, and later frames stop at the first test.
  if (soundTimer_ > 0.0f) return;
  soundTimer_ = 0.0f;
  // The unit is held weakly: if it has gone or the button was released meanwhile, nothing is
  // played.
  const UnitPtr unit = hoveredUnit_.lock();
  Game* game = getGame();
  if (unit && game != nullptr) game->playUnitSound(unit);
}

// Places one coloured picture under a unit. The caller gives the problem code, or EVALUATE to have
// the selected unit judged again.
void TooltipManager::showSelection(Engine::cView* view, int problem) {
  cUnitView* unitView = unitViewOf(view);
  UnitPtr unit = unitView != nullptr ? unitView->getUnit() : UnitPtr();
  if (!unit) return;
  const std::wstring kind = unit->getKindName();
  if (kind == L"hero" || kind == L"ambient" || kind == L"attach") return;
  // A working mill with nothing attached gets no highlight; one that burns, is damaged or is still
  // at level 0 does.
  if (kind == L"mill" && !unit->isBurningOrDamaged() && unit->getLevel() > 0 && unit->getAttaches().empty()) return;
  // Here the view passed in only has to belong to a kind that can be highlighted. The unit, its
  // code and its position are all taken from the current selection, which is how onBaseAttached
  // can pass the base's view.
  if (problem == EVALUATE) {
    if (highlight_ == nullptr || !selectedUnit_) return;
    unit = selectedUnit_;
    problem = problemOf(unit);
    unitView = unit->getView();
    // The selected unit's view is gone: nothing to stand under.
    if (unitView == nullptr) return;
  }
  const UpgradeRecordPtr upgrade = unit->isBurning() ? unit->getLevelUpgrade() : unit->getCurrentUpgrade();
  const int n = upgrade ? upgrade->Selection : 0;
  // A set the selections file does not have shows nothing, as 0 does.
  if (n <= 0 || n > static_cast<int>(selectionSets_.size())) return;
  // Selection counts from 1: value 1 takes the first set, at index 0.
  const SelectionSet& set = selectionSets_[n - 1];
  // Codes 0 to 3 pick Green, Red, Blue and Orange. Any other code, such as 6, and every base fall
  // back to Green.
  Engine::cPicture* picture = set[problem > 3 || problem < 0 || unit->getKindName() == L"base" ? 0 : problem];
  if (picture != highlight_ && highlight_ != nullptr) highlight_->hide();
  highlight_ = picture;
  cVector2 offset;
  const UnitViewDescPtr description = unitView->getDescription();
  if (description) {
    // Offsets are keyed by the set's number counted from 1, not by its index.
    const auto found = description->selectionOffsets.find(n);
    if (found != description->selectionOffsets.end()) offset = found->second;
  }
  picture->setPosition(unitView->getPosition() + offset);
  picture->show();
  selectedUnit_ = unit;
}

void TooltipManager::hideSelection() {
  if (highlight_ == nullptr) return;
  highlight_->hide();
  highlight_ = nullptr;
  selectedUnit_.reset();
}

// Keeps one panel as the active one. Null changes nothing, and the same panel again is not hidden,
// since it has just been filled anew.
void TooltipManager::setActiveTip(cTooltipView* tip) {
  if (tip == nullptr) return;
  if (activeTip_ != nullptr && activeTip_ != tip) {
    resetKeyTexts(*activeTip_);
    activeTip_->hideTip();
  }
  activeTip_ = tip;
}

void TooltipManager::hideTips() {
  endProblemLife();
  if (tooltipText_ != nullptr) tooltipText_->hide();
  // Goes through every panel and not just the active one, because the upgrade and status panels
  // are shown without becoming active.
  for (cTooltipView* tip : tips_) {
    if (tip != nullptr) tip->hideTip();
  }
}

void TooltipManager::onUnitPressed(Engine::cView* view) {
  Game* game = getGame();
  cUnitView* unitView = unitViewOf(view);
  const UnitPtr unit = unitView != nullptr ? unitView->getUnit() : UnitPtr();
  // No tooltip opens once the game is finished, while a pointer tip stands, or while the unit is
  // still falling.
  if (game == nullptr || game->isFinished() || !unit || pointerTipUp() || unit->getState() == USTATE_FALLING) return;
  showSelection(view, problemOf(unit));
  showUnitTooltip(view);
  hoveredUnit_ = unit;
  // Starts the delay that update counts down; a release before it ends clears hoveredUnit_ and so
  // silences the sound.
  soundTimer_ = getGameConfig().UnitSoundDelay;
}

void TooltipManager::onUnitReleased(Engine::cView*) {
  hideTips();
  hideSelection();
  hoveredUnit_.reset();
}

void TooltipManager::onUpgradeButtonPressed(Engine::cView* view) {
  if (pointerTipUp()) return;
  cUnitView* unitView = unitViewOf(view);
  const UnitPtr unit = unitView != nullptr ? unitView->getUnit() : UnitPtr();
  if (!unit) return;
  const UpgradeRecordPtr upgrade = unit->getCurrentUpgrade();
  if (!upgrade) return;
  // A new question: the answer to the last refused click goes, as a unit's
  // press replaces it by the unit's tooltip.
  if (problemTip_ != nullptr) problemTip_->hideTip();
  endProblemLife();
  showUpgradeTip(titleOf(*unitView, *unit), unitView->getPosition(), *upgrade);
}

// Hides only its own panel, so the highlight and the hovered unit are left alone.
void TooltipManager::onUpgradeButtonReleased(Engine::cView*) {
  if (tooltipText_ != nullptr) tooltipText_->hide();
  if (tips_[UpgradeTip] != nullptr) tips_[UpgradeTip]->hideTip();
}

void TooltipManager::onStatusResourcePressed(Engine::cView* counter, const std::wstring& name) {
  // Reading a counter orders nothing: a pointer tip does not hold it back.
  auto* control = dynamic_cast<Engine::cControl*>(counter);
  if (control == nullptr) return;
  showStatusResourceTip(resourceTitle(name), control->getPosition());
}

std::wstring TooltipManager::resourceTitle(const std::wstring& name) {
  const UnitViewDescPtr description = UnitViewDescCache::instance().get(getGameConfig().getUnitTypeId(name));
  // A resource without a described name is titled with the name it was asked by.
  return description && !description->name.empty() ? description->name : name;
}

void TooltipManager::onStatusResourceReleased(Engine::cView*) { hideTips(); }

void TooltipManager::onBaseAttached(boost::shared_ptr<cUnit> base) {
  // Nothing is judged again unless a highlight is on the screen. The base only serves as a view to
  // pass; the selected unit is the one evaluated.
  if (highlight_ == nullptr || !highlight_->isVisible() || !base) return;
  showSelection(base->getView(), EVALUATE);
}

// The vanished unit is dropped from selection and hover before refresh, which would otherwise show
// its highlight and tooltip again. What remains is judged anew.
void TooltipManager::onUnitDisappeared(boost::shared_ptr<cUnit> unit) {
  if (selectedUnit_ && selectedUnit_ == unit) hideSelection();
  const UnitPtr hovered = hoveredUnit_.lock();
  if (hovered && hovered == unit) {
    hideTips();
    hoveredUnit_.reset();
  }
  refresh();
}

void TooltipManager::onUnitLevelChanged(boost::shared_ptr<cUnit>) { refresh(); }

// Brings highlight and tooltip up to date after a change in the level. A hovered mill that rises
// from level 0 to 1 thus changes from PlaceTip to MillTip while the button is held.
void TooltipManager::refresh() {
  if (selectedUnit_ && selectedUnit_->getView() != nullptr) showSelection(selectedUnit_->getView(), EVALUATE);
  const UnitPtr hovered = hoveredUnit_.lock();
  if (hovered && hovered->getView() != nullptr) showUnitTooltip(hovered->getView());
}

// Returns to the idle state but keeps the loaded views, unlike release. Hiding the selection also
// lets go of the selected unit, which is held by a strong pointer.
void TooltipManager::reset() {
  hideTips();
  hideSelection();
  hoveredUnit_.reset();
  soundTimer_ = 0.0f;
  activeTip_ = nullptr;
}
