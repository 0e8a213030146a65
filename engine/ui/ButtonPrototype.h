#pragma once
// Engine::cButtonPrototype: the base of every clickable control. A picture with a
// four-state machine driven by the pointer (disabled, normal, hover, pressed),
// five signals that pass the button, click and hover sounds, an optional pixel
// mask for the hit test, and deep processing: among overlapping buttons only the
// one with the greatest depth takes the pointer. It listens to the input service
// only while it is active (effectively visible and enabled). It draws nothing of
// its own: subclasses show the state through applyState.

#include <functional>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "engine/core/Vector2.h"
#include "engine/platform/AlphaMask.h"
#include "engine/ui/Picture.h"

namespace Engine {

class cSoundResource;

class cButtonPrototype : public cPicture {
public:
  // State values.
  static constexpr int STATE_NONE = -1;  // constructed, no state applied yet
  static constexpr int STATE_DISABLED = 0;
  static constexpr int STATE_NORMAL = 1;
  static constexpr int STATE_HOVER = 2;
  static constexpr int STATE_PRESSED = 3;

  // The action the captured deep-processing button carries out in its next update.
  enum ePendingAction { PENDING_NONE = 0, PENDING_HOVER = 1, PENDING_PRESS = 2 };

  using Connection = boost::signals2::connection;
  using SoundPtr = boost::shared_ptr<cSoundResource>;

  // Each passes the button itself; made when a slot first connects.
  cLazySignal<void(cView*)> clickSignal;
  cLazySignal<void(cView*)> pressSignal;
  cLazySignal<void(cView*)> releaseSignal;
  cLazySignal<void(cView*)> hoverSignal;
  cLazySignal<void(cView*)> unhoverSignal;

  explicit cButtonPrototype(cView* parent = nullptr);
  // A clone of a prototype: state, sounds, the mask (when the source uses one)
  // and the flags, with sounds enabled; fresh signals and no input connections.
  cButtonPrototype(const cButtonPrototype& other);
  // Takes over a prototype's look: the picture assignment (cControl's), then the
  // state, both sounds, the mask and the five flags. The button keeps its own
  // parent, children, signals and input connections.
  cButtonPrototype& operator=(const cButtonPrototype& other);
  // Drops the input connections and the capture without running any hook.
  ~cButtonPrototype() override;

  // The picture's attributes, then "IsDeepProcessing", "SoundOnUnclick",
  // "texture_mask" and the child "Sounds" ("Click", "Hover"). A sound or mask
  // that cannot be loaded passes the loader's exception on.
  void loadXML(const XmlNodePtr& node) override;
  // The picture's update, then the captured button's pending hover or press.
  void update() override;
  // Connects the left button and the pointer movement, then tests the pointer.
  void onEnable() override;
  // Drops the input connections and the capture and shows the disabled state.
  void onDisable() override;

  // Applies and stores a state that differs from the current one (an inactive
  // button then shows the disabled look on top).
  virtual void setState(int state);
  int getState() const { return state_; }
  // Visual hook, called before the new state is stored. Empty here.
  virtual void applyState(int state) {}

  // Play the click sound on click instead of on press ("SoundOnUnclick").
  virtual bool soundOnUnclick() const { return soundOnUnclick_; }
  virtual void setSoundOnUnclick(bool on) { soundOnUnclick_ = on; }
  virtual bool soundsEnabled() const { return soundsEnabled_; }
  virtual void setSoundsEnabled(bool on) { soundsEnabled_ = on; }
  // Take part in deep processing ("IsDeepProcessing", default on).
  virtual bool deepProcessing() const { return deepProcessing_; }
  virtual void setDeepProcessing(bool on) { deepProcessing_ = on; }
  // An inactive button keeps hovering (its signals fire) but always shows the
  // disabled look, and pressing and clicking change nothing.
  virtual bool isInactive() const { return inactive_; }
  virtual void setInactive(bool inactive);
  // Look only: true shows the disabled look whatever the state (the state still
  // follows the pointer underneath), false the current state's look. Pressing
  // and clicking work as ever.
  bool hasInactiveLook() const { return inactiveLook_; }
  void setInactiveLook(bool inactiveLook);

  // Hit test in virtual-screen points: the turned rectangle, refined by the
  // mask when one is loaded.
  virtual bool isPointInside(const cVector2& point) const;

  // The transitions; each does nothing while the view is locked.
  virtual void press();
  virtual void click();
  virtual void hover();
  virtual void unhover();

  // Connects function (no arguments) at the back of clickSignal.
  Connection connectClick(const std::function<void()>& function);
  Connection connectClicked(const Signal::slot_type& slot) { return clickSignal.connect(slot); }
  Connection connectHover(const Signal::slot_type& slot) { return hoverSignal.connect(slot); }
  Connection connectUnhover(const Signal::slot_type& slot) { return unhoverSignal.connect(slot); }

  const cAlphaMask& getMask() const { return mask_; }
  bool usesMask() const { return useMask_; }
  const SoundPtr& getClickSound() const { return clickSound_; }
  const SoundPtr& getHoverSound() const { return hoverSound_; }

  // The deep-processing button that holds the pointer, or null.
  static cButtonPrototype* getCapturedButton();
  static int getPendingAction();

protected:
  // Input handlers; the pointer is the frame core's, read at each test.
  void onPointerEvent();
  void onLeftButtonDown();
  void onLeftButtonUp();
  // Whether the frame core's pointer lies inside; false without a frame core.
  bool pointerInside() const;

private:
  void dropInput();
  // The pointer is outside: a hovered button unhovers, and the capture goes.
  void pointerLeft();
  void playOnce(const SoundPtr& sound) const;

  boost::signals2::scoped_connection buttonDown_;
  boost::signals2::scoped_connection buttonUp_;
  boost::signals2::scoped_connection pointerMoved_;
  int state_ = STATE_NONE;
  SoundPtr clickSound_;
  SoundPtr hoverSound_;
  cAlphaMask mask_;
  bool useMask_ = false;
  bool soundsEnabled_ = true;
  bool soundOnUnclick_ = false;
  bool deepProcessing_ = true;
  bool inactive_ = false;
  bool inactiveLook_ = false;
};

} // namespace Engine
