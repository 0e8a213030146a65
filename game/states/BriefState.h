#pragma once
// BriefState: the state pushed over the play state while a briefing plays, with
// its own music. Its briefing view is made once per run and reused; when the
// briefing ends (its end, the forward button, or Escape) the state pops itself,
// the status panel comes back and the level's controller starts.

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "game/states/GameState.h"

class cBriefing;

class BriefState : public CGameState {
public:
  static BriefState* instance();

  // Makes the briefing view (no parent), hidden; its release joins the
  // engine's shutdown hooks. A second call keeps the view it has.
  void Create();
  // Lets the view go; nothing in the game calls it.
  void Destroy();
  void Init() override;
  void Cleanup() override;
  void Pause() override;
  void Resume() override;
  void Update(CGameEngine&) override {}

  // Music off, the state popped and paused, the briefing finished, the level's
  // controller started.
  void onBriefingEnd();

  // The briefing view; null before Create.
  cBriefing* getView() const { return view_.get(); }

private:
  BriefState() = default;

  boost::signals2::scoped_connection escape_;
  boost::shared_ptr<cBriefing> view_;
};
