#pragma once
// cMapPageButton: the level map's button of one page. It grows to its select
// scale while its page is the current one and shrinks back otherwise, shows the
// disabled frame while its page is locked, and switches the map to its page on
// release, silently and without effect while the map's pages slide.

#include "engine/core/Vector2.h"
#include "engine/ui/AnimButton.h"

class cMapPageButton : public Engine::cAnimButton {
public:
  enum eScaleState { GROWING = 0, SHRINKING = 1, AT_REST = 2 };

  cMapPageButton(unsigned pageIndex, Engine::cView* parent);
  ~cMapPageButton() override;

  // The button's update, then a step of a running scale change.
  void update() override;
  // "SelectScale", "UnselectScale", "ScaleTime", then the animated button's
  // keys; the layout's size becomes the base size, shown at the unselect scale.
  void loadXML(const Engine::XmlNodePtr& node) override;
  // The frame of chooseFrame, when there is one.
  void applyState(int state) override;
  // The button's release; outside a page slide it selects itself and switches
  // the map to its page.
  void click() override;

  // The page's lock (its page is not available). Named apart from the view's
  // own lock, which stops every transition of a button.
  virtual const bool& isPageLocked() const { return locked_; }
  virtual void setPageLocked(const bool& locked) { locked_ = locked; }

  // Grow or shrink from the current scale. With equal scales there is nothing
  // to scale over: the target is taken at once.
  void select();
  void unselect();

  // The frame the button state shows: a selected page's button keeps its normal
  // frame (disabled only when locked), a locked one the disabled frame; -1 for
  // a state above 3.
  int chooseFrame(int state) const;

  unsigned getPageIndex() const { return pageIndex_; }
  float getScale() const { return scale_; }
  float getTimeLeft() const { return timeLeft_; }
  int getScaleState() const { return scaleState_; }
  float getSelectScale() const { return selectScale_; }
  float getUnselectScale() const { return unselectScale_; }

private:
  void startScaling(int state, float target);
  void applyScale();

  float selectScale_ = 0.0f;
  float unselectScale_ = 0.0f;
  float scale_ = 0.0f;
  float timeLeft_ = 0.0f;
  float scaleTime_ = 0.5f;
  unsigned pageIndex_;
  int scaleState_ = AT_REST;
  Engine::cVector2 baseSize_;
  bool locked_ = false;
};
