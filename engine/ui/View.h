#pragma once
// Engine::cView: a view as the frame core drives it, and no more: its kind, the
// two per-frame updates, the visibility and enabling it tests, the fade step and
// the deferred deletion that ends every frame. The user-interface toolkit's
// view and control classes derive from this and build the rest of the view on it.

#include <set>

namespace Engine {

class cView {
public:
  // getKind() of a particle-effect control. The frame core draws it apart;
  // every other kind it draws as a picture control.
  static constexpr int KIND_PARTICLE_EFFECT = 5;

  // getFadeMode() values.
  enum eFadeMode {
    FADE_NONE = 0,
    FADE_IN = 1,
    FADE_OUT_HIDE = 2,        // fade out, then hide
    FADE_OUT_DELETE = 3,      // fade out, hide, then deleteLater
  };

  cView() = default;
  cView(const cView&) = delete;
  cView& operator=(const cView&) = delete;
  // Leaves the deferred-deletion queue.
  virtual ~cView();

  virtual int getKind() const = 0;
  // The frame's update of a member of the update set (views that are visible
  // and enabled); runs once in every frame that is not paused.
  virtual void update() = 0;
  // The frame's update of a member of the pre-update set (views with absolute
  // updates, visible or not); runs before the update pass.
  virtual void absoluteUpdate() = 0;

  // Effectively visible: the view's own flag and that of every ancestor.
  virtual bool isVisible() const = 0;
  // Effectively enabled, in the same way.
  virtual bool isEnabled() const = 0;

  // One step of the running fade, by the frame timer's scaled step; a fade that
  // ends sets the mode back to FADE_NONE.
  virtual void fadeStep() = 0;
  virtual int getFadeMode() const = 0;

  // The control's depth: the draw set's order key, lower drawn first. It must
  // not change while the view is in the draw set: take it out, change the
  // depth, put it back.
  virtual float getDeep() const = 0;
  // A particle-effect control: whether its effect is playing.
  virtual bool isPlaying() const { return false; }

  // Queues view for deletion at the next processDeferredDeletes(); queuing it
  // again changes nothing. Null is ignored.
  static void deleteLater(cView* view);
  // Detaches every view queued so far from its parent, then deletes each once,
  // so a view queued together with an ancestor is not deleted twice. Views
  // queued while this runs wait for the next call.
  static void processDeferredDeletes();
  // The views queued and not deleted yet, ordered by address.
  static const std::set<cView*>& getDeleteQueue();

protected:
  // Takes the view out of its parent before it is deleted; the parent then no
  // longer deletes it. A view without a parent does nothing.
  virtual void detachFromParent() {}
};

} // namespace Engine
