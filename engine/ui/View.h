#pragma once
// Engine::cView: the root of everything on screen. A view sits in a tree (one
// parent, children ordered by address, owned), carries own and inherited
// visibility, enabling and absolute-update flags, four signals, a fade alpha and
// a lock flag. It joins the frame core's update set while visible and enabled
// and its pre-update set while it has absolute updates, fades top-level trees in
// and out, and is deleted late, at the frame's safe point. It draws nothing.
//
// Ownership, the one way for every screen and control: a view made with a
// parent (or given one by setParent) belongs to that parent, which deletes it
// with itself. A screen makes its children with `new X(this)` and keeps plain
// pointers to them, never a child as a member or in a smart pointer. To take a
// child out early it calls deleteLater (or delete, where the child must go
// within the frame); the child leaves its parent as it goes. Only a root view,
// one with no parent, has an owner outside the tree: the state or screen that
// made it, through a handle whose deleter is deferredDeleter or a unique_ptr,
// and never also as a child of another view.

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include "engine/core/LazySignal.h"
#include "engine/core/XmlNode.h"

namespace Engine {

struct cParticleRecord;

class cView {
public:
  // getKind() values; the renderer draws kind 5 apart and every other kind of
  // the draw set as a control.
  static constexpr int KIND_VIEW = 0;
  static constexpr int KIND_CONTROL = 1;
  static constexpr int KIND_PICTURE = 2;
  static constexpr int KIND_PARTICLE_EFFECT = 5;

  // getFadeMode() values.
  enum eFadeMode {
    FADE_NONE = 0,
    FADE_IN = 1,
    FADE_OUT_HIDE = 2,    // fade out, then hide
    FADE_OUT_DELETE = 3,  // fade out, hide, then deleteLater
  };

  using Signal = boost::signals2::signal<void(cView*)>;
  using Children = std::set<cView*>;

  // Each made when a slot first connects (see cLazySignal).
  cLazySignal<void(cView*)> enableSignal;   // fired by onEnable
  cLazySignal<void(cView*)> disableSignal;  // fired by onDisable
  cLazySignal<void(cView*)> showSignal;     // show/fadeIn made the view effectively visible
  cLazySignal<void(cView*)> hideSignal;     // hide made it stop being effectively visible

  // Hidden, disabled, alpha 0. With a parent, the view becomes its child and
  // takes over its effective visible, enabled and absolute states; no hook runs.
  explicit cView(cView* parent = nullptr);
  // A parentless clone: own flags, lock and fade speed copied, no children, no
  // slots, alpha 0. An enabled copy joins the update set at once; an absolute
  // one the pre-update set. It is not shown (no onShown runs).
  cView(const cView& other);
  cView& operator=(const cView&) = delete;
  // Leaves the fading set, deletes the children, leaves the parent, the update
  // sets, the live set and the deletion queue.
  virtual ~cView();

  virtual int getKind() const { return KIND_VIEW; }
  // Every frame while active (effectively visible and enabled).
  virtual void update() {}
  // Every frame while absolute (own and inherited absolute flags), visible or not.
  virtual void absoluteUpdate() {}

  // Locked views ignore pointer input. Children first, then the view.
  virtual void lock();
  virtual void unlock();
  virtual bool isLocked() const { return locked_; }

  virtual void addChild(cView* child);
  virtual void removeChild(cView* child);

  // "Visible", "Enable", "AbsoluteEnable" (booleans, default false) and
  // "TranparencySpeed" (missing keeps the current speed). A layout without
  // "Visible" leaves the view hidden; "AbsoluteEnable" 0 never turns updates off.
  virtual void loadXML(const XmlNodePtr& node);

  // Hooks of the propagation. Subclasses call the base version.
  virtual void onShown();
  virtual void onHidden();
  virtual void onAlphaChanged();
  // Joins the update set, then fires enableSignal.
  virtual void onEnable();
  // Leaves the update set, then fires disableSignal.
  virtual void onDisable();
  virtual void joinAbsoluteUpdate();
  virtual void leaveAbsoluteUpdate();

  // State operations. A view that is no longer live is left alone.
  void show();
  void hide();
  void setVisible(bool visible) { visible ? show() : hide(); }
  // Effectively visible: own flag and every ancestor's. Virtual only so the
  // frame core's tests can stand in for views.
  virtual bool isVisible() const { return visible_ && parentVisible_; }
  bool getVisibleFlag() const { return visible_; }
  bool getParentVisibleFlag() const { return parentVisible_; }
  void enable();
  void disable();
  virtual bool isEnabled() const { return enabled_ && parentEnabled_; }
  bool getEnabledFlag() const { return enabled_; }
  bool getParentEnabledFlag() const { return parentEnabled_; }
  void absoluteEnable();
  void absoluteDisable();
  bool isAbsolute() const { return absoluteEnabled_ && parentAbsoluteEnabled_; }
  bool getAbsoluteFlag() const { return absoluteEnabled_; }
  // Takes the player's input now: visible, enabled and not fading.
  bool isInteractive() const { return isVisible() && isEnabled() && getFadeMode() == FADE_NONE; }

  // Moves the view under parent (null: makes it a root) and brings its
  // inherited visible and enabled states up to date; absolute flags stay.
  void setParent(cView* parent);
  cView* getParent() const { return parent_; }
  // A number given at construction, rising with every view made (copies get
  // their own): the draw order's tie-break between equal depths, so that two
  // controls at one depth are drawn in the same order on every run, whatever
  // addresses the heap hands out.
  std::uint64_t getIdentity() const { return identity_; }
  const Children& getChildren() const { return children_; }
  // The same children in the same order, in one array: each move of a control
  // walks its children, and a set's nodes lie all over the heap. The first few
  // lie inside the view itself, so a move of a unit's view with its handful of
  // children touches no block of its own for the walk (the cost of a big
  // level's update grows with such first touches).
  using ChildList = boost::container::small_vector<cView*, 4>;
  const ChildList& getChildList() const { return childList_; }
  // Whether the view is a cControl at present: true from the start of a
  // control's constructor to the end of its destructor, as a dynamic_cast
  // would answer (walks over children ask for every child on every move).
  bool isControl() const { return control_; }
  // Calls op with args on every direct child that is a T, in child order. The
  // walk runs over a copy of the child set, so op may re-parent or create views.
  template <class T, class... Params, class... Args>
  void forEachChild(void (T::*op)(Params...), Args&&... args) {
    const std::vector<cView*> copy(children_.begin(), children_.end());
    for (cView* child : copy) {
      if (T* target = dynamic_cast<T*>(child)) (target->*op)(args...);
    }
  }

  // Fades. Only a root fades; its alpha scales the whole tree when drawn.
  void fadeIn();
  // Stops input at once (the tree is disabled without clearing the own flag)
  // and fades out, then hides.
  void fadeOut();
  void fadeOutAndDelete();
  // One step of the running fade by the timer's scaled frame time, then
  // onAlphaChanged; a fade that ends sets the mode to FADE_NONE. Views with a
  // parent, and views being torn down, are left untouched.
  virtual void fadeStep();
  virtual int getFadeMode() const { return fadeMode_; }
  // The view's own fade alpha; not clamped (a fade in may end slightly above 1).
  float getViewAlpha() const { return alpha_; }
  float getTranparencySpeed() const { return tranparencySpeed_; }
  void setTranparencySpeed(float speed) { tranparencySpeed_ = speed; }

  // The draw set's order key; 0 for a plain view. Must not change while the
  // view is in the draw set (controls re-insert themselves).
  virtual float getDeep() const { return 0.0f; }
  // A particle-effect control: whether its effect is playing.
  virtual bool isPlaying() const { return false; }
  // A particle-effect control: the record the graphics object draws its
  // effect from (owned by the control); null for every other view.
  virtual cParticleRecord* getParticleRecord() { return nullptr; }

  // Clears the own visible and enabled flags without any hook and queues the
  // view for the next processDeferredDeletes(). Queuing twice changes nothing;
  // null is ignored.
  static void deleteLater(cView* view);
  // Detaches every view queued so far from its parent, then deletes each once,
  // so a view queued together with an ancestor is deleted once. Views queued
  // while this runs wait for the next call. The tear-down flag is raised while
  // the views go and set back to its earlier value afterwards.
  static void processDeferredDeletes();
  // The process-wide tear-down flag: raised while views are being deleted in
  // bulk (each deferred-deletion pass, and the game's shutdown for good), so
  // code that destructors reach can tell. Nothing in the toolkit decides by it.
  static bool isTearingDown();
  static void setTearingDown(bool tearingDown);
  // The views queued and not deleted yet, ordered by address.
  static const std::set<cView*>& getDeleteQueue();
  // The deleter of every shared handle of a view: deleteLater.
  static void deferredDeleter(cView* view) { deleteLater(view); }
  // Calls function; bound with a function it makes a no-argument callback a
  // slot of a view signal.
  static void callIgnoringView(cView* view, const std::function<void()>& function);
  // Fires signal with view; bound, it forwards one view signal into another.
  static void fireViewSignal(Signal* signal, cView* view);
  // Whether view is constructed and not yet destroyed (compares addresses only).
  static bool isLive(const cView* view);

protected:
  // The fade alpha of the root of this view's tree.
  float getRootAlpha() const;

private:
  // Propagation of a parent's change down the tree.
  void parentShown();
  void parentHidden();
  void parentEnabled();
  void parentDisabled();
  void parentAbsoluteEnabled();
  void parentAbsoluteDisabled();
  void startFade(int mode);

  const std::uint64_t identity_;
  float alpha_ = 0.0f;
  float tranparencySpeed_ = 3.3f;  // alpha per second
  int fadeMode_ = FADE_NONE;
  Children children_;
  ChildList childList_;  // children_ as a sorted array
  cView* parent_ = nullptr;
  bool visible_ = false;
  bool parentVisible_ = true;
  bool enabled_ = false;
  bool parentEnabled_ = true;
  bool absoluteEnabled_ = false;
  bool parentAbsoluteEnabled_ = true;
  bool locked_ = false;
  bool dying_ = false;  // set while the destructor runs
  bool control_ = false;

  friend class cControl;  // sets the fade alpha of a new control to 1, and control_
};

// A view held by a shared handle whose deleter queues it for deferred deletion.
using cViewPtr = boost::shared_ptr<cView>;

} // namespace Engine
