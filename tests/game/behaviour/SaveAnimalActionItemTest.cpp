// SaveAnimalActionItem: a hero picks an animal up on its first update.
#include "game/behaviour/SaveAnimalActionItem.h"

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "engine/ui/Pyro.h"
#include "fakes/FakeGameController.h"
#include "game/behaviour/Goal.h"
#include "game/behaviour/UpgradeActionItem.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/TutorialTip.h"
#include "game/scene/UnitView.h"
#include "support/game/ModalTips.h"
#include "support/game/WalkRig.h"
#include "support/game/WorkRig.h"

namespace {

// Adds a modal tip to the unit's own list, which takes ownership. Tips keep the order in which
// they were added.
void addTip(const UnitPtr& unit, int eventType, const wchar_t* text) {
  auto tip = std::make_unique<TutorialTip>(unit);
  tip->tipType = 1;  // a modal tip
  tip->eventType = eventType;
  tip->text = text;
  unit->getTutorialTips().push_back(std::move(tip));
}

// Counts direct children only; an effect nested deeper in the view tree is not seen.
size_t effectsUnder(Engine::cView* view) {
  size_t count = 0;
  for (const auto& child : view->getChildren()) {
    if (child->getKind() == Engine::cView::KIND_PARTICLE_EFFECT) ++count;
  }
  return count;
}

} // namespace

// One update has to do the whole pick-up: effect, tip, reward, end of the animal's upgrade, hiding
// and carrying, and the next trip.
TEST(SaveAnimalActionItem, PicksTheAnimalUpAndAsksForTheHospital) {
  test::WorkRig rig;
  test::ModalTips tips;
  const UnitPtr cow = rig.add(L"Cow", cPoint(10, 10));
  // The tip for event 2 goes in first, so a pick-up that simply took the first tip would show the
  // wrong text.
  addTip(cow, 2, L"later");
  addTip(cow, 1, L"saved");
  // The animal's own upgrade runs among the controller's items.
  auto growing = boost::make_shared<UpgradeActionItem>(UnitPtr(), cow, UnitPtr());
  // Registering makes the upgrade one of the controller's running items, like an upgrade under way
  // in a level. It has to be connected before start.
  growing->connectStarted([&rig](ActionItemPtr item) { rig.game.getController().registerGoal(item); });
  growing->start();
  std::vector<eUnitState> stateWhenLevelRose;
  // Notes the animal's state at the moment its level rises. After the update only the final hidden
  // state is left, and the order of the two steps could no longer be checked.
  const auto watch = cow->connectLevelChanged([&](UnitPtr unit) { stateWhenLevelRose.push_back(unit->getState()); });
  const UnitPtr hero = rig.heroFor(cow, cPoint(10, 11));
  const UnitPtr hospital = rig.add(L"Hospital", cPoint(20, 10));
  // Taken before the pick-up, so effects already under the base do not count.
  const size_t effectsBefore = effectsUnder(rig.base->getView());

  auto item = boost::make_shared<SaveAnimalActionItem>(hero, cow, UnitPtr());
  item->start();
  EXPECT_EQ(hero->getGoal()->getState(), Goal::Working);
  EXPECT_EQ(item->getProgressBar(), nullptr) << "no bar";
  EXPECT_EQ(test::WorkRig::run(*item), 1) << "ends on its first update";

  EXPECT_EQ(effectsUnder(rig.base->getView()), effectsBefore + 1) << "the save effect under the base";
  EXPECT_EQ(tips.close(), L"saved") << "its event-1 tip";
  // The tip shown is used up, while the one for the other event stays.
  ASSERT_EQ(cow->getTutorialTips().size(), 1u);
  EXPECT_EQ(hero->getResources().getAmount(rig.level.config.getResourceNames().getId(L"Money")), 3);
  EXPECT_FALSE(growing->isRunning()) << "the animal's upgrade finished at once";
  EXPECT_EQ(cow->getLevel(), 1);
  ASSERT_EQ(stateWhenLevelRose.size(), 1u);
  EXPECT_NE(stateWhenLevelRose[0], USTATE_HIDDEN) << "the level rose before the animal was hidden";
  EXPECT_EQ(cow->getState(), USTATE_HIDDEN);
  EXPECT_EQ(hero->getState(), USTATE_CARRY);
  EXPECT_EQ(cow->getOwner(), hero);
  ASSERT_TRUE(hero->getGoal()) << "the trip to the hospital";
  EXPECT_EQ(hero->getGoal()->getTarget(), hospital);
  EXPECT_TRUE(rig.game.getController().getGoals().empty()) << "the saving order is over";
  // The first 6 bytes are the kind and the two flags. Only the length is checked here, 6 + 16 + 12
  // + 1 + 16 = 51.
  EXPECT_EQ(test::recordOf(*item, {{hero, 0}, {cow, 1}}).size(), 6u + 16 + 12 + 1 + 16) << "the work item's record";
}

// The animal vanishes between start and the first update. The item must still end and free the
// hero of its goal, with no reward and nothing carried.
TEST(SaveAnimalActionItem, AnimalGoneBeforeThePickUpSendsTheHeroHome) {
  test::WorkRig rig;
  const UnitPtr cow = rig.add(L"Cow", cPoint(10, 10));
  const UnitPtr hero = rig.heroFor(cow, cPoint(10, 11));
  auto item = boost::make_shared<SaveAnimalActionItem>(hero, cow, UnitPtr());
  item->start();
  cow->disappear();
  test::WorkRig::run(*item);
  EXPECT_FALSE(item->isRunning());
  EXPECT_EQ(hero->getGoal(), nullptr);
  EXPECT_TRUE(hero->getResources().isEmpty());
  EXPECT_EQ(cow->getOwner(), nullptr);
  EXPECT_TRUE(hero->getHomewardItem()) << "walks home";
}

// A record can be taken before the item starts or right after, and neither may leave a progress
// bar behind once read back.
TEST(SaveAnimalActionItem, ReadBackLeavesNoBarOverTheAnimal) {
  test::WorkRig rig;
  const UnitPtr cow = rig.add(L"Cow", cPoint(10, 10));
  const UnitPtr hero = rig.heroFor(cow, cPoint(10, 11));
  rig.add(L"Hospital", cPoint(20, 10));
  const ActionItem::UnitIds ids{{hero, 0}, {cow, 1}};

  // Saved while the hero still walks to the animal: the step waits unstarted.
  auto queued = boost::make_shared<SaveAnimalActionItem>(hero, cow, UnitPtr());
  // Not started, so the item that is read back must have no bar from the beginning.
  const ActionItemPtr waiting = test::readRecord(test::recordOf(*queued, ids), {hero, cow});
  EXPECT_EQ(waiting->getProgressBar(), nullptr);

  // Saved on the very frame it started: whatever it reads back with ends with it.
  auto started = boost::make_shared<SaveAnimalActionItem>(hero, cow, UnitPtr());
  started->start();
  const ActionItemPtr resumed = test::readRecord(test::recordOf(*started, ids), {hero, cow});
  // The running flag must survive the record, or the update below would not finish the pick-up.
  ASSERT_TRUE(resumed->isRunning());
  EXPECT_EQ(test::WorkRig::run(*resumed), 1);
  EXPECT_EQ(resumed->getProgressBar(), nullptr);
}
