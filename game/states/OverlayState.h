#pragma once
// OverlayState: the shape shared by the states pushed over the play state with
// a view of their own (the briefing, the modal tutorial tip). The view is made
// once per run, hidden and without a parent, and reused; while the state is on
// top the view shows and takes input, and Escape's release calls onEscape.
// A kind says what Escape does and may add to Resume (before the view shows)
// and to Cleanup (before it hides).

#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "engine/platform/Input.h"
#include "engine/platform/InputCodes.h"
#include "engine/ui/View.h"
#include "game/scene/TooltipManager.h"
#include "game/states/GameEngine.h"
#include "game/states/GameState.h"
#include "host/Sys.h"

template <class View>
class OverlayState : public CGameState {
public:
  // Makes the view, hidden; its release joins the engine's shutdown hooks. A
  // second call keeps the view it has.
  void Create() {
    trace("Create");
    if (view_) return;
    view_.reset(new View(nullptr), &Engine::cView::deferredDeleter);
    view_->hide();
    // The state outlives every view: let the view go while the toolkit still stands.
    CGameEngine::instance().addReleaseHook([this] { view_.reset(); });
  }
  // Lets the view go; nothing in the game calls it.
  void Destroy() {
    trace("Destroy");
    view_.reset();
  }
  void Init() override {
    trace("Init");
    Resume();
  }
  void Cleanup() override {
    trace("Cleanup");
    beforeHide();
    if (view_) view_->hide();
  }
  void Pause() override {
    trace("Pause");
    if (view_) view_->disable();
    escape_.disconnect();
  }
  void Resume() override {
    trace("Resume");
    TooltipManager::instance()->reset();
    beforeShow();
    if (view_) {
      view_->show();
      view_->enable();
    }
    if (Engine::cInput* input = Engine::getInput()) {
      escape_ = input->connectKey(Engine::keyReleased(Engine::KEY_ESCAPE), [this] { onEscape(); });
    }
  }
  void Update(CGameEngine&) override {}

  // The view; null before Create.
  View* getView() const { return view_.get(); }

protected:
  // name: the kind's class name, for the debug trace.
  explicit OverlayState(const char* name) : name_(name) {}

  virtual void onEscape() = 0;
  virtual void beforeShow() {}
  virtual void beforeHide() {}

  boost::shared_ptr<View> view_;

private:
  void trace(const char* step) const { host::debugOut(std::string(name_) + "::" + step + "()\n"); }

  const char* name_;
  boost::signals2::scoped_connection escape_;
};
