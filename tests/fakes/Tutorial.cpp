// Stand-in tutorial: the lists, the click counts and the pointer tip, no views.
#include "game/scene/Tutorial.h"

#include <algorithm>
#include <string>

#include <boost/shared_ptr.hpp>

#include "fakes/FakeTutorial.h"
#include "game/model/GameConfig.h"
#include "game/model/TutorialTip.h"
#include "game/model/Unit.h"

namespace fake_tutorial {

// Holds the one record that the cTutorial methods below write and a test reads. It is made at the
// first call, and reset() assigns new contents to the same object, so a reference taken earlier
// stays valid.
State& state() {
  static State instance;
  return instance;
}

void reset() { state() = State(); }

// Only event types 0 and 5 enter these lists in addTip(), so a tip of another type is not queued
// even after it was added.
bool isQueued(const TutorialTip* tip) {
  const State& s = state();
  return std::count(s.timed.begin(), s.timed.end(), tip) + std::count(s.unitEvents.begin(), s.unitEvents.end(), tip) > 0;
}

} // namespace fake_tutorial

namespace {

void erase(std::vector<TutorialTip*>& list, const TutorialTip* tip) {
  list.erase(std::remove(list.begin(), list.end(), tip), list.end());
}

// The unit is held weakly: once it is destroyed the tip no longer counts as shown, although
// pointerShown stays true until hideTip().
bool pointerTipShown() {
  const fake_tutorial::State& s = fake_tutorial::state();
  return s.pointerShown && !s.pointerTipUnit.expired();
}

} // namespace

cTutorial& cTutorial::instance() {
  static cTutorial tutorial;
  return tutorial;
}

void cTutorial::addTip(TutorialTip* tip) {
  fake_tutorial::State& s = fake_tutorial::state();
  if (tip->eventType == 0) {
    // upper_bound puts the tip behind those with an equal start, so with starts 1, 3, 5 a second 3
    // lands between 3 and 5 and equal tips keep the order of adding.
    const auto at = std::upper_bound(s.timed.begin(), s.timed.end(), tip,
                                     [](const TutorialTip* a, const TutorialTip* b) { return a->start < b->start; });
    s.timed.insert(at, tip);
  } else if (tip->eventType == 5) {
    s.unitEvents.push_back(tip);
  }
}

void cTutorial::removeTip(TutorialTip* tip) {
  fake_tutorial::State& s = fake_tutorial::state();
  s.removed.push_back(tip);
  erase(s.timed, tip);
  erase(s.unitEvents, tip);
  // Two units that are gone both lock to null and compare equal, so hideTip() runs and is counted
  // then too.
  if (tip->tipType == 2 && tip->unit.lock() == s.pointerTipUnit.lock()) hideTip();
}

bool cTutorial::showTip(TutorialTip* tip) {
  fake_tutorial::State& s = fake_tutorial::state();
  if (pointerTipShown()) return false;
  const int needed = getGameConfig().TutorialClicksNumber;
  // The click is counted before the comparison: with needed at 3, two calls return false and the
  // third shows the tip. Calls turned away above by a standing pointer tip do not count.
  if (tip->eventType == 2 && ++tip->noMoneyClicks < needed) return false;
  if (tip->eventType == 3 && ++tip->noWayClicks < needed) return false;
  switch (tip->tipType) {
    case 0:
    case 1:
      break;
    case 2:
      s.pointerTipUnit = tip->unit;
      s.pointerShown = true;
      break;
    default:
      // Thrown before blocking and shown are touched, so a refused tip leaves no trace there.
      throw std::string("cTutorial::showTip(): unknown type of tip: ") + std::to_string(tip->tipType);
  }
  if (tip->eventType == 4) s.blocking = true;
  s.shown.push_back(tip);
  return true;
}

void cTutorial::hideTip() {
  fake_tutorial::State& s = fake_tutorial::state();
  s.pointerTipUnit.reset();
  s.pointerShown = false;
  s.blocking = false;
  ++s.hides;
}

boost::shared_ptr<cUnit> cTutorial::getPointerTipUnit() const {
  const fake_tutorial::State& s = fake_tutorial::state();
  return s.pointerShown ? s.pointerTipUnit.lock() : boost::shared_ptr<cUnit>();
}

bool cTutorial::isBlocking() const { return fake_tutorial::state().blocking; }

void cTutorial::update(float dt) { fake_tutorial::state().updated += dt; }
