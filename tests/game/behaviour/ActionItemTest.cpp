// ActionItem: the record header, the factory, the search over running items and
// the end of a goal.
#include "game/behaviour/ActionItem.h"

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "fakes/FakeGameController.h"
#include "game/behaviour/Goal.h"
#include "game/behaviour/ActionItemFactory.h"
#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/GameController.h"
#include "game/model/Game.h"
#include "game/model/SaveFormatError.h"
#include "game/model/SaveStream.h"
#include "game/scene/UnitProgress.h"
#include "support/ThrownText.h"
#include "support/game/LevelRig.h"
#include "support/game/ProbeItem.h"
#include "support/game/GameControllerAccess.h"

namespace {

// Hero alone gets a unit file, whose progressOffset of 5 -20 the progress bar test expects to find
// again in the bar's position. Mill has no such file, and that test relies on this for its error
// case.
test::GameDataFiles gameFiles() {
  test::GameDataFiles files;
  files.units = "<Units><Unit Name=\"Hero\" Category=\"hero\"/><Unit Name=\"Mill\" Category=\"mill\"/>"
                "<Unit Name=\"Base\" Category=\"base\"/><Unit Name=\"hero\" Category=\"hero\"/></Units>";
  files.extra.emplace_back("Units/Hero.xml", "<D progressOffset=\"5 -20\"><ViewStates><S Name=\"idle\" size=\"1 1\"/>"
                                             "</ViewStates><UpStatesMatrix><R idle=\"idle\"/></UpStatesMatrix></D>");
  files.extra.emplace_back("ui/unitprogress.xml", "<Bar ProgressMaxValue=\"10\"><Substrate size=\"5 6\"/></Bar>");
  return test::withLevelLayouts(files);
}

// Counts the onIdle() calls, so the goal test can tell a unit left idle from one that was handed
// its next goal.
class IdleProbe : public test::ProbeItem {
public:
  using ProbeItem::ProbeItem;
  void onIdle() override { ++idle; }
  int idle = 0;
};

class ActionItemTest : public ::testing::Test {
protected:
  // Members are initialised in the order of their declaration, so level_ has to stay declared
  // before game_, which refers to the game that level_.start() returns.
  ActionItemTest() : level_(gameFiles()), game_(level_.start()) {}

  test::LevelRig level_;
  Game& game_;
  std::vector<std::string> log_;
};

} // namespace

TEST(ActionItem, HeaderRoundTripsWithFlags) {
  std::vector<std::string> log;
  auto item = boost::make_shared<test::ProbeItem>("X", log);
  item->start();
  item->pause();
  item->mark = 0x01020304;
  cSaveStream saved;
  item->save(saved, {});
  // The record is the kind 13 in four bytes, the running flag, the paused flag, then the probe's
  // own mark. Numbers are stored low byte first, so 0x01020304 ends the record as 4, 3, 2, 1.
  EXPECT_EQ(saved.bytes(), (std::vector<uint8_t>{13, 0, 0, 0, 1, 1, 4, 3, 2, 1}));
  // load() reads from behind the kind, so the four bytes of the kind are skipped first. Starting
  // at 0 would take the 13 for the running flag.
  saved.seek(4, 0);
  test::ProbeItem again("Y", log);
  again.load(saved, {});
  EXPECT_TRUE(again.isRunning());
  EXPECT_TRUE(again.isPaused());
  EXPECT_EQ(again.mark, 0x01020304);
}

TEST(ActionItem, FactoryMakesEveryKind) {
  // Each kind's own tests read its records back byte for byte through the factory.
  for (int kind = 0; kind < ActionItem::kKindCount; ++kind) {
    SCOPED_TRACE(kind);
    const ActionItemPtr item = createActionItem(kind);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getKindId(), kind);
    EXPECT_FALSE(item->isRunning());
    EXPECT_FALSE(item->isPaused());
  }
  EXPECT_EQ(ActionItem::kKindCount, 23);
  // One below the range, the first number past the last kind 22, and one far outside: each gives a
  // null pointer, not an exception.
  for (int kind : {-1, 23, 1 << 30}) {
    SCOPED_TRACE(kind);
    EXPECT_FALSE(createActionItem(kind));
  }
}

TEST(ActionItem, UnitNumbersOutsideTheUnitsReadAreRefused) {
  const std::vector<UnitPtr> units = {boost::make_shared<cUnit>(0), boost::make_shared<cUnit>(1)};
  enum Answer { Unit, None, Gone, Refused };
  const struct {
    int32_t number;
    // Matters for -1 alone: with it the number means no unit, without it a unit that is gone. The
    // number 2 is refused because two units have the numbers 0 and 1, and -2 is refused either
    // way.
    bool allowNone;
    Answer answer;
  } cases[] = {{0, false, Unit}, {1, false, Unit}, {2, false, Refused}, {-1, true, None}, {-1, false, Gone},
               {-2, true, Refused}, {-2, false, Refused}};
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << test.number << " " << test.allowNone);
    cSaveStream stream;
    cSaveStream::writeInt(stream, test.number);
    stream.seek(0, 0);
    // Made anew for each case, because it counts the lost units and the check at the end expects
    // that count to begin at 0.
    const ActionItem::Units read(units);
    if (test.answer == Refused) {
      EXPECT_THROW(ActionItem::readUnit(stream, read, test.allowNone), cSaveFormatError);
      continue;
    }
    const UnitPtr unit = ActionItem::readUnit(stream, read, test.allowNone);
    switch (test.answer) {
    case Unit:
      EXPECT_EQ(unit, units[test.number]);
      break;
    case None:
      EXPECT_FALSE(unit);
      break;
    default:
      // A unit that left the level: a stand-in already gone, counted.
      ASSERT_TRUE(unit);
      EXPECT_TRUE(unit->isDisappeared());
      EXPECT_TRUE(unit != units[0] && unit != units[1]);
      break;
    }
    EXPECT_EQ(read.lostCount(), test.answer == Gone ? 1u : 0u);
  }
}

TEST_F(ActionItemTest, FindRunningItemLooksAtCurrentStepsInIdOrder) {
  const UnitPtr mill = level_.add(L"Mill", 1, cPoint(2, 2));
  // Names the same mill for whatever item it is given, so the results below depend on the kind, on
  // the order of the ids and on which step is current.
  auto key = [&](const ActionItemPtr&) { return mill; };
  auto first = boost::make_shared<BaseActionsItem>();
  auto second = boost::make_shared<BaseActionsItem>();
  auto waiting = boost::make_shared<test::ProbeItem>("W", log_);
  auto lead = boost::make_shared<test::ProbeItem>("L", log_);
  auto a = boost::make_shared<test::ProbeItem>("A", log_);
  auto b = boost::make_shared<test::ProbeItem>("B", log_);
  // The first child becomes the current step at start(). The waiting probe has the same kind 13
  // but stands behind it, so the search must not return it.
  first->addItem(lead);
  first->addItem(waiting);
  second->addItem(a);
  first->start();
  second->start();
  GameController& controller = game_.getController();
  // Registered with the higher id first, so that finding the lead probe under 3 shows that the id
  // decides and not the order of registration.
  GameControllerAccess::runningItems(controller)[7] = second;
  GameControllerAccess::runningItems(controller)[3] = first;
  EXPECT_EQ(controller.findRunningItem(mill, 13, key), lead);
  // With id 3 gone the search moves on to id 7 and finds the current child inside that composite.
  GameControllerAccess::runningItems(controller).erase(3);
  EXPECT_EQ(controller.findRunningItem(mill, 13, key), a);
  GameControllerAccess::runningItems(controller)[9] = b;
  // All probes are of kind 13, so a search for kind 12 finds nothing, though the key would match.
  EXPECT_EQ(controller.findRunningItem(mill, 12, key), ActionItemPtr());
  // Here the kind matches but the key still answers with the first mill, so another mill of the
  // same type is not enough.
  EXPECT_EQ(controller.findRunningItem(level_.add(L"Mill", 1, cPoint(4, 2)), 13, key), ActionItemPtr());
  (void)waiting;
}

TEST_F(ActionItemTest, UpdateActiveGoalEndsTheGoalAndHandsOutTheNext) {
  game_.getPathGrid().setRectFlags(cPoint(0, 0), cPoint(9, 9), 0);
  const UnitPtr base = level_.add(L"Base", 0, cPoint(1, 1));
  const UnitPtr hero = level_.add(L"Hero", 0, cPoint(1, 1));
  const UnitPtr mill = level_.add(L"Mill", 0, cPoint(5, 5));
  const struct {
    const char* name;
    bool noNextGoal;
    bool nextWaits;  // else another hero works at it
    bool nextForHero;
    int idle;
  } cases[] = {{"no next goal", false, false, false, 1},
               {"next goal for the unit", false, true, true, 0},
               {"second argument true", true, true, false, 0}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    base->attachUnit(hero);  // parked, so free for the next goal
    const auto goal = boost::make_shared<Goal>(mill, cGameResources());
    const auto next = boost::make_shared<Goal>(mill, cGameResources());
    // A goal left as it was made counts as waiting and can be given out. One already set to
    // Working must be passed over and keep its state.
    if (!test.nextWaits) next->setState(Goal::Working);
    GameController& controller = game_.getController();
    GameControllerAccess::goals(controller) = {goal, next};
    hero->setGoal(goal);
    auto item = boost::make_shared<IdleProbe>("I", log_);
    // The hero's own goal leaves the controller's list in all three cases. Without a free next
    // goal onIdle() runs once; with one, the hero gets it and it becomes Assigned. When the second
    // argument is true neither happens: idle stays 0 and the waiting goal stays Waiting.
    item->updateActiveGoal(hero, test.noNextGoal);
    EXPECT_EQ(controller.getGoals(), (std::list<boost::shared_ptr<Goal>>{next}));
    EXPECT_EQ(item->idle, test.idle);
    EXPECT_EQ(hero->getGoal(), test.nextForHero ? next : boost::shared_ptr<Goal>());
    EXPECT_EQ(next->getState(), test.nextForHero ? Goal::Assigned : test.nextWaits ? Goal::Waiting : Goal::Working);
    // Frees the hero from the goal just handed out, so the next case can give it a new one.
    if (hero->getGoal()) hero->resetGoal();
  }
  GameControllerAccess::goals(game_.getController()) = {boost::make_shared<Goal>(mill, cGameResources())};
  auto item = boost::make_shared<IdleProbe>("I", log_);
  // After the loop the hero has no goal, and the call throws. The goal put into the list just
  // before must still be there, so the error comes before the list is changed.
  EXPECT_EQ(test::thrownText([&] { item->updateActiveGoal(hero, false); }),
            "ActionItem::updateActiveGoal(): active goal is 0");
  EXPECT_EQ(game_.getController().getGoals().size(), 1u);
}

TEST_F(ActionItemTest, ProgressBarStandsOverItsUnit) {
  const UnitPtr hero = level_.add(L"Hero", 0, cPoint(3, 3));
  auto item = boost::make_shared<test::ProbeItem>("P", log_);
  item->progressOn(hero);
  cUnitProgress* bar = item->getProgressBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getParent(), level_.levelView);
  // The bar is placed at the unit's position plus the offset from its unit file: 5 to the right
  // and -20 in y.
  EXPECT_EQ(bar->getPosition(), game_.getUnitPosition(hero) + Engine::cVector2(5.0f, -20.0f));
  EXPECT_TRUE(bar->getVisibleFlag());
  // The item hands every value to the bar as it is: above the maximum the bar
  // is full, below 0 it does what a bar given that value does.
  for (float value : {4.0f, 15.0f, -3.0f}) {
    SCOPED_TRACE(value);
    // A second bar loaded from the same text as ui/unitprogress.xml gives the expected numbers, so
    // the check for -3 needs no fixed value of its own. For 15 the maximum of 10 is also checked
    // directly.
    cUnitProgress same(nullptr, false);
    same.loadXML(test::parseXml("<Bar ProgressMaxValue=\"10\"><Substrate size=\"5 6\"/></Bar>"));
    same.setProgress(value);
    item->setProgress(value);
    EXPECT_FLOAT_EQ(bar->getValue(), same.getValue());
    EXPECT_FLOAT_EQ(bar->getProgress(), same.getProgress());
    if (value > 10.0f) {
      EXPECT_FLOAT_EQ(bar->getValue(), 10.0f);
    }
  }
  item->progressOff();
  EXPECT_EQ(item->getProgressBar(), nullptr);
  item->setProgress(2.0f);  // without a bar: nothing

  const UnitPtr mill = level_.add(L"Mill", 0, cPoint(1, 1));
  EXPECT_EQ(test::thrownText([&] { item->progressOn(mill); }),
            "ActionItem::progressOn(): unit's view type is not defined");
  const UnitPtr gone = level_.add(L"Hero", 0, cPoint(5, 5));
  // The unit leaves the level after it was added, so it still has its type and unit file. A
  // missing bar therefore comes from its having left, not from the error seen with the mill.
  gone->disappear();
  item->progressOn(gone);
  EXPECT_EQ(item->getProgressBar(), nullptr) << "no bar over a unit that left the level";
  // Nor over the stand-in a resumed record reads for such a unit (no view at all).
  cSaveStream none;
  cSaveStream::writeInt(none, -1);
  none.seek(0, 0);
  item->progressOn(ActionItem::readUnit(none, {}, false));
  EXPECT_EQ(item->getProgressBar(), nullptr);
}
