// The view tree: own and inherited visibility and enabling, membership of the
// frame core's update sets, fades in every mode, re-parenting, locking, loading,
// copying, and deferred deletion (each queued view detached and deleted once,
// also when queued twice or with its parent; views queued during a flush wait).
#include "engine/ui/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/Logic.h"
#include "engine/ui/Control.h"
#include "engine/ui/Picture.h"
#include "host/FakeClock.h"
#include "support/FakeFrameSource.h"
#include "support/StepTimer.h"

namespace {

using Engine::cView;
using Journal = std::vector<std::string>;
using test::StepTimer;

// A view that writes its deletion into a journal.
class JournalView : public cView {
public:
  // The journal is held by reference and written to on deletion, so tests declare it before their
  // views to make it outlive them.
  JournalView(std::string name, Journal& journal, cView* parent = nullptr)
      : cView(parent), name(std::move(name)), journal(journal) {}
  // This body runs before the destructor of cView, so a parent's line is written before those of
  // the children that its base destructor deletes.
  ~JournalView() override { journal.push_back("delete " + name); }

  const std::string name;
  Journal& journal;
};

// A view that journals its hooks and signals: "shown a", "enable a", "show a"...
class HookView : public cView {
public:
  HookView(std::string name, Journal& journal, cView* parent = nullptr)
      : cView(parent), name(std::move(name)), journal(journal) {
    // The slots need "this->" because the constructor's parameters hide the members: the parameter
    // "name" has been moved from, and neither parameter is captured.
    showSignal.connect([this](cView*) { this->journal.push_back("showSignal " + this->name); });
    hideSignal.connect([this](cView*) { this->journal.push_back("hideSignal " + this->name); });
    enableSignal.connect([this](cView*) { this->journal.push_back("enableSignal " + this->name); });
    disableSignal.connect([this](cView*) { this->journal.push_back("disableSignal " + this->name); });
  }
  // The hooks below write their line before calling the base version, so the line stands ahead of
  // whatever the base call journals.
  void onShown() override {
    journal.push_back("shown " + name);
    cView::onShown();
  }
  void onHidden() override {
    journal.push_back("hidden " + name);
    cView::onHidden();
  }
  void onAlphaChanged() override {
    journal.push_back("alpha " + name);
    cView::onAlphaChanged();
  }

  const std::string name;
  Journal& journal;
};

// Matches whole lines, so "shown child" is not found in a longer line that contains it.
bool contains(const Journal& journal, const std::string& line) {
  return std::find(journal.begin(), journal.end(), line) != journal.end();
}

// The view serves as a key here, which lets tests ask about a view that has already been deleted.
bool inUpdateSet(cView* view) { return Engine::getUpdateSet().count(view) != 0; }
bool inPreUpdateSet(cView* view) { return Engine::getPreUpdateSet().count(view) != 0; }

// Tells one deletion from two, which contains() cannot do.
size_t count(const Journal& journal, const std::string& line) {
  return static_cast<size_t>(std::count(journal.begin(), journal.end(), line));
}

// Queuing is idempotent: the same view twice and a null make one entry. Nothing is deleted before
// the flush.
TEST(View, QueuedViewIsDeletedOnceAtTheFlush) {
  Journal journal;
  auto* view = new JournalView("v", journal);
  cView::deleteLater(view);
  cView::deleteLater(view);
  cView::deleteLater(nullptr);
  EXPECT_EQ(cView::getDeleteQueue().size(), 1u);
  EXPECT_TRUE(journal.empty());
  cView::processDeferredDeletes();
  EXPECT_EQ(journal, Journal{"delete v"});
  EXPECT_TRUE(cView::getDeleteQueue().empty());
  // A second flush finds an empty queue. An entry left over from the first would be deleted again.
  cView::processDeferredDeletes();
  EXPECT_EQ(journal.size(), 1u);
}

TEST(View, DeletionPassRaisesTheTearDownFlagAndSetsItBack) {
  Journal journal;
  struct Witness : JournalView {
    using JournalView::JournalView;
    // The most derived destructor runs first, so "raised" comes before "delete w" in the journal.
    ~Witness() override { journal.push_back(cView::isTearingDown() ? "raised" : "lowered"); }
  };
  // Starting from both values shows that the pass restores the earlier flag. With a start of true,
  // simply lowering it afterwards would fail.
  for (const bool before : {false, true}) {
    SCOPED_TRACE(before);
    journal.clear();
    cView::setTearingDown(before);
    cView::deleteLater(new Witness("w", journal));
    cView::processDeferredDeletes();
    EXPECT_EQ(journal, (Journal{"raised", "delete w"}));
    EXPECT_EQ(cView::isTearingDown(), before);
  }
  // The flag is shared by all views and the last round left it raised, so it is lowered for the
  // tests that follow.
  cView::setTearingDown(false);
}

// The child could be deleted twice, by its own queue entry and by its parent's destructor. Lines
// are counted because the order of deletion is not what this test fixes.
TEST(View, ChildQueuedWithItsParentIsDeletedOnce) {
  Journal journal;
  auto* parent = new JournalView("parent", journal);
  auto* child = new JournalView("child", journal, parent);
  new JournalView("other child", journal, parent);  // deleted by its parent
  cView::deleteLater(child);
  cView::deleteLater(parent);
  cView::processDeferredDeletes();
  EXPECT_EQ(count(journal, "delete child"), 1u);
  EXPECT_EQ(count(journal, "delete parent"), 1u);
  EXPECT_EQ(count(journal, "delete other child"), 1u);
}

// The destructor takes the view out of the queue; otherwise the flush would delete a dangling
// pointer.
TEST(View, ViewDeletedBeforeTheFlushLeavesTheQueue) {
  Journal journal;
  auto* view = new JournalView("v", journal);
  cView::deleteLater(view);
  delete view;
  EXPECT_TRUE(cView::getDeleteQueue().empty());
  cView::processDeferredDeletes();
  EXPECT_EQ(journal, Journal{"delete v"});
}

TEST(View, ViewsQueuedDuringAFlushWaitForTheNext) {
  Journal journal;
  struct Chain : JournalView {
    using JournalView::JournalView;
    // Queues another view from inside the flush, since this destructor runs while the queue is
    // being worked off.
    ~Chain() override {
      if (next != nullptr) cView::deleteLater(next);
    }
    cView* next = nullptr;
  };
  auto* first = new Chain("first", journal);
  auto* second = new JournalView("second", journal);
  first->next = second;
  cView::deleteLater(first);
  // Handles the views queued when the flush began. "second" arrives while "first" is being
  // destroyed, so it stays as the one entry for the next flush.
  cView::processDeferredDeletes();
  EXPECT_EQ(count(journal, "delete first"), 1u);
  EXPECT_EQ(count(journal, "delete second"), 0u);
  EXPECT_EQ(cView::getDeleteQueue().size(), 1u);
  cView::processDeferredDeletes();
  EXPECT_EQ(count(journal, "delete second"), 1u);
}

TEST(View, VisibilityAndEnablingFollowTheAncestors) {
  Journal journal;
  HookView root("root", journal);
  auto* child = new HookView("child", journal, &root);
  // The root has not been shown yet, and a new view starts hidden.
  EXPECT_FALSE(child->getParentVisibleFlag());
  // Under a hidden parent: the flag is set, but nothing is shown or signalled.
  child->enable();
  child->show();
  EXPECT_TRUE(child->getVisibleFlag());
  EXPECT_EQ(child->getViewAlpha(), 1.0f);
  EXPECT_FALSE(child->isVisible());
  EXPECT_FALSE(contains(journal, "shown child"));
  EXPECT_FALSE(inUpdateSet(child));

  // Membership of the update set takes both states, visible and enabled, counted through the
  // ancestors. The root has just the second one so far.
  root.enable();  // hidden: only the flag
  EXPECT_FALSE(inUpdateSet(&root));
  journal.clear();
  // Showing the root makes the child visible too, because its own flag was set earlier. The
  // child's hook runs, but the signal fires just for the view that show() was called on.
  root.show();
  EXPECT_TRUE(child->isVisible());
  EXPECT_TRUE(contains(journal, "shown child"));
  EXPECT_TRUE(contains(journal, "showSignal root"));
  EXPECT_FALSE(contains(journal, "showSignal child"));
  EXPECT_TRUE(inUpdateSet(&root));
  EXPECT_TRUE(inUpdateSet(child));

  // Showing again runs the hook again but fires no second signal.
  journal.clear();
  root.show();
  EXPECT_TRUE(contains(journal, "shown root"));
  EXPECT_FALSE(contains(journal, "showSignal root"));

  // Disabling the root takes the child out of the updates without touching the child's own flag,
  // so enabling the root is enough to bring it back.
  root.disable();
  EXPECT_FALSE(child->isEnabled());
  EXPECT_TRUE(child->getEnabledFlag());
  EXPECT_FALSE(inUpdateSet(child));
  root.enable();
  EXPECT_TRUE(inUpdateSet(child));

  journal.clear();
  root.hide();
  EXPECT_FALSE(child->isVisible());
  EXPECT_TRUE(contains(journal, "hideSignal root"));
  EXPECT_FALSE(contains(journal, "hideSignal child"));
  EXPECT_FALSE(inUpdateSet(&root));
  EXPECT_FALSE(inUpdateSet(child));
  // Hiding a hidden view still runs its hook, without a signal.
  journal.clear();
  root.hide();
  EXPECT_TRUE(contains(journal, "hidden root"));
  EXPECT_FALSE(contains(journal, "hideSignal root"));
  // Disabling under a hidden parent still runs onDisable.
  journal.clear();
  child->disable();
  EXPECT_TRUE(contains(journal, "disableSignal child"));
}

// No view is shown in this test, yet the views join the pre-update set: it depends on the absolute
// flags of the view and its ancestors alone.
TEST(View, AbsoluteUpdatesFollowTheAncestorsWhateverTheVisibility) {
  cView root;
  auto* child = new cView(&root);
  child->absoluteEnable();  // the parent has none: only the flag
  EXPECT_FALSE(inPreUpdateSet(child));
  root.absoluteEnable();
  EXPECT_TRUE(inPreUpdateSet(child));
  EXPECT_TRUE(inPreUpdateSet(&root));
  // The child drops out with its parent but keeps its own flag, so it returns below without a
  // second absoluteEnable() on it.
  root.absoluteDisable();
  EXPECT_FALSE(inPreUpdateSet(&root));
  EXPECT_FALSE(inPreUpdateSet(child));
  EXPECT_FALSE(child->isAbsolute());
  root.absoluteEnable();
  EXPECT_TRUE(inPreUpdateSet(child));
}

// The calls put the view into the update, pre-update and fading sets first, so that the destructor
// has something to remove from each. A pointer left behind would be used in a later frame.
TEST(View, DeletedViewLeavesEveryFrameSet) {
  auto* view = new cView;
  view->show();
  view->enable();
  view->absoluteEnable();
  view->fadeOut();
  delete view;
  EXPECT_FALSE(inUpdateSet(view));
  EXPECT_FALSE(inPreUpdateSet(view));
  EXPECT_EQ(Engine::getFadingSet().count(view), 0u);
  EXPECT_FALSE(cView::isLive(view));
}

TEST(View, SetParentBringsTheInheritedStatesUpToDate) {
  Journal journal;
  HookView shown("shown", journal);
  shown.show();
  shown.enable();
  HookView hidden("hidden", journal);
  auto* child = new HookView("child", journal, &shown);
  child->show();
  child->enable();
  EXPECT_TRUE(inUpdateSet(child));

  // The new parent is neither shown nor enabled, so the child loses both effective states and
  // leaves the update set. Its own flags stay set, which is what lets it come back as a root
  // further down.
  child->setParent(&hidden);
  EXPECT_FALSE(child->isVisible());
  EXPECT_FALSE(child->isEnabled());
  EXPECT_FALSE(inUpdateSet(child));
  EXPECT_EQ(hidden.getChildren().count(child), 1u);
  EXPECT_EQ(shown.getChildren().count(child), 0u);

  journal.clear();
  child->setParent(&hidden);  // the same parent: nothing
  EXPECT_TRUE(journal.empty());

  // A root: visible and enabled again, also after a disabled parent.
  child->setParent(nullptr);
  EXPECT_TRUE(child->isVisible());
  EXPECT_TRUE(child->isEnabled());
  EXPECT_TRUE(inUpdateSet(child));
  EXPECT_TRUE(contains(journal, "shown child"));
  // Without a parent there is no other owner, so the test deletes the view itself.
  delete child;
}

// The child list is the child set in one block; moves of controls walk it, so
// it must name the same children in the same order after every change.
TEST(View, ChildListFollowsTheChildSetThroughAddsMovesAndDeletes) {
  cView first;
  cView second;
  // Compares the two containers element by element, so a different order fails just as a missing
  // child does.
  auto agrees = [](const cView& view) {
    const std::vector<cView*> fromSet(view.getChildren().begin(), view.getChildren().end());
    return fromSet == std::vector<cView*>(view.getChildList().begin(), view.getChildList().end());
  };
  std::vector<cView*> made;
  // Odd indices are controls and even ones plain views, so made[1] and made[4] move one of each
  // kind.
  for (int i = 0; i < 7; ++i) made.push_back(i % 2 ? new Engine::cControl(&first) : new cView(&first));
  ASSERT_EQ(first.getChildList().size(), 7u);
  EXPECT_TRUE(agrees(first));
  made[1]->setParent(&second);
  made[4]->setParent(&second);
  made[4]->setParent(&second);  // the same parent again: listed once
  EXPECT_TRUE(agrees(first));
  EXPECT_TRUE(agrees(second));
  EXPECT_EQ(second.getChildList().size(), 2u);
  delete made[0];
  delete made[6];
  made[1]->setParent(nullptr);
  EXPECT_TRUE(agrees(first));
  EXPECT_TRUE(agrees(second));
  // Seven children less the two moved and the two deleted leave made[2], made[3] and made[5].
  EXPECT_EQ(first.getChildList().size(), 3u);
  EXPECT_EQ(std::vector<cView*>(second.getChildList().begin(), second.getChildList().end()),
            std::vector<cView*>{made[4]});
  // It was detached above, so neither parent deletes it.
  delete made[1];
}

// A control that tells, from its own destructor, what walks over its parent's
// children would see of it.
class ProbeControl : public Engine::cControl {
public:
  ProbeControl(cView* parent, std::vector<bool>& seen) : cControl(parent), seen_(seen) {}
  // In this body the object still has its full type, so the cast succeeds and isControl() must
  // agree. The answer goes to an outside vector because the object is gone when the test reads it.
  ~ProbeControl() override { seen_.push_back(isControl() && dynamic_cast<cControl*>(this) != nullptr); }

private:
  std::vector<bool>& seen_;
};

TEST(View, IsControlAnswersAsACastToControlWould) {
  // The root comes first on purpose: locals are destroyed in reverse order, so the children detach
  // themselves before the root would delete what it still holds.
  cView root;
  cView plain(&root);
  Engine::cControl control(&root);
  Engine::cPicture picture(&root);
  // A copy is built by a different constructor, which has to give the same answer.
  const Engine::cControl copy(control);
  for (const cView* view : std::vector<const cView*>{&root, &plain, &control, &picture, &copy}) {
    EXPECT_EQ(view->isControl(), dynamic_cast<const Engine::cControl*>(view) != nullptr);
  }
  std::vector<bool> seen;
  delete new ProbeControl(&root, seen);
  EXPECT_EQ(seen, std::vector<bool>{true}) << "still a control while its destructors run";
}

TEST(View, LockReachesEveryDescendant) {
  cView root;
  auto* child = new cView(&root);
  auto* grandchild = new cView(child);
  // The lock is written into each descendant rather than looked up through the parents. That is
  // why the child can be unlocked below while the root stays locked.
  root.lock();
  EXPECT_TRUE(root.isLocked() && child->isLocked() && grandchild->isLocked());
  child->unlock();
  EXPECT_TRUE(root.isLocked());
  EXPECT_FALSE(child->isLocked() || grandchild->isLocked());
}

TEST(View, FadesStepByTheScaledFrameTime) {
  host::FakeClock clock{1000};
  StepTimer timer(clock, 0.1f);
  timer.step = 0.1f;
  struct Case {
    const char* name;
    bool visibleAtStart;
    // A pointer to the member function that starts the fade, so that one loop can drive all three
    // kinds.
    void (cView::*fade)();
    int steps;
    float alpha;
    bool visible;
    bool queued;
  };
  // Speed 2.5 per second and steps of 0.1 s: 0.25 a step.
  const Case cases[] = {
      {"in from hidden", false, &cView::fadeIn, 4, 1.0f, true, false},
      {"out then hide", true, &cView::fadeOut, 4, 0.0f, false, false},
      {"out then delete", true, &cView::fadeOutAndDelete, 4, 0.0f, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Journal journal;
    auto* view = new HookView("v", journal);
    view->setTranparencySpeed(2.5f);
    view->enable();
    // Sets the starting alpha: 1 for the fades out, 0 for the fade in. Four steps of 0.25 then
    // reach the other end exactly.
    c.visibleAtStart ? view->show() : view->hide();
    (view->*c.fade)();
    EXPECT_EQ(Engine::getFadingSet().count(view), 1u);
    for (int i = 0; i < c.steps; ++i) {
      // The mode has to last until the final step; ending earlier would leave the view half
      // transparent.
      EXPECT_NE(view->getFadeMode(), cView::FADE_NONE) << "step " << i;
      // Cleared before each step so that the alpha hook is proved anew for each one.
      journal.clear();
      view->fadeStep();
      EXPECT_TRUE(contains(journal, "alpha v"));
    }
    EXPECT_EQ(view->getFadeMode(), cView::FADE_NONE);
    EXPECT_FLOAT_EQ(view->getViewAlpha(), c.alpha);
    EXPECT_EQ(view->isVisible(), c.visible);
    EXPECT_EQ(cView::getDeleteQueue().count(view), c.queued ? 1u : 0u);
    // The test calls fadeStep() itself and no frame core runs to drop the finished view, so it is
    // taken out of the shared set by hand.
    Engine::getFadingSet().erase(view);
    // A queued view belongs to the flush. Deleting it directly as well would free it twice.
    if (c.queued)
      cView::processDeferredDeletes();
    else
      delete view;
  }
}

TEST(View, FadeOutStopsInputAtOnceAndOnlyRootsFade) {
  host::FakeClock clock{1000};
  StepTimer timer(clock, 0.1f);
  cView root;
  root.show();
  root.enable();
  auto* child = new cView(&root);
  child->show();
  child->enable();
  // Fading out takes away the effective enabling and leaves the child's own flag alone.
  child->fadeOut();
  // Input stops at once; the child stays visible and keeps its own flag.
  EXPECT_FALSE(inUpdateSet(child));
  EXPECT_TRUE(child->isVisible());
  EXPECT_TRUE(child->getEnabledFlag());
  // A view with a parent never changes its alpha.
  child->fadeStep();
  EXPECT_EQ(child->getViewAlpha(), 1.0f);
  // As the alpha does not move, the fade never reaches its end and the mode stays set until
  // something else resets it.
  EXPECT_EQ(child->getFadeMode(), cView::FADE_OUT_HIDE);
  // A show resets the mode so the frame core drops it.
  child->show();
  EXPECT_EQ(child->getFadeMode(), cView::FADE_NONE);
  Engine::getFadingSet().erase(child);

  // A fade in of a fully visible root ends after one step, slightly above 1.
  root.fadeIn();
  root.fadeStep();
  EXPECT_EQ(root.getFadeMode(), cView::FADE_NONE);
  // The alpha is not cut back to 1 at the end of the fade, so code that reads it must cope with
  // slightly larger values.
  EXPECT_GT(root.getViewAlpha(), 1.0f);
  Engine::getFadingSet().erase(&root);
}

TEST(View, InteractiveMeansVisibleEnabledAndNotFading) {
  host::FakeClock clock{1000};
  StepTimer timer(clock, 0.1f);
  cView view;
  EXPECT_FALSE(view.isInteractive());
  view.show();
  EXPECT_FALSE(view.isInteractive());
  view.enable();
  EXPECT_TRUE(view.isInteractive());
  // The view is already at full alpha, yet the running fade alone blocks interaction until the
  // single step below ends it.
  view.fadeIn();
  EXPECT_FALSE(view.isInteractive());
  view.fadeStep();
  EXPECT_TRUE(view.isInteractive());
  view.fadeOut();
  EXPECT_FALSE(view.isInteractive());
  // The set is global and the view is a local, so its entry is removed before the view goes out of
  // scope.
  Engine::getFadingSet().erase(&view);
}

// deleteLater() clears both flags directly instead of going through hide() and disable(), so no
// slot hears about a view that is about to go. The child is never queued; its parent's destructor
// deletes it.
TEST(View, DeleteLaterHidesWithoutHooksAndTheUnqueuedChildGoesWithItsParent) {
  Journal journal;
  auto* parent = new HookView("parent", journal);
  parent->show();
  parent->enable();
  auto* child = new JournalView("child", journal, parent);
  journal.clear();
  cView::deleteLater(parent);
  EXPECT_FALSE(parent->getVisibleFlag());
  EXPECT_FALSE(parent->getEnabledFlag());
  EXPECT_TRUE(journal.empty());  // no hook, no signal
  (void)child;
  cView::processDeferredDeletes();
  EXPECT_TRUE(contains(journal, "delete child"));
  EXPECT_FALSE(inUpdateSet(parent));
}

TEST(View, LoadingReadsTheFlagsAndTheFadeSpeed) {
  struct Case {
    const char* name;
    std::string xml;
    bool visible;
    bool enabled;
    bool absolute;
    float speed;
  };
  // The first row shows the defaults that hold when an attribute is missing. The misspelt
  // attribute name is the one the loader reads, so layouts have to use the same spelling.
  const Case cases[] = {
      {"nothing given", "<v/>", false, false, false, 3.3f},
      {"all on", "<v Visible='1' Enable='1' AbsoluteEnable='1' TranparencySpeed='5'/>", true, true, true, 5.0f},
      {"empty speed keeps", "<v Visible='1' TranparencySpeed=''/>", true, false, false, 3.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cView view;
    view.loadXML(test::layout(c.xml));
    EXPECT_EQ(view.getVisibleFlag(), c.visible);
    EXPECT_EQ(view.getEnabledFlag(), c.enabled);
    EXPECT_EQ(view.getAbsoluteFlag(), c.absolute);
    EXPECT_FLOAT_EQ(view.getTranparencySpeed(), c.speed);
  }
  // "AbsoluteEnable" 0 never turns absolute updates off.
  cView view;
  // Turned on beforehand, because on a fresh view the flag would be false anyway and prove
  // nothing.
  view.absoluteEnable();
  view.loadXML(test::layout("<v AbsoluteEnable='0'/>"));
  EXPECT_TRUE(view.getAbsoluteFlag());
}

TEST(View, CopyIsAParentlessCloneThatJoinsUpdatesWhenEnabled) {
  cView parent;
  // The source sits under a hidden parent, so it is not updated itself although both its flags are
  // set. The copy has no parent to hold it back and joins the updates as soon as it is made.
  auto* source = new cView(&parent);
  source->show();
  source->enable();
  source->lock();
  source->setTranparencySpeed(7.0f);
  // Gives the source a child, to show that the copy does not take children over.
  new cView(source);
  cView copy(*source);
  EXPECT_EQ(copy.getParent(), nullptr);
  EXPECT_TRUE(copy.getChildren().empty());
  EXPECT_TRUE(copy.getVisibleFlag());
  EXPECT_TRUE(copy.isLocked());
  EXPECT_EQ(copy.getTranparencySpeed(), 7.0f);
  // show() had brought the source to alpha 1. The copy starts at 0 even though its visible flag is
  // set.
  EXPECT_EQ(copy.getViewAlpha(), 0.0f);
  EXPECT_TRUE(inUpdateSet(&copy));
  // The parent still lists just the source, so copying did not add the copy as a sibling.
  EXPECT_EQ(parent.getChildren().size(), 1u);
}

TEST(View, SignalHelpersForwardAndIgnoreTheView) {
  cView view;
  int calls = 0;
  cView::Signal forwarded;
  // Adds 10 when the forwarded signal carries the original view and 100 for a different one, so a
  // wrong argument shows up in the sum.
  forwarded.connect([&](cView* v) { calls += v == &view ? 10 : 100; });
  view.showSignal.connect([&](cView* v) { cView::fireViewSignal(&forwarded, v); });
  view.showSignal.connect([&](cView* v) { cView::callIgnoringView(v, [&] { ++calls; }); });
  view.show();
  // One show gives 10 from the forwarded signal and 1 from the callback without an argument. A
  // helper that fired twice or not at all would change the total.
  EXPECT_EQ(calls, 11);
}

} // namespace
