#pragma once
// cTutorial: shows the units' tutorial tips. Timed tips (event type 0) and tips
// waiting for their unit to become serviceable (event type 5) are queued here;
// the others are offered by their units when their event happens. A tip is
// shown as a timed text, a modal screen (through the play state) or a pointer
// tip over the level, which stops the tutorial's time and gates the player's
// clicks until it is hidden. The lists refer to tips without owning them: a unit
// hands each tip to removeTip before it deletes it. One object for the program.

#include <list>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

class TutorialTip;
class cTutorTipView;
class cUnit;

class cTutorial {
public:
  // The layout of the pointer tip's view.
  static constexpr const char* VIEW_FILE = "UI/ModalTutorView.xml";
  // Seconds between two looks at the tips waiting for their unit.
  static constexpr float CHECK_INTERVAL = 0.2f;

  static cTutorial& instance();
  // The tutorial while it exists; null once it has gone at the program's
  // exit, where a level still in play may outlive it (its units then have no
  // tips to hand back).
  static cTutorial* existing();

  // Queues a tip of event type 0 (before the first queued one starting at the
  // same time or later) or 5 (at the end); ignores the others.
  void addTip(TutorialTip* tip);
  // Forgets the tip on both lists; hides the pointer tip when the tip is a
  // pointer tip (type 2) of the unit whose pointer tip is up (two units that
  // are both gone count as the same).
  void removeTip(TutorialTip* tip);
  // Forgets the tip on every list (held ones too) and nothing more: its unit
  // deletes it now, whether or not it was just shown as the pointer tip.
  void forgetTip(TutorialTip* tip);
  // Shows the tip now if it may be shown; true when shown. Nothing shows while
  // a pointer tip is up: a tip of event type 1, whose event comes once (the
  // base has landed, an animal is saved), is then held for the end of the
  // pointer tip instead of being lost. Event types 2 and 3 count a click first
  // and show at the configured click count. A tip type other than 0 to 2
  // throws a std::string naming it. Every goal arrow goes.
  bool showTip(TutorialTip* tip);
  // Per frame: while no pointer tip is up, a held tip shows first (and is
  // deleted by its unit), else the time runs and at most one due timed tip
  // shows; every CHECK_INTERVAL at most one waiting tip whose unit is neither
  // burning nor damaged and can be served (unit problem 0 or 2) shows and is
  // deleted by its unit.
  void update(float dt);
  // Ends the pointer tip on the screen and the blocking.
  void hideTip();
  // Everything of the last level goes, its text popups still up too; the time
  // restarts.
  void reset();
  // A disabled tip view stands still.
  void disableView(bool disable);
  // The level's obstacle arrow where the pointer tip points: how every click the
  // tip holds back is answered, so the player sees what to click instead.
  void showWhereTipPoints();

  // The unit whose pointer tip is up; empty when none (or the unit is gone).
  boost::shared_ptr<cUnit> getTipUnit() const { return tipUnit_.lock(); }
  // Set by an event-4 tip; counts only while a pointer tip is up.
  bool isBlocking() const { return blocking_; }

  const std::list<TutorialTip*>& getTimedTips() const { return timed_; }
  const std::list<TutorialTip*>& getUnitEventTips() const { return unitEvents_; }
  const std::list<TutorialTip*>& getHeldTips() const { return held_; }
  float getTime() const { return time_; }
  float getCheckTimer() const { return checkTimer_; }
  // The pointer tip's view, loaded from VIEW_FILE on first use (its errors
  // pass out) and hidden.
  cTutorTipView& getTipView();
  // Deletes the tip view (the program's shutdown; the next use loads it again).
  void releaseView();

private:
  cTutorial() = default;
  ~cTutorial();
  cTutorial(const cTutorial&) = delete;
  cTutorial& operator=(const cTutorial&) = delete;

  bool pointerTipUp() const { return !tipUnit_.expired(); }
  void hideView();
  // Shows the first held tip whose unit is alive; true when one showed.
  bool showHeldTip();

  boost::weak_ptr<cUnit> tipUnit_;
  bool blocking_ = false;
  std::list<TutorialTip*> timed_;
  float time_ = 0.0f;
  cTutorTipView* tipView_ = nullptr;
  std::list<TutorialTip*> unitEvents_;
  float checkTimer_ = CHECK_INTERVAL;
  std::list<TutorialTip*> held_;  // one-time event tips that came under a pointer tip
};
