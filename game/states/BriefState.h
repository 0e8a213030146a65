#pragma once
// BriefState: the state pushed over the play state while a briefing plays, with
// its own music. Its briefing view is made once per run and reused; when the
// briefing ends (its end, the forward button, or Escape) the state pops itself,
// the status panel comes back and the level's controller starts.

#include "game/scene/Briefing.h"
#include "game/states/OverlayState.h"

class BriefState : public OverlayState<cBriefing> {
public:
  static BriefState* instance();

  // Music off, the state popped and paused, the briefing finished, the level's
  // controller started.
  void onBriefingEnd();

private:
  BriefState() : OverlayState("BriefState") {}

  void onEscape() override { onBriefingEnd(); }
  void beforeShow() override;
};
