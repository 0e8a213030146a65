#pragma once
// ModalTutorState: the state pushed over the play state while a modal tutorial
// tip is up; the level stands until the tip's OK button or Escape closes it.
// Its view is made once per run and reused for every tip.

#include <deque>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "game/model/TutorialTip.h"
#include "game/states/GameState.h"

class cModalTutorStateView;

class ModalTutorState : public CGameState {
public:
  static ModalTutorState* instance();

  // Makes the view (no parent), hidden; its release joins the engine's shutdown
  // hooks. A second call keeps the view it has.
  void Create();
  // Lets the view go; nothing in the game calls it.
  void Destroy();
  void Init() override;
  void Cleanup() override;
  void Pause() override;
  void Resume() override;
  void Update(CGameEngine&) override {}

  // Pushes the state showing the tip; while a tip is up, the new one waits
  // for it to close (one level step may raise several).
  void showTip(const TutorialTip& tip);
  // Shows the next waiting tip; with none, pops the state, stops listening and
  // hides the tip.
  void close();

  // The tip view; null before Create.
  cModalTutorStateView* getView() const { return view_.get(); }

private:
  ModalTutorState() = default;

  boost::signals2::scoped_connection escape_;
  boost::shared_ptr<cModalTutorStateView> view_;
  std::deque<TutorialTip> waiting_;
};
