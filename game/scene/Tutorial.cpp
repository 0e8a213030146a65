// The level's tutorial tips: when each is due and how it is shown.
#include "game/scene/Tutorial.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/platform/ResourceManager.h"
#include "engine/core/String.h"
#include "game/behaviour/GameController.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/TutorialTip.h"
#include "game/model/Unit.h"
#include "game/scene/GoalArrow.h"
#include "game/scene/MiniBriefing.h"
#include "game/scene/TutorTipView.h"
#include "game/states/GameEngine.h"
#include "game/states/PlayState.h"

namespace {

// Set when the tutorial has gone at the program's exit.
bool tutorialGone = false;

// Whether the tutorial may show the waiting tip of unit now.
bool canServe(const UnitPtr& unit) {
  // Tested first, so a burning or damaged unit waits whatever the controller would answer.
  if (unit->isBurningOrDamaged()) return false;
  Game* game = getGame();
  if (game == nullptr) return false;
  cGameResources cost;
  cPoint cell;
  const UnitProblem problem = game->getController().getUnitProblem(unit, cost, &cell);
  // A missing free hero doesn't hold the tip back; the other problems do. The cost and cell are
  // filled by the call but not used here.
  return problem == UnitProblem::None || problem == UnitProblem::NoFreeHero;
}

} // namespace

cTutorial& cTutorial::instance() {
  static cTutorial tutorial;
  // The static flag makes the hook register once, on the first call, however often instance() is
  // used.
  static const bool hooked = [] {
    CGameEngine::instance().addReleaseHook([] {
      tutorial.releaseView();
      cMiniBriefing::releaseAll();
    });
    return true;
  }();
  (void)hooked;
  return tutorial;
}

// Before the tutorial's end this creates it if need be, so null means only that it has been
// destroyed.
cTutorial* cTutorial::existing() { return tutorialGone ? nullptr : &instance(); }

// The view belongs to the view tree by then.
cTutorial::~cTutorial() { tutorialGone = true; }

void cTutorial::addTip(TutorialTip* tip) {
  if (tip->eventType == 0) {
    // The order decides which of several due tips shows first. With starts 5 and 10 queued, a tip
    // starting at 7 goes between them.
    const auto at = std::find_if(timed_.begin(), timed_.end(),
                                 [tip](const TutorialTip* queued) { return queued->start >= tip->start; });
    timed_.insert(at, tip);
  } else if (tip->eventType == 5) {
    unitEvents_.push_back(tip);
  }
}

void cTutorial::removeTip(TutorialTip* tip) {
  forgetTip(tip);
  if (tip->tipType == 2 && tip->unit.lock() == tipUnit_.lock()) hideTip();
}

void cTutorial::forgetTip(TutorialTip* tip) {
  timed_.remove(tip);
  unitEvents_.remove(tip);
  held_.remove(tip);
}

bool cTutorial::showTip(TutorialTip* tip) {
  if (pointerTipUp()) {
    // Its event will not come again: refused now, the tip would never show.
    if (tip->eventType == 1 && std::find(held_.begin(), held_.end(), tip) == held_.end()) held_.push_back(tip);
    return false;
  }
  const int needed = getGameConfig().TutorialClicksNumber;
  // The counter rises before the comparison: with a configured number of 3, two clicks are refused
  // and the third goes on. Clicks made under a pointer tip have already returned above and aren't
  // counted.
  if (tip->eventType == 2 && ++tip->noMoneyClicks < needed) return false;
  if (tip->eventType == 3 && ++tip->noWayClicks < needed) return false;
  switch (tip->tipType) {
    case 0:
      cMiniBriefing::show(tip->text);
      break;
    case 1:
      CPlayState::instance().showTutorTip(*tip);
      break;
    case 2: {
      // A tip without its unit's view would gate the clicks invisibly.
      const UnitPtr unit = tip->getUnit();
      if (!unit || unit->getView() == nullptr) return false;
      cTutorTipView& view = getTipView();
      // From here on pointerTipUp() is true, which stops update() and makes showTip() refuse
      // further tips.
      tipUnit_ = unit;
      view.setTip(*tip);
      view.enable();
      break;
    }
    default:
      throw std::string("cTutorial::showTip(): unknown type of tip: ") + std::to_string(tip->tipType);
  }
  if (tip->eventType == 4) blocking_ = true;
  cGoalArrow::removeAll();
  return true;
}

void cTutorial::update(float dt) {
  if (pointerTipUp()) return;
  // A frame that shows a held tip ends here, without adding to the time or the check timer.
  if (showHeldTip()) return;
  time_ += dt;
  for (TutorialTip* tip : timed_) {
    // Shown timed tips stay in the list, so the flag is what keeps them from showing again.
    if (tip->shown || tip->start > time_ || tip->unit.expired()) continue;
    if (showTip(tip)) {
      tip->shown = true;
      return;
    }
  }
  checkTimer_ -= dt;
  if (!(checkTimer_ < 0.0f)) return;
  // Restarts at the full interval and drops the overshoot, so one long frame leads to one check,
  // not several. At 0.016 seconds a frame, a check comes on the 13th frame.
  checkTimer_ = CHECK_INTERVAL;
  for (auto it = unitEvents_.begin(); it != unitEvents_.end(); ++it) {
    TutorialTip* tip = *it;
    const UnitPtr unit = tip->getUnit();
    // canServe() must come before showTip(), which already puts the tip on the screen.
    if (!unit || !canServe(unit) || !showTip(tip)) continue;
    // Taken off the list before the unit deletes the tip, so no dangling pointer stays behind. The
    // iterator is invalid afterwards, hence the return.
    unitEvents_.erase(it);
    unit->removeTutorialTip(tip);
    return;
  }
}

bool cTutorial::showHeldTip() {
  while (!held_.empty()) {
    TutorialTip* tip = held_.front();
    // Removed before it is tried, so a tip that can't show is dropped, not retried. The loop ends
    // because update() calls this only with no pointer tip up, when showTip() puts nothing back on
    // the list.
    held_.pop_front();
    const UnitPtr unit = tip->getUnit();
    if (!unit || !showTip(tip)) continue;
    unit->removeTutorialTip(tip);
    return true;
  }
  return false;
}

void cTutorial::hideTip() {
  tipUnit_.reset();
  hideView();
  blocking_ = false;
}

void cTutorial::reset() {
  cMiniBriefing::releaseAll();
  time_ = 0.0f;
  // Clearing the lists deletes no tips, since the units own them.
  timed_.clear();
  unitEvents_.clear();
  held_.clear();
  // The view is only hidden, so the next level uses it again without loading.
  hideView();
  tipUnit_.reset();
  blocking_ = false;
  checkTimer_ = CHECK_INTERVAL;
}

void cTutorial::disableView(bool disable) {
  // Returns instead of calling getTipView(), which would load the layout just to switch it off.
  if (tipView_ == nullptr) return;
  if (disable) {
    tipView_->disable();
  } else {
    tipView_->enable();
  }
}

void cTutorial::showWhereTipPoints() {
  if (Game* game = getGame()) game->showObstacleArrow(getTipView().getPoint());
}

cTutorTipView& cTutorial::getTipView() {
  if (tipView_ == nullptr) {
    // Held by a unique_ptr while loading: if the layout throws, the half-made view is deleted,
    // tipView_ stays null and the next call tries again.
    auto view = std::make_unique<cTutorTipView>(nullptr);
    view->loadXML(Engine::requireDocument(VIEW_FILE, "cTutorial"));
    view->hide();
    tipView_ = view.release();
  }
  return *tipView_;
}

void cTutorial::releaseView() {
  // The view tree may have deleted the view already, so it is deleted only while still live.
  if (tipView_ != nullptr && Engine::cView::isLive(tipView_)) delete tipView_;
  tipView_ = nullptr;
}

void cTutorial::hideView() {
  if (tipView_ != nullptr) tipView_->hide();
}
