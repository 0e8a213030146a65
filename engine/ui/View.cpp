// The view tree: state propagation, fades and deferred deletion; see View.h.
#include "engine/ui/View.h"

#include <algorithm>

#include <vector>

#include "engine/core/FromString.h"
#include "engine/platform/Logic.h"
#include "engine/platform/Timer.h"

namespace Engine {
namespace {

// Built on first use, so no other static depends on their construction order.
std::set<cView*>& deleteQueue() {
  static std::set<cView*> queue;
  return queue;
}

std::set<const cView*>& liveViews() {
  static std::set<const cView*> views;
  return views;
}

bool& tearingDownFlag() {
  static bool flag = false;
  return flag;
}

// A copy of the children, so hooks that re-parent or create views cannot
// invalidate the walk.
std::vector<cView*> snapshot(const cView::Children& children) {
  // The copy holds bare pointers, so a hook may add or move views during a walk but must not
  // delete a sibling that is still ahead in it; deleteLater() keeps such a view alive until the
  // walk is over.
  return std::vector<cView*>(children.begin(), children.end());
}

// Counts up from 1 and never hands a number out again, which an address cannot promise once views
// are freed.
std::uint64_t nextIdentity() {
  static std::uint64_t last = 0;
  return ++last;
}

} // namespace

// The inherited flags take the parent's effective state, not its own flags, so one flag per view
// stands for the whole chain of ancestors.
cView::cView(cView* parent) : identity_(nextIdentity()), parent_(parent) {
  liveViews().insert(this);
  if (parent_ != nullptr) {
    parent_->addChild(this);
    parentEnabled_ = parent_->isEnabled();
    parentVisible_ = parent_->isVisible();
    parentAbsoluteEnabled_ = parent_->isAbsolute();
  }
}

// parent_ stays null and the inherited flags keep their default of true, so the own flags alone
// decide which sets the copy joins. A virtual call made here would reach only cView's version,
// never a subclass override.
cView::cView(const cView& other)
    : identity_(nextIdentity()),
      tranparencySpeed_(other.tranparencySpeed_),
      visible_(other.visible_),
      enabled_(other.enabled_),
      absoluteEnabled_(other.absoluteEnabled_),
      locked_(other.locked_) {
  liveViews().insert(this);
  if (enabled_) {
    addToUpdateList(this);
    enableSignal(this);
  }
  if (absoluteEnabled_) addToPreUpdateList(this);
}

// The loop ends because each child's destructor calls removeChild() on this view and so shrinks
// children_. That is also why a child must still point to its parent while it is deleted.
cView::~cView() {
  dying_ = true;
  getFadingSet().erase(this);
  while (!children_.empty()) delete *children_.begin();
  if (parent_ != nullptr) parent_->removeChild(this);
  removeFromUpdateList(this);
  removeFromPreUpdateList(this);
  liveViews().erase(this);
  deleteQueue().erase(this);
}

bool cView::isLive(const cView* view) { return liveViews().count(view) != 0; }

// The lock is written into each view and not inherited: a child added to a locked view later keeps
// its own flag.
void cView::lock() {
  for (cView* child : snapshot(children_)) child->lock();
  locked_ = true;
}

void cView::unlock() {
  for (cView* child : snapshot(children_)) child->unlock();
  locked_ = false;
}

// A child already in the set is ignored, so childList_ holds no duplicates. std::less gives the
// same pointer order as the set, which keeps both containers in step. The child's parent_ is not
// touched here; the constructor and setParent() set it.
void cView::addChild(cView* child) {
  if (!children_.insert(child).second) return;
  childList_.insert(std::lower_bound(childList_.begin(), childList_.end(), child, std::less<cView*>()), child);
}

void cView::removeChild(cView* child) {
  if (children_.erase(child) == 0) return;
  const auto it = std::lower_bound(childList_.begin(), childList_.end(), child, std::less<cView*>());
  if (it != childList_.end() && *it == child) childList_.erase(it);
}

void cView::loadXML(const XmlNodePtr& node) {
  bool visible = false;
  bool enabled = false;
  bool absolute = false;
  fromString(visible, node->getAttribute(L"Visible"));
  fromString(enabled, node->getAttribute(L"Enable"));
  fromString(absolute, node->getAttribute(L"AbsoluteEnable"));
  fromString(tranparencySpeed_, node->getAttribute(L"TranparencySpeed"));
  // show() sets the alpha to 1 and hide() sets it to 0, so a loaded layout appears or vanishes
  // without a fade.
  setVisible(visible);
  if (enabled)
    enable();
  else
    disable();
  if (absolute) absoluteEnable();
}

// --- propagation -----------------------------------------------------------

void cView::parentShown() {
  parentVisible_ = true;
  // With the own flag off the subtree is not told, and its parentVisible_ stays false until show()
  // passes the news on through onShown().
  if (!visible_) return;
  // onShown() below calls onEnable() as well, so overrides and enableSignal slots must bear being
  // called more than once for one change.
  if (enabled_ && parentEnabled_) onEnable();
  for (cView* child : snapshot(children_)) child->parentShown();
  onShown();
}

void cView::parentHidden() {
  parentVisible_ = false;
  for (cView* child : snapshot(children_)) child->parentHidden();
  onHidden();
}

void cView::parentEnabled() {
  parentEnabled_ = true;
  // The flag above is recorded in any case, but children hear of it only when this view is itself
  // active. Otherwise enable() or onShown() tells them later.
  if (enabled_ && visible_ && parentVisible_) {
    for (cView* child : snapshot(children_)) child->parentEnabled();
    onEnable();
  }
}

void cView::parentDisabled() {
  parentEnabled_ = false;
  for (cView* child : snapshot(children_)) child->parentDisabled();
  onDisable();
}

void cView::parentAbsoluteEnabled() {
  parentAbsoluteEnabled_ = true;
  if (absoluteEnabled_) {
    for (cView* child : snapshot(children_)) child->parentAbsoluteEnabled();
    joinAbsoluteUpdate();
  }
}

void cView::parentAbsoluteDisabled() {
  parentAbsoluteEnabled_ = false;
  for (cView* child : snapshot(children_)) child->parentAbsoluteDisabled();
  leaveAbsoluteUpdate();
}

// --- hooks -----------------------------------------------------------------

void cView::onShown() {
  if (enabled_ && parentEnabled_) {
    onEnable();
    // Children of a view that was hidden still have parentVisible_ false here, so this only
    // records their flag; parentShown() below then finds it set and enables them.
    for (cView* child : snapshot(children_)) child->parentEnabled();
  }
  for (cView* child : snapshot(children_)) child->parentShown();
  fadeMode_ = FADE_NONE;
}

void cView::onHidden() {
  if (enabled_ && parentEnabled_) {
    onDisable();
    // enabled_ stays set while the children are switched off, which lets onShown() bring the
    // subtree back later.
    for (cView* child : snapshot(children_)) child->parentDisabled();
  }
  for (cView* child : snapshot(children_)) child->parentHidden();
  fadeMode_ = FADE_NONE;
}

void cView::onAlphaChanged() {
  for (cView* child : snapshot(children_)) child->onAlphaChanged();
}

void cView::onEnable() {
  // Joining comes before the signal, so a slot that disables the view takes it out of the set
  // again; in the other order it would end up joined.
  addToUpdateList(this);
  enableSignal(this);
}

void cView::onDisable() {
  removeFromUpdateList(this);
  disableSignal(this);
}

void cView::joinAbsoluteUpdate() { addToPreUpdateList(this); }

void cView::leaveAbsoluteUpdate() { removeFromPreUpdateList(this); }

// --- state operations ------------------------------------------------------

void cView::show() {
  if (!isLive(this)) return;
  const bool wasVisible = visible_ && parentVisible_;
  visible_ = true;
  const bool alphaChanged = alpha_ != 1.0f;
  alpha_ = 1.0f;
  if (alphaChanged) onAlphaChanged();
  // Under a hidden parent only the flag and the alpha change. When the parent appears,
  // parentShown() runs onShown(), but showSignal is not fired.
  if (parentVisible_) {
    onShown();
    if (!wasVisible) showSignal(this);
  }
}

void cView::hide() {
  if (!isLive(this)) return;
  const bool wasVisible = visible_ && parentVisible_;
  visible_ = false;
  const bool alphaChanged = alpha_ != 0.0f;
  alpha_ = 0.0f;
  if (alphaChanged) onAlphaChanged();
  onHidden();
  for (cView* child : snapshot(children_)) child->parentHidden();
  if (wasVisible) hideSignal(this);
}

void cView::enable() {
  if (!isLive(this) || enabled_) return;
  enabled_ = true;
  // A hidden view only keeps the flag; onShown() does the joining once it appears.
  if (parentEnabled_ && visible_ && parentVisible_) {
    for (cView* child : snapshot(children_)) child->parentEnabled();
    onEnable();
  }
}

void cView::disable() {
  if (!isLive(this) || !enabled_) return;
  enabled_ = false;
  for (cView* child : snapshot(children_)) child->parentDisabled();
  onDisable();
}

void cView::absoluteEnable() {
  if (!isLive(this) || absoluteEnabled_) return;
  absoluteEnabled_ = true;
  if (parentAbsoluteEnabled_) {
    for (cView* child : snapshot(children_)) child->parentAbsoluteEnabled();
    joinAbsoluteUpdate();
  }
}

void cView::absoluteDisable() {
  if (!isLive(this) || !absoluteEnabled_) return;
  absoluteEnabled_ = false;
  for (cView* child : snapshot(children_)) child->parentAbsoluteDisabled();
  leaveAbsoluteUpdate();
}

// parent must not be a descendant of this view: getRootAlpha() climbs until it meets a null parent
// and would not end in a ring.
void cView::setParent(cView* parent) {
  if (parent == parent_) return;
  if (parent_ != nullptr) parent_->removeChild(this);
  parent_ = parent;
  if (parent_ != nullptr) parent_->addChild(this);
  if (parent_ == nullptr) {
    // A root inherits visible and enabled. Taking the enabled one over as
    // well keeps a view detached from a disabled parent from staying disabled
    // for good (no ancestor could enable it again).
    if (!parentEnabled_) parentEnabled();
    parentShown();
    return;
  }
  // parentVisible_ still holds the state under the old parent, so hooks run only when the move
  // changes it.
  if (parentVisible_ != parent_->isVisible()) {
    if (parentVisible_)
      parentHidden();
    else
      parentShown();
  }
  if (parentEnabled_ != parent_->isEnabled()) {
    if (parentEnabled_)
      parentDisabled();
    else
      parentEnabled();
  }
}

float cView::getRootAlpha() const {
  const cView* root = this;
  while (root->parent_ != nullptr) root = root->parent_;
  return root->alpha_;
}

// --- fades -----------------------------------------------------------------

void cView::startFade(int mode) {
  getFadingSet().insert(this);
  // The alpha is not reset, so a fade started during another goes on from the alpha reached: a
  // fade in begun at 0.4 rises from 0.4.
  fadeMode_ = mode;
}

void cView::fadeIn() {
  const bool wasVisible = visible_ && parentVisible_;
  visible_ = true;
  if (parentVisible_) {
    onShown();
    if (!wasVisible) showSignal(this);
  }
  // This must follow onShown(), which sets the mode to FADE_NONE and would cancel the fade.
  startFade(FADE_IN);
}

void cView::fadeOut() {
  startFade(FADE_OUT_HIDE);
  // enabled_ is left set, so a later show() or fadeIn() enables the tree again.
  if (enabled_) {
    onDisable();
    for (cView* child : snapshot(children_)) child->parentDisabled();
  }
}

void cView::fadeOutAndDelete() {
  startFade(FADE_OUT_DELETE);
  // Here the own flag is cleared, unlike in fadeOut(), since the view is not coming back.
  if (enabled_) disable();
  if (absoluteEnabled_) absoluteDisable();
}

void cView::fadeStep() {
  if (dying_ || parent_ != nullptr || !isLive(this)) return;
  // With the speed at 3.3 and a scaled frame time of 0.1 the step is 0.33: a fade in from 0 passes
  // 0.33, 0.66 and 0.99 and ends at 1.32.
  const double step = static_cast<double>(scaledFrameTime()) * tranparencySpeed_;
  switch (fadeMode_) {
  case FADE_IN:
    alpha_ = static_cast<float>(alpha_ + step);
    if (alpha_ >= 1.0f) fadeMode_ = FADE_NONE;
    break;
  case FADE_OUT_HIDE:
    alpha_ = static_cast<float>(alpha_ - step);
    if (alpha_ <= 0.0f) {
      // hide() also sets the alpha to exactly 0, which removes any overshoot below it.
      hide();
      fadeMode_ = FADE_NONE;
    }
    break;
  case FADE_OUT_DELETE:
    alpha_ = static_cast<float>(alpha_ - step);
    if (alpha_ <= 0.0f) {
      fadeMode_ = FADE_NONE;
      hide();
      // The view is only queued, so the onAlphaChanged() call below still has an object to work
      // on.
      deleteLater(this);
    }
    break;
  default:
    break;
  }
  onAlphaChanged();
}

// --- deletion --------------------------------------------------------------

void cView::deleteLater(cView* view) {
  if (view == nullptr) return;
  // With no hook run, the view stays in any update set it had joined until its destructor takes it
  // out.
  view->visible_ = false;
  view->enabled_ = false;
  deleteQueue().insert(view);
}

bool cView::isTearingDown() { return tearingDownFlag(); }

void cView::setTearingDown(bool tearingDown) { tearingDownFlag() = tearingDown; }

void cView::processDeferredDeletes() {
  std::set<cView*>& queue = deleteQueue();
  if (queue.empty()) return;
  // Destructors do not throw, so the flag is always set back.
  const bool wasTearingDown = tearingDownFlag();
  // A flag already raised, as during shutdown, is still raised after this pass.
  tearingDownFlag() = true;
  // Detaching first means a parent deleted below no longer owns a queued child.
  std::set<cView*> working(queue);
  // Say A owns B, B owns C, and A and B are queued: once both are detached, deleting A leaves B
  // alone, and deleting B takes C with it.
  for (cView* view : working) view->setParent(nullptr);
  // A view's destructor takes it out of the queue. One that some other
  // destructor has deleted meanwhile has left the queue too and is skipped.
  while (!working.empty()) {
    cView* view = *working.begin();
    working.erase(working.begin());
    if (queue.count(view) != 0) delete view;
  }
  tearingDownFlag() = wasTearingDown;
}

const std::set<cView*>& cView::getDeleteQueue() { return deleteQueue(); }

void cView::callIgnoringView(cView*, const std::function<void()>& function) {
  // Calling an empty std::function would throw, so one is skipped.
  if (function) function();
}

void cView::fireViewSignal(Signal* signal, cView* view) {
  // The signal is not owned; a slot bound to it needs it to outlive the connection.
  if (signal != nullptr) (*signal)(view);
}

} // namespace Engine
