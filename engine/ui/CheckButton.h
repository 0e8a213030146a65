#pragma once
// Engine::cCheckButton: an animated button with a checked flag and a tick picture
// shown while checked. Every click toggles the flag and fires checkedChanged,
// also a release outside the button after a press on it.

#include <boost/signals2/signal.hpp>

#include "engine/ui/AnimButton.h"

namespace Engine {

class cCheckButton : public cAnimButton {
public:
  using CheckedSignal = boost::signals2::signal<void(bool)>;

  // Fired by click with the new checked value.
  CheckedSignal checkedChanged;

  explicit cCheckButton(cView* parent = nullptr);
  cCheckButton(const cCheckButton&) = delete;
  cCheckButton& operator=(const cCheckButton&) = delete;

  // The animated button's loader, the child "Tick" into the tick (when present)
  // and "Checked"; the tick shows the flag.
  void loadXML(const XmlNodePtr& node) override;
  // The button's update, then the tick shows the flag.
  void update() override;
  // The button's click, then the flag is inverted and checkedChanged fires.
  void click() override;

  virtual bool isChecked() const { return checked_; }
  // Stores the flag only: no signal; the tick follows at the next update.
  virtual void setChecked(bool checked) { checked_ = checked; }

  // Owned through the view tree (a child of the button).
  const cPicture& getTick() const { return *tick_; }

private:
  void showTick();

  cPicture* tick_;
  bool checked_ = false;
};

} // namespace Engine
