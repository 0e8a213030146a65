// The level's heads-up panel.
#include "game/scene/StatusPanel.h"

#include <cmath>

#include <sstream>

#include "engine/core/ErrorReport.h"
#include "engine/core/FromString.h"
#include "engine/core/String.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/DataFileRefusal.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonPrototype.h"
#include "engine/ui/Control.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/ProgressFloat.h"
#include "engine/ui/Pyro.h"
#include "engine/ui/Text.h"
#include "game/model/Aim.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/GameResources.h"
#include "game/scene/GoalArrow.h"
#include "game/scene/TooltipManager.h"
#include "game/scene/Tutorial.h"

using Engine::cVector2;

namespace {

// Runs the level's panel of clock, medal, stock counters and aim slots, and holds the pointer to
// the one live panel. Each frame update refreshes the clock and then the medal, whose change
// rebuilds the time marks. Stock and aims are refreshed by separate calls, updateResources and
// updateAims; the latter also fills slotCategories_, through which a press on an aim button finds
// its goals. Effects are played as copies of prototype children loaded by loadXML, so several can
// run at once.
cStatusPanel*& registered() {
  static cStatusPanel* panel = nullptr;
  return panel;
}

// A text control of either kind shows text.
void setText(Engine::cControl* control, const std::wstring& text) {
  // A null control fails both casts and is ignored, so callers can pass the result of a lookup
  // without a test.
  if (auto* single = dynamic_cast<Engine::cText*>(control)) {
    single->setText(text);
  } else if (auto* multi = dynamic_cast<Engine::cMultiText*>(control)) {
    multi->setText(text);
  }
}

// Gives an empty text for a null control or one of another kind; updateAims takes an empty text as
// a count not filled in before.
std::wstring getText(Engine::cControl* control) {
  if (auto* single = dynamic_cast<Engine::cText*>(control)) return single->getText();
  if (auto* multi = dynamic_cast<Engine::cMultiText*>(control)) return multi->getText();
  return std::wstring();
}

// Lets the layout leave out a control: a null one is passed over.
void showIf(Engine::cControl* control, bool visible) {
  if (control != nullptr) control->setVisible(visible);
}

// Only a copy that ends by itself deletes itself: one without an effect never
// starts, and an endless, looping or renewing one stays; each resource gain or
// finished aim would add one more child to the panel until the level ends.
bool flashEndsByItself(const Engine::cPyro& effect) {
  return effect.getEffect() != nullptr && effect.getLiveTime() > 0.0f && !effect.isLoop() && !effect.isRecreate();
}

} // namespace

// Null while no panel lives, so callers have to test it.
cStatusPanel* getStatusPanel() { return registered(); }

cStatusPanel::cStatusPanel(Engine::cView* parent) : Engine::cForm(parent) {
  // Thrown before anything is registered, so the first panel stays the registered one.
  if (registered() != nullptr) throw "Object already exist.";
  registered() = this;
  try {
    loadXML(Engine::requireDocument(LAYOUT_FILE, "cStatusPanel"));
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the pointer is taken back
    // here; otherwise getStatusPanel would hand out a dead panel.
    registered() = nullptr;
    throw;
  }
  // Not null here: loadXML has already refused a layout without this form.
  const Engine::cForm* counters = resources();
  for (const auto& entry : getGameConfig().getResourceNames()) {
    auto* icon = dynamic_cast<Engine::cButtonPrototype*>(counters->findSubView(entry.first));
    // A resource whose name has no button among the counters simply gets no tooltip.
    if (icon == nullptr) continue;
    // The handler outlives this loop, so it captures its own copy of the name.
    const std::wstring name = entry.first;
    icon->pressSignal.connect(
        [name](Engine::cView* view) { TooltipManager::instance()->onStatusResourcePressed(view, name); });
    icon->releaseSignal.connect([](Engine::cView* view) { TooltipManager::instance()->onStatusResourceReleased(view); });
  }
  show();
}

cStatusPanel::~cStatusPanel() {
  disable();
  hide();
  if (registered() == this) registered() = nullptr;
}

Engine::cForm* cStatusPanel::resources() const { return dynamic_cast<Engine::cForm*>(findSubView(L"Resources")); }

void cStatusPanel::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cForm::loadXML(node);
  // The counters live in it; without it every stock change would look inside
  // nothing.
  if (resources() == nullptr) {
    throw Engine::cDataFileRefusal(std::string("Resources not found in ") + LAYOUT_FILE + ".");
  }
  // White is set before reading, so a colour the layout does not give stays white.
  goldColor_ = silverColor_ = Engine::cColor(1, 1, 1, 1);
  Engine::fromString(goldColor_, node->getAttribute(L"GoldColor"));
  Engine::fromString(silverColor_, node->getAttribute(L"SilverColor"));
  goalCategories_.clear();
  goalPictures_.clear();
  Engine::XmlNodePtr child;
  if (node->getChild(L"GoalCategories", child)) {
    Engine::XmlNodeList categories;
    child->getChildren(categories);
    for (const Engine::XmlNodePtr& category : categories) {
      std::wistringstream words(category->getAttribute(L"id"));
      std::wstring id;
      // Takes the first word only, which drops surrounding blanks; the key has to equal an aim's
      // GoalCategory exactly to be found later.
      words >> id;
      goalCategories_[Engine::toNarrow(id)] = category->getAttribute(L"text");
      const std::wstring& picture = category->getAttribute(L"Picture");
      // A category without a picture gets no entry, and updateAims then leaves the button's image
      // alone.
      if (!picture.empty()) goalPictures_[Engine::toNarrow(id)] = Engine::toNarrow(picture);
    }
  }
  const Engine::XmlNodePtr aim = Engine::getRequiredChild(node, L"Aim", L"Aim not found.");
  Engine::fromString(firstAimOffset_, aim->getAttribute(L"FirstAimOffset"));
  Engine::fromString(aimStep_, aim->getAttribute(L"AimStep"));
  Engine::XmlNodeList slots;
  aim->getChildren(slots);
  for (const Engine::XmlNodePtr& layout : slots) {
    // Each child of "Aim" makes one slot, so the layout sets how many goal categories can be
    // shown. Slots stay hidden until updateAims fills them.
    auto* slot = new Engine::cForm(this);
    slot->loadXML(layout);
    slot->hide();
    // A slot without a button (or with another view under its name) takes no press.
    if (auto* button = dynamic_cast<Engine::cButtonPrototype*>(slot->findSubView(L"AimButton"))) {
      button->pressSignal.connect([this](Engine::cView* view) { onAimPressed(view); });
      button->releaseSignal.connect([this](Engine::cView* view) { onAimReleased(view); });
    }
    aimSlots_.push_back(slot);
  }
  // This effect and the two below are prototypes: flash plays copies of them and leaves these as
  // loaded.
  resourceFlash_ = new Engine::cPyro(this);
  if (node->getChild(L"PyroEffect", child)) resourceFlash_->loadXML(child);
  resourceFlash_->hide();
  completeTask_ = new Engine::cPyro(this);
  completeTask_->loadXML(Engine::requireDocument(COMPLETE_TASK_FILE, "cStatusPanel"));
  completeSubTask_ = new Engine::cPyro(this);
  completeSubTask_->loadXML(Engine::requireDocument(COMPLETE_SUBTASK_FILE, "cStatusPanel"));
}

void cStatusPanel::update() {
  if (isEnabled()) {
    // The clock goes first because rebuildIndicators, reached through updateMedal, sets the silver
    // bar from lastShownTime_. While the panel is disabled, clock and medal stand still.
    updateTime();
    updateMedal();
  }
  Engine::cForm::update();
}

void cStatusPanel::updateTime() {
  Engine::cControl* text = findSubView(L"TimeText");
  auto* bar = dynamic_cast<Engine::cProgressFloat*>(findSubView(L"TimeProgress"));
  const Game* game = getGame();
  if (text == nullptr || game == nullptr) return;
  const float elapsed = game->getElapsed();
  // While the game's time stands still, the text is not built again.
  if (elapsed == lastShownTime_) return;
  lastShownTime_ = elapsed;
  // The clock shows the seconds begun, so that it reads as the medal decides:
  // through the gold time's own second (15.01 s to 16 s for a gold time of
  // 16 s) it shows the gold time, and gold still holds; past it, the next.
  setText(text, Engine::formatTime(std::ceil(elapsed)));
  text->update();
  // The bar runs down from the silver time that rebuildIndicators sets as its maximum: with 120
  // and 30 seconds elapsed it shows 90.
  if (bar != nullptr) bar->setValue(bar->getMaxValue() - elapsed);
}

void cStatusPanel::updateMedal() {
  const Game* game = getGame();
  if (game == nullptr) return;
  const float elapsed = game->getElapsed();
  // Both limits belong to the better medal. With gold at 60 and silver at 90, 60 s is still 0,
  // 60.1 s is 1 and 90.1 s is 2.
  const int medal = elapsed <= game->getGoldTime() ? 0 : elapsed <= game->getSilverTime() ? 1 : 2;
  if (medal == medal_) return;
  medal_ = medal;
  rebuildIndicators();
}

void cStatusPanel::rebuildIndicators() {
  const Game* game = getGame();
  if (findSubView(L"TimeText") == nullptr || game == nullptr) return;
  auto* bar = dynamic_cast<Engine::cProgressFloat*>(findSubView(L"TimeProgress"));
  Engine::cControl* goldPicture = findSubView(L"PerfectGoldPicture");
  Engine::cControl* goldText = findSubView(L"PerfectGoldTimeText");
  Engine::cControl* silverPicture = findSubView(L"PerfectSilverPicture");
  Engine::cControl* silverText = findSubView(L"PerfectSilverTimeText");
  const float gold = game->getGoldTime();
  const float silver = game->getSilverTime();
  const auto showTime = [](Engine::cControl* control, float seconds, const Engine::cColor& colour) {
    if (control == nullptr) return;
    setText(control, Engine::formatTime(seconds));
    control->setColor(colour);
    control->show();
    control->update();
  };
  if (medal_ == 0) {
    if (bar != nullptr) {
      bar->setMaxValue(silver);
      bar->setValue(silver);
      const float width = bar->getSize().x;
      // Puts the gold mark where the bar will stand at the gold time, when its value is silver -
      // gold. For a bar at x 100 and 200 wide, gold 90 and silver 120 give 100 + 100 - 0.25 * 200
      // = 150.
      const cVector2 at(bar->getPosition().x + width / 2 - (1 - gold / silver) * width, bar->getPosition().y);
      for (Engine::cControl* control : {goldPicture, goldText}) {
        if (control != nullptr) control->setPosition(at);
      }
    }
    showIf(goldPicture, true);
    showTime(goldText, gold, goldColor_);
    showIf(silverPicture, true);
    showTime(silverText, silver, silverColor_);
  } else if (medal_ == 1) {
    showIf(goldPicture, false);
    showIf(goldText, false);
    showIf(silverPicture, true);
    showTime(silverText, silver, silverColor_);
    if (bar != nullptr) {
      bar->setMaxValue(silver);
      // Starts from the time already run, so the bar does not jump back to full when gold is lost.
      bar->setValue(silver - lastShownTime_);
      bar->show();
    }
  } else {
    for (Engine::cControl* control : {goldPicture, goldText, silverPicture, silverText}) showIf(control, false);
  }
}

void cStatusPanel::updateResources() {
  Game* game = getGame();
  if (game == nullptr) return;
  const Engine::cForm* counters = resources();
  NameIdMap& names = getGameConfig().getResourceNames();
  // Only resources with an entry in the stock are written; the other counters keep their text.
  for (const auto& entry : game->getStock().getAmounts()) {
    // A counter is named after its resource: one called Wood would be shown by "WoodCount".
    setText(counters->findSubView(names.getName(entry.first) + L"Count"), std::to_wstring(entry.second));
  }
}

void cStatusPanel::playResourceEffects(const cGameResources& set) {
  const Engine::cForm* counters = resources();
  NameIdMap& names = getGameConfig().getResourceNames();
  for (const auto& entry : set.getAmounts()) {
    const Engine::cControl* counter = counters->findSubView(names.getName(entry.first) + L"Count");
    if (counter == nullptr) continue;
    // Plays one copy for each entry that has a counter, whatever its amount.
    if (Engine::cPyro* copy = flash(*resourceFlash_)) copy->setPosition(counter->getPosition());
  }
}

Engine::cPyro* cStatusPanel::flash(const Engine::cPyro& prototype) {
  if (!flashEndsByItself(prototype)) return nullptr;
  auto* copy = new Engine::cPyro(prototype);
  if (copy->getEffect() == nullptr) {
    // The copy has no parent yet, so nothing else would delete it.
    delete copy;
    return nullptr;
  }
  copy->setParent(this);
  copy->play(true);
  copy->show();
  return copy;
}

void cStatusPanel::updateAims() {
  const Game* game = getGame();
  if (game == nullptr) return;
  // The map sorts by category name, so the same set of categories keeps the same slots from call
  // to call.
  std::map<std::string, int> total;
  std::map<std::string, int> done;
  for (const Aim& aim : game->getAims()) {
    // A single aim without a category ends the refresh before any slot or slotCategories_ is
    // touched.
    if (aim.GoalCategory.empty()) return;
    ++total[aim.GoalCategory];
    if (aim.Done) ++done[aim.GoalCategory];
  }
  slotCategories_.clear();
  if (total.size() > aimSlots_.size()) {
    Engine::logError(std::string("cStatusPanel::updateAims(): ") + std::to_string(total.size()) +
                     " goal categories, but " + LAYOUT_FILE + " has " + std::to_string(aimSlots_.size()) +
                     " aim slots; the rest are not shown.");
  }
  size_t i = 0;
  for (const auto& category : total) {
    if (i == aimSlots_.size()) break;
    Engine::cForm* slot = aimSlots_[i];
    // A category with no finished aim gets a 0 from the map's own insertion; three aims with one
    // done leave 2 open.
    const int open = category.second - done[category.first];
    Engine::cControl* button = slot->findSubView(L"AimButton");
    // The button carries the index of its category in slotCategories_, which onAimPressed reads
    // back. Both have to follow the same order.
    if (button != nullptr) button->setUserValue(static_cast<int32_t>(i));
    const auto picture = goalPictures_.find(category.first);
    auto* pictured = dynamic_cast<Engine::cButton*>(button);
    if (picture != goalPictures_.end() && pictured != nullptr) pictured->setImage(picture->second);
    slotCategories_.push_back(category.first);
    slot->show();
    // With a first offset of (10, 20) and a step of (0, 30), slot 2 stands at (10, 80).
    slot->setPosition(firstAimOffset_ + aimStep_ * static_cast<float>(i));
    // A category the layout does not name gets an empty description here.
    setText(slot->findSubView(L"Desc"), goalCategories_[category.first]);
    Engine::cControl* ready = slot->findSubView(L"Ready");
    showIf(ready, open == 0);
    Engine::cControl* count = slot->findSubView(L"Text");
    if (count != nullptr) {
      const std::wstring shown = std::to_wstring(open);
      // The control's own text is the memory of the last count, so it is read before or after
      // nothing else but this overwrite.
      const std::wstring before = getText(count);
      setText(count, shown);
      // The number is kept for the next comparison, not for display.
      count->hide();
      // The first fill finds no earlier count and plays nothing. A later step from 3 to 2 plays
      // the sub-task effect, one from 1 to 0 the task effect.
      if (!before.empty() && before != shown && ready != nullptr) {
        if (Engine::cPyro* effect = flash(open == 0 ? *completeTask_ : *completeSubTask_)) {
          effect->setDeep(count->getDeep() + 1.0f);
          effect->setPosition(ready->getPosition());
        }
      }
    }
    ++i;
  }
}

void cStatusPanel::onAimPressed(Engine::cView* button) {
  cTutorial& tutorial = cTutorial::instance();
  // While the tutorial's tip has a unit, the press shows where the tip points and the goals get no
  // arrows.
  if (tutorial.getTipUnit()) {
    tutorial.showWhereTipPoints();
    return;
  }
  auto* control = dynamic_cast<Engine::cControl*>(button);
  Game* game = getGame();
  if (control == nullptr || game == nullptr) return;
  const int32_t index = control->getUserValue();
  // The index is checked against the categories of the last updateAims, which can be fewer than
  // the slots.
  if (index < 0 || index >= static_cast<int32_t>(slotCategories_.size())) return;
  const std::string& category = slotCategories_[static_cast<size_t>(index)];
  for (const Aim& aim : game->getAims()) {
    // The aim refers to its unit weakly; a unit that is gone gets no arrow, and the lock keeps a
    // living one while its arrow is made.
    const UnitPtr unit = aim.Unit.lock();
    if (aim.GoalCategory != category || aim.Done || !unit) continue;
    // The pointer is not kept here; the arrows are taken away through removeAll when the button is
    // released.
    auto* arrow = new cGoalArrow(game->getUnitViewPosition(unit), this, &aim);
    arrow->update();
  }
}

void cStatusPanel::onAimReleased(Engine::cView*) { cGoalArrow::removeAll(); }
