#pragma once
// Engine::cScrollBox: a slider control. The box is a button whose image is the
// track; its child slider marks Value between Min (the end with the smaller
// coordinate) and Max along x (Layout 0) or y (Layout 1). A press on the box or
// the slider starts a drag, the left button's release ends it wherever the
// pointer is; while dragging, Value follows the pointer and valueSignal fires.

#include <boost/signals2/signal.hpp>

#include "engine/ui/Button.h"

namespace Engine {

class cScrollSlider;

class cScrollBox : public cButton {
public:
  // Layout values; any other value gives the box no axis.
  static constexpr int LAYOUT_HORIZONTAL = 0;
  static constexpr int LAYOUT_VERTICAL = 1;

  // true when a drag starts, false when it ends.
  boost::signals2::signal<void(bool)> dragSignal;
  // The new Value, whenever a drag changes it.
  boost::signals2::signal<void(float)> valueSignal;

  // Creates the slider as a child.
  explicit cScrollBox(cView* parent = nullptr);
  cScrollBox(const cScrollBox&) = delete;
  cScrollBox& operator=(const cScrollBox&) = delete;
  // Deletes the slider first.
  ~cScrollBox() override;

  // Only the drag: the track's own per-frame steps (deferred hover and press,
  // picture clock, blend) do not run. While dragging, Value becomes the
  // pointer's place on the axis, clamped to the track. Without an axis Value
  // stays; with Max equal to Min it is Min.
  void update() override;
  // The button's keys, the child "Slider" into the slider, then "Max", "Min",
  // "Value" and "Layout" (missing keeps the current value); then updateSlider.
  void loadXML(const XmlNodePtr& node) override;
  // The button's press, then a drag starts.
  void press() override;
  // The button's click, then the drag ends.
  void click() override;

  // Puts the slider's centre at Value's place on the track (not clamped). With
  // no axis the slider sits on the box's position; with Max equal to Min, or a
  // track of no length, at the track's low end.
  void updateSlider();

  // Start and end of a drag; each fires dragSignal only on a change.
  void startDrag();
  void endDrag();

  cScrollSlider* getSlider() const { return slider_; }
  bool isDragging() const { return dragging_; }
  int getLayout() const { return layout_; }
  void setLayout(int layout) { layout_ = layout; }
  float getMax() const { return max_; }
  void setMax(float max) { max_ = max; }
  float getMin() const { return min_; }
  void setMin(float min) { min_ = min; }
  // Setting Value does not move the slider; call updateSlider.
  float getValue() const { return value_; }
  void setValue(float value) { value_ = value; }

private:
  // The axis's ends (and which coordinate); false without an axis.
  bool getTrack(float& lo, float& hi) const;

  cScrollSlider* slider_ = nullptr;  // a child, deleted by the box's destructor
  int layout_ = LAYOUT_HORIZONTAL;
  bool dragging_ = false;
  float max_ = 0.0f;
  float min_ = 0.0f;
  float value_ = 0.0f;
};

} // namespace Engine
