#pragma once
// cSelectProfileWrapper: the toolkit's profile panel as a dialog of the main
// menu. It closes by hiding itself, which its dialog state turns into a pop,
// instead of fading out into its own deletion; it asks before a deletion
// while staying shown but inert; and Exit and Cancel leave only while some
// player is listed, so an empty list can be left only by naming a player.

#include <string>

#include "engine/ui/SelectProfile.h"
#include "game/states/DialogState.h"

class cSelectProfileWrapper : public Engine::cSelectProfile {
public:
  // Both flags go to the panel: exitHidden and loadNow.
  cSelectProfileWrapper(bool exitHidden, bool loadNow);
  ~cSelectProfileWrapper() override;

  // Nothing while the name is empty; else the store is rebuilt for the name
  // (a new name makes a new player), then disable, the OK function, hide.
  void onOk(Engine::cView* sender) override;
  // Disables the panel (it stays shown) and asks "StringConfirm"; the answers
  // are the panel's own deletion handlers. A question still up when the panel
  // is deleted (the program ends) goes with it.
  void onDelete(Engine::cView* sender) override;
  // With a listed player and Exit visible and enabled: disable, the Cancel
  // function, hide.
  void onExit(Engine::cView* sender) override;
  // With a listed player: disable, the Cancel function, hide.
  void onCancel(Engine::cView* sender) override;

  // Raises every control of the panel by one amount, so the lowest lies at
  // depth; controls already at or above it stay.
  void liftTo(float depth);

  const std::wstring& getConfirmText() const { return confirm_; }

private:
  void leave(Callback callback);
  // The deletion question's answers: the panel forgets the question, then the
  // toolkit's own handlers run.
  static void answerYes(Engine::cYesNo* dialog);
  static void answerNo(Engine::cYesNo* dialog);
  static void forget(Engine::cYesNo* dialog);

  std::wstring confirm_;
  // The deletion question while it is up; nothing else owns it.
  Engine::cYesNo* question_ = nullptr;
};

// The dialog state builds the panel with Exit shown and its layout loaded. A
// panel has no depth of its own: its controls are lifted together so that the
// lowest lies at the state's depth, keeping their order.
template <>
struct cDialogTraits<cSelectProfileWrapper> {
  static cSelectProfileWrapper* make() {
    // A panel closed earlier in this frame still waits for its deletion.
    Engine::cSelectProfile::releaseQueuedInstance();
    return new cSelectProfileWrapper(false, true);
  }
  static Engine::cView& view(cSelectProfileWrapper& dialog) { return dialog; }
  static void setDepth(cSelectProfileWrapper& dialog, float depth) { dialog.liftTo(depth); }
};
