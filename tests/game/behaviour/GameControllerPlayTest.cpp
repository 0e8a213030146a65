// The demo level played from clicks to finished work: a mill upgrade, an
// obstacle removed, a fire put out and a repair, each by the real recipes and
// items, frame after frame.
#include "game/behaviour/GameController.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "game/behaviour/Goal.h"
#include "game/model/Game.h"
#include "game/scene/UnitView.h"
#include "game/scene/UnitViewDescCache.h"
#include "host/FakeClock.h"
#include "support/StepTimer.h"
#include "support/game/DemoLevel.h"
#include "support/game/LevelRig.h"

namespace {

// Extends the demo level's files with a one-by-one idle view for eight unit types and three small
// interface layouts. A unit type that should get such a view has to be named in this list.
test::GameDataFiles playFiles() {
  test::GameDataFiles files = test::demoLevelFiles();
  for (const char* name : {"Camp", "Sawmill", "Cottage", "Boulder", "Track", "BrickPile", "Goat", "Willow"}) {
    files.extra.emplace_back(std::string("Units/") + name + ".xml",
                             "<D><ViewStates><S Name=\"idle\" size=\"1 1\"/></ViewStates></D>");
  }
  files.extra.emplace_back("ui/unitprogress.xml", "<Bar ProgressMaxValue=\"100\"/>");
  files.extra.emplace_back("Common/upgradeButton.xml", "<B size=\"9 1\"/>");
  files.extra.emplace_back("Common/upgradeIndicators.xml", "<I><P size=\"9 1\"/></I>");
  return files;
}

// Walks the units in the order of getUnitsByType() and returns the first of the given type that
// pick accepts, or a null pointer when none fits. Since pick is a plain function pointer, the
// lambdas passed to it cannot capture anything.
UnitPtr find(Game& game, const wchar_t* type, bool (*pick)(const UnitPtr&)) {
  for (const auto& entry : game.getUnitsByType()) {
    if (entry.second->getTypeName() == type && pick(entry.second)) return entry.second;
  }
  return UnitPtr();
}

} // namespace

TEST(GameControllerPlay, ClicksOnTheDemoLevelEndInFinishedWork) {
  // The description cache is one shared instance that outlives the test. It is emptied here and
  // again at the end so that descriptions read from these files do not mix with those of other
  // tests.
  UnitViewDescCache::instance().clear();
  test::LevelRig level(playFiles());
  host::FakeClock clock;
  test::StepTimer timer(clock, 0.1f);
  Game& game = level.start();
  game.startLevel(1);
  GameController& controller = game.getController();
  controller.startLevel();
  const UnitPtr mill = find(game, L"Sawmill", [](const UnitPtr&) { return true; });
  // A boulder bound to a cataclysm index is passed over; -1 means that it is bound to none.
  const UnitPtr boulder = find(game, L"Boulder", [](const UnitPtr& u) { return u->getAppearOnCataclysm() == -1; });
  const UnitPtr burning = find(game, L"Cottage", [](const UnitPtr& u) { return u->isBurning(); });
  const UnitPtr damaged = find(game, L"Cottage", [](const UnitPtr& u) { return u->isDamaged(); });
  // Both cottages come from the same type and differ only in their state, so they have to be
  // looked up before any work changes it.
  ASSERT_TRUE(mill && boulder && burning && damaged);

  controller.onUnitClicked(boulder->getView());
  controller.onUnitClicked(burning->getView());
  controller.onUnitClicked(damaged->getView());
  ASSERT_EQ(controller.getGoals().size(), 3u);
  // Tests the condition before each update, so a condition that already holds costs 0 frames. The
  // limit of 3000 keeps stuck work from hanging the test, and callers demand a result below it.
  const auto run = [&](const std::function<bool()>& done) {
    int frames = 0;
    for (; frames < 3000 && !done(); ++frames) game.update();
    return frames;
  };
  // The goals list must be empty too: the effects on the three units alone would not show that
  // their orders had ended.
  const int frames = run([&] {
    return boulder->isDisappeared() && !burning->isBurning() && !damaged->isDamaged() && controller.getGoals().empty();
  });
  EXPECT_LT(frames, 3000);
  EXPECT_TRUE(boulder->isCompleted());
  EXPECT_TRUE(boulder->isDisappeared());
  EXPECT_FALSE(burning->isBurning());
  EXPECT_FALSE(damaged->isDamaged());
  EXPECT_EQ(burning->getState(), USTATE_IDLE);
  EXPECT_EQ(damaged->getState(), USTATE_IDLE);
  // The three jobs alone must not win the level, otherwise the later check after the upgrade would
  // prove nothing.
  EXPECT_FALSE(game.isFinished());

  // The mill's upgrade reaches the level's one aim: the level is won.
  controller.onUpgradeClicked(mill->getView());
  // The list was empty before this click, so the single goal is the mill's.
  ASSERT_EQ(controller.getGoals().size(), 1u);
  EXPECT_LT(run([&] { return mill->getLevel() == 1; }), 3000);
  EXPECT_TRUE(controller.getGoals().empty());
  EXPECT_TRUE(game.isFinished());
  level.stop();
  UnitViewDescCache::instance().clear();
}
