#pragma once
// ModalTutorState: the state pushed over the play state while a modal tutorial
// tip is up; the level stands until the tip's OK button or Escape closes it.
// Its view is made once per run and reused for every tip.

#include <deque>

#include "game/model/TutorialTip.h"
#include "game/states/ModalTutorStateView.h"
#include "game/states/OverlayState.h"

class ModalTutorState : public OverlayState<cModalTutorStateView> {
public:
  static ModalTutorState* instance();

  // Pushes the state showing the tip; while a tip is up, the new one waits
  // for it to close (one level step may raise several).
  void showTip(const TutorialTip& tip);
  // Shows the next waiting tip; with none, pops the state, stops listening and
  // hides the tip.
  void close();

private:
  ModalTutorState() : OverlayState("ModalTutorState") {}

  void onEscape() override { close(); }
  // Tips of a level being left are not shown over whatever comes next.
  void beforeHide() override { waiting_.clear(); }

  std::deque<TutorialTip> waiting_;
};
