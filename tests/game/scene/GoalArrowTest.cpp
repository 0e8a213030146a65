// Goal arrows: their layout and set, removal of all of them or of the first one
// whose aim is done, and deletion left to the view tree.
#include "game/scene/GoalArrow.h"

#include <gtest/gtest.h>

#include "engine/core/FileSystem.h"
#include "engine/ui/View.h"
#include "game/model/Aim.h"
#include "support/FakeGraphics.h"
#include "support/game/GameConfigRig.h"

namespace {

// The set of arrows and the delete queue are static, so they outlive any one test; the destructor
// therefore has to empty both, or arrows of one test would show up in the counts of the next.
class GoalArrowTest : public testing::Test {
protected:
  GoalArrowTest() {
    Engine::writeTextFile(cGoalArrow::LAYOUT_FILE,
                          L"<Arrow Visible=\"1\" PointerLeftUp=\"-10 0\" PointerRightDown=\"10 0\" PointerPeriod=\"1\"/>");
  }
  // Order matters: removeAll hides the arrows and queues them, the deferred pass frees them, and
  // the parent view goes last, after its queued children.
  ~GoalArrowTest() override {
    cGoalArrow::removeAll();
    Engine::cView::processDeferredDeletes();
    delete parent;
  }

  // The arrow keeps the address of the aim, not a copy, as getTarget shows; the caller owns the
  // aim.
  cGoalArrow* arrow(const Aim& aim) { return new cGoalArrow(Engine::cVector2(600, 500), parent, &aim); }

  test::GameConfigRig data;
  test::FakeGraphics graphics;
  Engine::cView* parent = new Engine::cView();
};

} // namespace

TEST_F(GoalArrowTest, LoadsItsLayoutAndJoinsTheSet) {
  Aim aim;
  cGoalArrow* made = arrow(aim);
  EXPECT_EQ(&aim, made->getTarget());
  EXPECT_FLOAT_EQ(1.0f, made->getPeriod());
  EXPECT_EQ(Engine::cVector2(-10, 0), made->getPointerLeftUp()) << "right of the middle: not mirrored";
  EXPECT_TRUE(made->getVisibleFlag());
  EXPECT_EQ(1u, cGoalArrow::getArrows().count(made));
  // Deleting an arrow directly also takes it out of the set, with no removal call before it.
  delete made;
  EXPECT_TRUE(cGoalArrow::getArrows().empty());
}

TEST_F(GoalArrowTest, RemovesOnlyTheFirstDoneArrowPerCall) {
  Aim open, doneA, doneB;
  doneA.Done = doneB.Done = true;
  cGoalArrow* arrows[] = {arrow(open), arrow(doneA), arrow(doneB)};
  // Set order is address order.
  cGoalArrow* first = nullptr;
  // Either done arrow may have the lower address, so the expected one is looked up in the set
  // instead of being taken as doneA's.
  for (const auto& entry : cGoalArrow::getArrows()) {
    if (entry.second->getTarget()->Done) {
      first = entry.second;
      break;
    }
  }
  cGoalArrow::removeFirstDone();
  EXPECT_EQ(2u, cGoalArrow::getArrows().size());
  EXPECT_EQ(0u, cGoalArrow::getArrows().count(first));
  // Reading the removed arrow is still valid here: it has left the set and is hidden, but stays
  // allocated until the queue is processed.
  EXPECT_FALSE(first->getVisibleFlag());
  EXPECT_EQ(1u, Engine::cView::getDeleteQueue().count(first));
  cGoalArrow::removeFirstDone();
  EXPECT_EQ(1u, cGoalArrow::getArrows().size());
  EXPECT_EQ(1u, cGoalArrow::getArrows().count(arrows[0]));
  cGoalArrow::removeFirstDone();
  EXPECT_EQ(1u, cGoalArrow::getArrows().size()) << "the open aim's arrow stays";
  Engine::cView::processDeferredDeletes();
  EXPECT_TRUE(Engine::cView::isLive(arrows[0]));
}

TEST_F(GoalArrowTest, RemoveAllLeavesTheDeletionToTheViewTree) {
  cGoalArrow::removeAll();  // empty: nothing
  Aim aim;
  cGoalArrow* a = arrow(aim);
  cGoalArrow* b = arrow(aim);
  cGoalArrow::removeAll();
  EXPECT_TRUE(cGoalArrow::getArrows().empty());
  // Leaving the set and being freed are separate steps, so both arrows are live between removeAll
  // and the deferred pass.
  EXPECT_TRUE(Engine::cView::isLive(a));
  EXPECT_FALSE(b->getVisibleFlag());
  Engine::cView::processDeferredDeletes();
  EXPECT_FALSE(Engine::cView::isLive(a));
  EXPECT_FALSE(Engine::cView::isLive(b));
  EXPECT_TRUE(cGoalArrow::getArrows().empty());
}
