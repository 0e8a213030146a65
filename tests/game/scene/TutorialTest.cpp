// The tutorial over a small level: when timed, click and waiting tips are due,
// the time standing under a pointer tip, the three ways of showing a tip, the
// blocking of event 4, removal, reset and the tip view's enabling.
#include "game/scene/Tutorial.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>  // alarm

#include <boost/make_shared.hpp>

#include "engine/platform/Logic.h"
#include "game/model/Aim.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/TutorialTip.h"
#include "game/model/Unit.h"
#include "game/scene/GoalArrow.h"
#include "game/scene/MiniBriefing.h"
#include "game/scene/TutorTipView.h"
#include "game/scene/UnitView.h"
#include "engine/ui/MultiText.h"
#include "support/FakeGraphics.h"
#include "support/HangGuard.h"
#include "support/game/LevelRig.h"
#include "support/game/ModalTips.h"

namespace {

using Texts = std::vector<std::wstring>;

test::GameDataFiles tutorialLevelFiles() {
  test::GameDataFiles files;
  files.resources = "<Resources><R Name=\"Money\"/></Resources>";
  files.units =
      "<Units><Unit Name=\"Mill\" Category=\"mill\"><Upgrades><L/>"
      "<L><ResOut><R Name=\"Money\" Count=\"1\"/></ResOut></L><L/></Upgrades></Unit>"
      "<Unit Name=\"Plant\" Category=\"plant\"><Upgrades><L><UpIn><R Name=\"Money\" Count=\"5\"/></UpIn></L>"
      "<L/></Upgrades></Unit></Units>";
  const char* description =
      "<D upgradeButtonOffset=\"-1000 -1000\"><ViewStates><S Name=\"idle\" size=\"1 1\"/></ViewStates>"
      "<UpStatesMatrix><R idle=\"idle\"/><R idle=\"idle\"/><R idle=\"idle\"/></UpStatesMatrix></D>";
  files.extra.emplace_back("Units/Mill.xml", description);
  files.extra.emplace_back("Units/Plant.xml", description);
  files.extra.emplace_back("UI/MiniBreafing.xml", "<Popup Enable=\"1\" ShowTime=\"3\"><Text/></Popup>");
  files.extra.emplace_back("UI/ModalTutorView.xml", "<Tip size=\"100 50\"><Pointer/></Tip>");
  files.extra.emplace_back("UI/GoalArrow.xml", "<Arrow PointerPeriod=\"1\"/>");
  files.extra.emplace_back("Common/upgradeIndicators.xml", "<I><P/><P/><P/></I>");
  return test::withLevelLayouts(files);
}

class TutorialTest : public testing::Test {
protected:
  TutorialTest() : level(tutorialLevelFiles()), game(level.start()), mill(level.add(L"Mill", 1, cPoint(3, 2))) {
  }
  ~TutorialTest() override {
    // The text popups the shown tips made; the rig deletes what is queued.
    const Engine::cViewSet active = Engine::getUpdateSet();
    for (Engine::cView* view : active) {
      if (dynamic_cast<cMiniBriefing*>(view) != nullptr) Engine::cView::deleteLater(view);
    }
  }

  // A tip of the unit, filed with the tutorial as the unit's loader does.
  TutorialTip* addTip(const UnitPtr& unit, int tipType, int eventType, const wchar_t* text, float start = 0.0f) {
    auto tip = std::make_unique<TutorialTip>(unit);
    tip->tipType = tipType;
    tip->eventType = eventType;
    tip->text = text;
    tip->start = start;
    TutorialTip* raw = tip.get();
    unit->getTutorialTips().push_back(std::move(tip));
    tutorial.addTip(raw);
    return raw;
  }

  // The texts of the modal tips shown so far: a tip up is read and closed by
  // its OK, as the player would before the level goes on.
  const Texts& modal() {
    if (tips.isUp()) shown.push_back(tips.close());
    return shown;
  }

  test::LevelRig level;
  Game& game;
  test::FakeGraphics graphics;
  cTutorial& tutorial = cTutorial::instance();
  UnitPtr mill;
  test::ModalTips tips;
  Texts shown;
};

// Made before every function-local static, so it goes after them all.
UnitPtr unitKeptToTheEnd;

} // namespace

// A program ended by exit() with a level in play (Xlib's own handler of a lost
// display does that): the tutorial, a function-local static, goes before the
// level, whose units then hand their tips back.
TEST(TutorialDeathTest, UnitsThatOutliveTheTutorialLetTheProgramEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // A walk through a list freed already may never end: a hang guard.
        alarm(test::kHangGuardSeconds);
        unitKeptToTheEnd = boost::make_shared<cUnit>(0);
        for (int eventType : {0, 5}) {
          auto tip = std::make_unique<TutorialTip>(unitKeptToTheEnd);
          tip->tipType = 2;
          tip->eventType = eventType;
          cTutorial::instance().addTip(tip.get());
          unitKeptToTheEnd->getTutorialTips().push_back(std::move(tip));
        }
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(TutorialTest, TimedTipsShowOnePerFrameTheLaterFiledFirst) {
  addTip(mill, 1, 0, L"a", 1.0f);
  addTip(mill, 1, 0, L"b", 1.0f);
  addTip(mill, 1, 0, L"early", 0.5f);
  tutorial.update(0.4f);
  EXPECT_TRUE(modal().empty());
  tutorial.update(0.6f);  // all three due: one per frame
  EXPECT_EQ(Texts{L"early"}, modal());
  for (int frame = 0; frame < 3; ++frame) {
    tutorial.update(0.0f);
    modal();
  }
  EXPECT_EQ((Texts{L"early", L"b", L"a"}), modal());
  // Shown timed tips stay filed, flagged.
  ASSERT_EQ(3u, tutorial.getTimedTips().size());
  for (const TutorialTip* tip : tutorial.getTimedTips()) EXPECT_TRUE(tip->shown);
}

TEST_F(TutorialTest, TimeStandsWhileAPointerTipIsUp) {
  addTip(mill, 2, 0, L"point", 1.0f);
  addTip(mill, 1, 0, L"after", 1.5f);
  tutorial.update(1.0f);
  ASSERT_EQ(mill, tutorial.getTipUnit());
  tutorial.update(5.0f);
  EXPECT_FLOAT_EQ(1.0f, tutorial.getTime());
  EXPECT_TRUE(modal().empty());
  tutorial.hideTip();
  tutorial.update(0.5f);
  EXPECT_EQ(Texts{L"after"}, modal());
}

TEST_F(TutorialTest, ClickTipsShowAtTheConfiguredClick) {
  struct Case {
    int eventType;
    int clicksNeeded;
  };
  for (const Case c : {Case{2, 2}, Case{3, 1}, Case{2, 1}, Case{3, 2}}) {
    SCOPED_TRACE("event " + std::to_string(c.eventType) + " at click " + std::to_string(c.clicksNeeded));
    level.config.TutorialClicksNumber = c.clicksNeeded;
    shown.clear();
    addTip(mill, 1, c.eventType, L"click");
    for (int click = 1; click < c.clicksNeeded; ++click) EXPECT_FALSE(mill->showTutorialTip(c.eventType));
    EXPECT_TRUE(modal().empty());
    EXPECT_TRUE(mill->showTutorialTip(c.eventType));
    EXPECT_EQ(Texts{L"click"}, modal());
    EXPECT_TRUE(mill->getTutorialTips().empty());
  }
}

TEST_F(TutorialTest, WaitingTipShowsOnceItsUnitCanBeServed) {
  addTip(mill, 1, 5, L"serve");
  mill->setBurning(true);
  tutorial.update(0.25f);
  EXPECT_TRUE(modal().empty()) << "burning";
  mill->setBurning(false);
  mill->setState(USTATE_PRODUCE);
  tutorial.update(0.25f);
  EXPECT_TRUE(modal().empty()) << "busy";
  mill->setState(USTATE_IDLE);
  tutorial.update(0.1f);
  EXPECT_TRUE(modal().empty()) << "between two checks";
  tutorial.update(0.15f);
  EXPECT_EQ(Texts{L"serve"}, modal());
  EXPECT_TRUE(tutorial.getUnitEventTips().empty());
  EXPECT_TRUE(mill->getTutorialTips().empty()) << "its unit deleted it";
}

TEST_F(TutorialTest, WaitingTipsOfUnreachableOrUnpaidUnitsWait) {
  const UnitPtr plant = level.add(L"Plant", 0, cPoint(6, 4));
  cGameResources cost;
  cPoint cell;
  const UnitProblem problem = game.getController().getUnitProblem(plant, cost, &cell);
  ASSERT_TRUE(problem == UnitProblem::NoPath || problem == UnitProblem::NotEnoughResources)
      << static_cast<int>(problem);
  addTip(plant, 1, 5, L"plant");
  addTip(mill, 1, 5, L"first mill");
  addTip(level.add(L"Mill", 1, cPoint(8, 2)), 1, 5, L"second mill");
  tutorial.update(0.25f);
  EXPECT_EQ(Texts{L"first mill"}, modal()) << "one per check";
  tutorial.update(0.25f);
  tutorial.update(0.25f);
  EXPECT_EQ((Texts{L"first mill", L"second mill"}), modal());
  EXPECT_EQ(1u, tutorial.getUnitEventTips().size());
}

TEST_F(TutorialTest, ShowsEachTipTypeItsOwnWay) {
  Aim aim;
  new cGoalArrow(Engine::cVector2(10, 10), level.levelView, &aim);
  // 0: a text popup.
  EXPECT_TRUE(tutorial.showTip(addTip(mill, 0, 1, L"popup")));
  EXPECT_TRUE(cGoalArrow::getArrows().empty()) << "a shown tip sends the goal arrows away";
  int popups = 0;
  for (Engine::cView* view : Engine::getUpdateSet()) {
    if (auto* popup = dynamic_cast<cMiniBriefing*>(view)) popups += popup->getText().getText() == L"popup";
  }
  EXPECT_EQ(1, popups);
  EXPECT_FALSE(tutorial.getTipUnit());
  // 1: the modal screen.
  EXPECT_TRUE(tutorial.showTip(addTip(mill, 1, 1, L"modal")));
  EXPECT_EQ(Texts{L"modal"}, modal());
  EXPECT_FALSE(tutorial.isBlocking());
  // 2: the pointer tip at the unit's view, blocking for event 4.
  EXPECT_TRUE(tutorial.showTip(addTip(mill, 2, 4, L"pointer")));
  EXPECT_EQ(mill, tutorial.getTipUnit());
  EXPECT_TRUE(tutorial.isBlocking());
  cTutorTipView& view = tutorial.getTipView();
  EXPECT_TRUE(view.isVisible());
  EXPECT_TRUE(view.isEnabled());
  EXPECT_EQ(L"pointer", view.getText());
  EXPECT_FALSE(tutorial.showTip(addTip(mill, 1, 1, L"refused"))) << "nothing over a pointer tip";
  tutorial.hideTip();
  EXPECT_FALSE(tutorial.getTipUnit());
  EXPECT_FALSE(tutorial.isBlocking());
  EXPECT_FALSE(view.isVisible());
  // Any other type.
  try {
    tutorial.showTip(addTip(mill, 3, 1, L"unknown"));
    FAIL() << "no error";
  } catch (const std::string& error) {
    EXPECT_EQ("cTutorial::showTip(): unknown type of tip: 3", error);
  }
}

// A tip whose event comes once (the base has landed, an animal is saved) and
// finds a pointer tip up is not lost, however the two fall in time: it shows
// in the first frame after the pointer tip has ended, once, and its unit then
// deletes it.
TEST_F(TutorialTest, OneTimeEventTipUnderAPointerTipShowsWhenItEnds) {
  ASSERT_TRUE(tutorial.showTip(addTip(mill, 2, 5, L"pointer")));
  addTip(mill, 1, 1, L"landed");
  EXPECT_FALSE(mill->showTutorialTip(1));
  tutorial.update(0.5f);
  EXPECT_TRUE(modal().empty()) << "not over the pointer tip";
  tutorial.hideTip();
  tutorial.update(0.0f);
  EXPECT_EQ(Texts{L"landed"}, modal());
  for (int frame = 0; frame < 3; ++frame) {
    tutorial.update(0.1f);
    modal();
  }
  EXPECT_EQ(Texts{L"landed"}, modal()) << "shown once";
  for (const auto& tip : mill->getTutorialTips()) EXPECT_NE(L"landed", tip->text) << "its unit deleted it";
}

// A tip the tutorial holds or queues and that its unit deletes by itself (shown
// through the unit once the pointer tip has gone, or removed outright) leaves
// every list of the tutorial: nothing later reaches the deleted record.
TEST_F(TutorialTest, TipItsUnitDeletesLeavesTheTutorial) {
  struct Case {
    const char* name;
    int eventType;
    bool shownByItsUnit;  // else removed by its unit while still held or queued
  };
  const Case cases[] = {
      {"held one-time tip shown again through its unit", 1, true},
      {"held one-time tip removed by its unit", 1, false},
      {"timed tip removed by its unit", 0, false},
      {"waiting tip removed by its unit", 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tutorial.reset();
    shown.clear();
    ASSERT_TRUE(tutorial.showTip(addTip(mill, 2, 4, L"pointer")));
    TutorialTip* tip = addTip(mill, 1, c.eventType, L"once", 100.0f);
    if (c.eventType == 1) {
      EXPECT_FALSE(mill->showTutorialTip(1)) << "held under the pointer tip";
    }
    tutorial.hideTip();
    if (c.shownByItsUnit) {
      ASSERT_TRUE(mill->showTutorialTip(c.eventType));
    } else {
      mill->removeTutorialTip(tip);
    }
    EXPECT_TRUE(tutorial.getHeldTips().empty());
    EXPECT_TRUE(tutorial.getTimedTips().empty());
    EXPECT_TRUE(tutorial.getUnitEventTips().empty());
    for (int frame = 0; frame < 3; ++frame) {
      tutorial.update(0.25f);
      modal();
    }
    EXPECT_EQ(c.shownByItsUnit ? Texts{L"once"} : Texts{}, modal()) << "shown once at most";
  }
}

TEST_F(TutorialTest, PointerTipNeedsItsUnitsView) {
  TutorialTip* tip = addTip(mill, 2, 1, L"nowhere");
  mill->setView(nullptr);
  EXPECT_FALSE(mill->showTutorialTip(1));
  EXPECT_FALSE(tutorial.getTipUnit());
  EXPECT_EQ(tip, mill->getTutorialTips()[0].get());
}

TEST_F(TutorialTest, RemovingATipForgetsItAndEndsOnlyItsUnitsPointer) {
  const UnitPtr other = level.add(L"Mill", 1, cPoint(8, 2));
  TutorialTip* timed = addTip(mill, 2, 0, L"timed", 5.0f);
  TutorialTip* waiting = addTip(mill, 2, 5, L"waiting");
  ASSERT_TRUE(tutorial.showTip(addTip(other, 2, 1, L"up")));
  tutorial.removeTip(timed);
  tutorial.removeTip(waiting);
  EXPECT_TRUE(tutorial.getTimedTips().empty());
  EXPECT_TRUE(tutorial.getUnitEventTips().empty());
  EXPECT_EQ(other, tutorial.getTipUnit()) << "another unit's tip";
  TutorialTip* same = addTip(other, 2, 3, L"same unit");
  tutorial.removeTip(same);
  EXPECT_FALSE(tutorial.getTipUnit());
  EXPECT_FALSE(tutorial.getTipView().isVisible());
}

TEST_F(TutorialTest, ResetForgetsTheLevel) {
  addTip(mill, 1, 0, L"old timed", 0.1f);
  addTip(mill, 1, 5, L"old waiting");
  ASSERT_TRUE(tutorial.showTip(addTip(mill, 0, 1, L"old popup")));
  ASSERT_TRUE(tutorial.showTip(addTip(mill, 2, 4, L"old pointer")));
  ASSERT_EQ(1u, cMiniBriefing::getLive().size());
  cMiniBriefing* popup = *cMiniBriefing::getLive().begin();
  tutorial.reset();
  EXPECT_EQ(1u, Engine::cView::getDeleteQueue().count(popup)) << "the level's text popup goes with it";
  EXPECT_FALSE(tutorial.getTipUnit());
  EXPECT_FALSE(tutorial.isBlocking());
  EXPECT_FALSE(tutorial.getTipView().isVisible());
  tutorial.update(1.0f);
  EXPECT_TRUE(modal().empty());
  // The first look at waiting tips comes after more than 0.2 s.
  tutorial.reset();
  addTip(mill, 1, 5, L"new waiting");
  tutorial.update(0.2f);
  EXPECT_TRUE(modal().empty());
  tutorial.update(0.01f);
  EXPECT_EQ(Texts{L"new waiting"}, modal());
}

TEST_F(TutorialTest, DisabledViewStandsStill) {
  ASSERT_TRUE(tutorial.showTip(addTip(mill, 2, 1, L"pointer")));
  cTutorTipView& view = tutorial.getTipView();
  tutorial.disableView(true);
  EXPECT_FALSE(view.isEnabled());
  EXPECT_EQ(0u, Engine::getUpdateSet().count(&view));
  tutorial.disableView(false);
  EXPECT_TRUE(view.isEnabled());
  EXPECT_EQ(1u, Engine::getUpdateSet().count(&view));
}
