#pragma once
// cTutorial: shows the units' tutorial tips: timed tips (event type 0) and tips
// waiting for their unit to become serviceable (event type 5) are queued here;
// the others are offered by the units when their event happens. It refers to
// queued tips without owning them: a unit hands each tip to removeTip before it
// deletes it.

#include <boost/shared_ptr.hpp>

class TutorialTip;
class cUnit;

class cTutorial {
public:
  static cTutorial& instance();

  // Queues a tip of event type 0 (timed, by start) or 5; ignores the others.
  void addTip(TutorialTip* tip);
  // Forgets the tip on every list; hides the pointer tip when the tip is a
  // pointer tip (type 2) of the unit whose pointer tip is on the screen.
  void removeTip(TutorialTip* tip);
  // Shows the tip now if it may be shown; true when shown. Event types 2 and 3
  // count a click first and are shown at the configured click count.
  bool showTip(TutorialTip* tip);
  // Ends the pointer tip on the screen.
  void hideTip();
  // The unit the pointer tip on the screen points at; empty when none is shown
  // or its unit is gone.
  boost::shared_ptr<cUnit> getPointerTipUnit() const;
  // True while the shown tip points at its unit's upgrade button (event type
  // 4): clicks elsewhere wait for it.
  bool isBlocking() const;
  // Per frame: timed tips and tips waiting for their unit.
  void update(float dt);
};
