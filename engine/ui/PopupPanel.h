#pragma once
// Engine::cPopupPanel: a panel with a timed appearance. It fades the controls
// below it in over ShowTime seconds and out over HideTime seconds (the level it
// hands down through their alpha), and ends a fade-out hidden or queued for
// deletion. Reversing a running fade continues from the same level.

#include "engine/ui/Panel.h"

namespace Engine {

class cPopupPanel : public cPanel {
public:
  enum eState {
    STATE_SHOWING = 0,  // fading in: the level rises from 0 to 1
    STATE_HIDING = 1,   // fading out, then the panel hides itself
    STATE_CLOSING = 2,  // fading out, then the panel is disabled and queued for deletion
    STATE_IDLE = 3,     // no fade running
  };

  // Idle, level 0; the controls below are left as they are.
  explicit cPopupPanel(cView* parent = nullptr);
  ~cPopupPanel() override;

  // One step of the running fade by the timer's scaled frame time.
  void update() override;
  // The panel's loader, then "ShowTime" and "HideTime" (seconds; a missing or
  // empty attribute keeps the current value).
  void loadXML(const XmlNodePtr& node) override;
  // A hidden panel keeps no running fade: the state becomes idle.
  void onHidden() override;

  // Shows the panel and starts (from level 0 when idle) or reverses the fade-in.
  virtual void showPopup();
  // Starts a fade-out that ends hidden; during a closing fade it cancels the deletion.
  virtual void hidePopup();
  // Starts a fade-out that ends with the panel disabled and queued for deletion.
  virtual void closePopup();
  // Runs when a fade-in completes (the state is idle by then). Does nothing here.
  virtual void onPopupShown() {}
  // Runs when a hiding fade-out completes (the state is idle by then). Hides the panel.
  virtual void onPopupHidden();

  eState getState() const { return state_; }
  // Fade durations, seconds. A duration of 0 (or less) makes a fade that ends
  // on its first frame.
  float getShowTime() const { return showTime_; }
  void setShowTime(float seconds) { showTime_ = seconds; }
  float getHideTime() const { return hideTime_; }
  void setHideTime(float seconds) { hideTime_ = seconds; }
  // Seconds left in the running fade.
  float getRemaining() const { return remaining_; }
  // The alpha last handed to the controls below, 0 to 1.
  float getLevel() const { return level_; }

protected:
  // Stores level (clamped into 0..1) and gives it to every descendant's setAlpha.
  void setLevel(float level);

private:
  // Turns the running fade into a fade-out ending as target (hiding or
  // closing); from idle it runs fromIdle seconds.
  void startFadeOut(eState target, float fromIdle);

  eState state_ = STATE_IDLE;
  float showTime_ = 1.0f;
  float hideTime_ = 1.0f;
  float remaining_ = 0.0f;
  float level_ = 0.0f;
};

} // namespace Engine
