#pragma once
// CDialogState<T>: turns a dialog view T into a game state pushed over another.
// Init builds the dialog when there is none, lays it over every state below
// (depth 10000 + 1000 x the number of states), and, as the flags say, pops the
// state when the dialog hides and closes it on Escape. Cleanup lets the view go
// (deferred deletion), so the next push builds a fresh one: pushers wire the
// dialog's results after every push. One function-static object per T.

#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "engine/platform/Input.h"
#include "engine/platform/InputCodes.h"
#include "engine/ui/View.h"
#include "game/states/GameEngine.h"
#include "game/states/GameState.h"
#include "host/Sys.h"

// How a dialog state builds and handles its T. The default suits a control
// built with no parent; dialogs made another way specialise it.
template <class T>
struct cDialogTraits {
  static T* make() { return new T(nullptr); }
  // The view that is shown, hidden, enabled and disabled, whose hide closes.
  static Engine::cView& view(T& dialog) { return dialog; }
  static void setDepth(T& dialog, float depth) { dialog.setDeep(depth); }
};

template <class T>
class CDialogState : public CGameState {
public:
  using DialogPtr = boost::shared_ptr<T>;
  using Traits = cDialogTraits<T>;

  static constexpr double BASE_DEPTH = 10000.0;
  static constexpr double DEPTH_PER_STATE = 1000.0;

  static CDialogState* instance() {
    static CDialogState state;
    return &state;
  }

  // Set by the pusher before pushState.
  void setHideOnPause(bool hide) { hideOnPause_ = hide; }
  void setPopOnClose(bool pop) { popOnClose_ = pop; }
  void setEscapeCloses(bool closes) { escapeCloses_ = closes; }
  bool getHideOnPause() const { return hideOnPause_; }
  bool getPopOnClose() const { return popOnClose_; }
  bool getEscapeCloses() const { return escapeCloses_; }

  // The dialog of the current push; empty before the first Init and after Cleanup.
  DialogPtr getDialog() const { return dialog_; }

  // Builds a dialog ahead of Init, hidden and disabled.
  virtual void Create() {
    host::debugOut("CDialogState Create\n");
    dialog_ = makeDialog();
    Engine::cView& view = Traits::view(*dialog_);
    view.disable();
    view.hide();
  }

  void Init() override {
    host::debugOut("CDialogState Init\n");
    // A pause would hide the dialog and so pop the state just pushed over it.
    if (hideOnPause_ && popOnClose_) {
      throw std::string("CDialogState::Init(): hide on pause together with pop on close");
    }
    if (!dialog_) dialog_ = makeDialog();
    const double depth = BASE_DEPTH + DEPTH_PER_STATE * CGameEngine::instance().getStateCount();
    Traits::setDepth(*dialog_, static_cast<float>(depth));
    Engine::cView& view = Traits::view(*dialog_);
    view.show();
    view.enable();
    // Lives as long as the view; the state keeps no handle to it.
    // The hide takes this state off, not whatever state lies on top of it.
    if (popOnClose_) view.hideSignal.connect([this](Engine::cView*) { CGameEngine::instance().removeState(this); });
    if (escapeCloses_) connectEscape();
  }

  void Cleanup() override {
    host::debugOut("CDialogState Cleanup\n");
    dialog_.reset();
    escape_.disconnect();
  }

  void Pause() override {
    host::debugOut("CDialogState Pause\n");
    Engine::cView& view = Traits::view(*dialog_);
    view.disable();
    escape_.disconnect();
    if (hideOnPause_) view.hide();
  }

  void Resume() override {
    host::debugOut("CDialogState Resume\n");
    Engine::cView& view = Traits::view(*dialog_);
    view.enable();
    if (hideOnPause_) view.show();
    if (escapeCloses_) connectEscape();
  }

  void Update(CGameEngine&) override {}

  void onEscape() {
    if (!escapeCloses_) return;
    if (popOnClose_ && dialog_) {
      Traits::view(*dialog_).hide();  // its hide signal pops the state
    } else {
      CGameEngine::instance().popState();
    }
  }

private:
  CDialogState() = default;

  static DialogPtr makeDialog() { return DialogPtr(Traits::make(), &Engine::cView::deferredDeleter); }

  void connectEscape() {
    if (Engine::cInput* input = Engine::getInput()) {
      escape_ = input->connectKey(Engine::keyReleased(Engine::KEY_ESCAPE), [this] { onEscape(); });
    }
  }

  boost::signals2::scoped_connection escape_;
  bool hideOnPause_ = false;
  bool popOnClose_ = true;
  bool escapeCloses_ = false;
  DialogPtr dialog_;
};
