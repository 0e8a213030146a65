// The unit view inside a running level: placement from the level's field, the
// upgrade button's look against the stock and its wiring to the tooltips and
// the goal controller, state sounds once the level runs, and a view that goes
// with its unit while the stock lives on.
#include "game/scene/UnitView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Profiles.h"
#include "engine/ui/LightButton.h"
#include "engine/ui/View.h"
#include "fakes/FakeGameController.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/TutorialTip.h"
#include "game/scene/GameSounds.h"
#include "game/scene/TooltipManager.h"
#include "game/scene/TooltipView.h"
#include "game/scene/Tutorial.h"
#include "support/ErrorLog.h"
#include "support/SoundFixtures.h"
#include "support/UiInputRig.h"
#include "support/game/LevelRig.h"
#include "support/game/ModalTips.h"
#include "game/states/PlayState.h"
#include "host/FakeClock.h"
#include "support/StepTimer.h"

namespace {

test::GameDataFiles unitViewLevelFiles() {
  test::GameDataFiles files;
  files.resources = "<Resources><R Name=\"Money\"/></Resources>";
  files.units =
      "<Units><Unit Name=\"Mill\" Category=\"mill\"><Upgrades><L/>"
      "<L><UpIn><R Name=\"Money\" Count=\"10\"/></UpIn></L><L/><L/></Upgrades></Unit>"
      "<Unit Name=\"Cow\" Category=\"animal\"/></Units>";
  files.extra.emplace_back("GameSounds.xml",
                           "<Sounds><S id=\"grind\" path=\"s.wav\"/><S id=\"moo\" path=\"s.wav\"/>"
                           "<S id=\"tick\" path=\"s.wav\"/></Sounds>");
  files.extra.emplace_back("s.wav", test::squareWav(8000, 0.05, 0));
  files.extra.emplace_back("Units/Mill.xml",
                           "<D upgradeButtonOffset=\"7 7\"><ViewStates>"
                           "<S Name=\"idle\" size=\"40 40\" posoffset=\"3 4\" deep_offset=\"0.5\"/>"
                           "<S Name=\"work\" size=\"40 40\" sound_id=\"grind\"/>"
                           "<S Name=\"turns\" PlayCycles=\"1\"><A Name=\"a\" size=\"40 40\" anim_length=\"0.5\""
                           " Cycles=\"1 2\" sound_id=\"grind\"/><B Name=\"b\" size=\"40 40\" anim_length=\"0.5\""
                           " Cycles=\"1 2\" sound_id=\"tick\"/></S></ViewStates>"
                           "<UpStatesMatrix><R idle=\"idle\" produce=\"work\"/>"
                           "<R idle=\"idle\" produce=\"work\" harvest=\"turns\"/>"
                           "</UpStatesMatrix></D>");
  files.extra.emplace_back("Units/Cow.xml", "<D><ViewStates><S Name=\"idle\" size=\"1 1\" sound_id=\"moo\"/></ViewStates>"
                                            "<UpStatesMatrix><R idle=\"idle\" produce=\"idle\"/></UpStatesMatrix></D>");
  files.extra.emplace_back("Common/upgradeButton.xml", "<B Visible=\"1\" size=\"90 1\"/>");
  files.extra.emplace_back("Common/upgradeIndicators.xml", "<I><P/><P/><P/></I>");
  return test::withLevelLayouts(files);
}

class UnitViewLevelTest : public testing::Test {
protected:
  UnitViewLevelTest() : level(unitViewLevelFiles()), game(level.start()) {
    test::errorLogText();
    level.levelView->enable();
  }

  cGameResources money(int amount) {
    cGameResources resources;
    resources.insert(level.config.getResourceNames().getId(L"Money"), amount);
    return resources;
  }

  // A mill of level 1 whose view counts its clicks and releases.
  UnitPtr countedMill() {
    const UnitPtr mill = level.add(L"Mill", 1, cPoint(3, 2));
    mill->getView()->clickSignal.connect([this](Engine::cView*) { ++clicks; });
    mill->getView()->releaseSignal.connect([this](Engine::cView*) { ++releases; });
    return mill;
  }

  test::LevelRig level;
  Game& game;
  test::ModalTips tips;
  int clicks = 0, releases = 0;
};

} // namespace

TEST_F(UnitViewLevelTest, PlacementFollowsTheUnitOnTheField) {
  const UnitPtr mill = level.add(L"Mill", 1, cPoint(3, 2));
  cUnitView& view = *mill->getView();
  const auto expectPlaced = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(view.getPosition(), game.getUnitViewPosition(mill) + Engine::cVector2(3.0f, 4.0f));
    EXPECT_FLOAT_EQ(view.getDeep(), 5000.0f + game.getUnitPosition(mill).y + 0.5f);
  };
  expectPlaced("added");
  mill->setCellOffset(Engine::cVector2(6.0f, 8.0f));
  expectPlaced("moved in its cell");
  // A lifted unit is drawn higher but keeps its cell's depth.
  mill->setHeight(30.0f);
  expectPlaced("lifted");
  view.setLayer(4);
  EXPECT_FLOAT_EQ(view.getDeep(), 4000.0f + game.getUnitPosition(mill).y + 0.5f);
}

TEST_F(UnitViewLevelTest, UpgradeButtonStaysClickableAndLooksPayableWhenTheStockCanPay) {
  const UnitPtr mill = level.add(L"Mill", 1, cPoint(3, 2));
  auto tip = std::make_unique<TutorialTip>(mill);
  tip->eventType = 4;
  tip->tipType = 1;  // the modal screen, whose stand-in records it
  tip->text = L"Upgrade it";
  mill->getTutorialTips().push_back(std::move(tip));
  Engine::cLightButton* button = mill->getView()->getUpgradeButton();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->hasInactiveLook());
  EXPECT_TRUE(button->isEnabled());

  // Every input of the button names the unit's view, whatever its look.
  const cTooltipView* upgradeTip = TooltipManager::instance()->getTip(TooltipManager::UpgradeTip);
  button->pressSignal(button);
  EXPECT_TRUE(upgradeTip->getVisibleFlag());
  button->releaseSignal(button);
  EXPECT_FALSE(upgradeTip->getVisibleFlag());
  button->clickSignal(button);
  // The click is an upgrade order, evaluated and refused here (no base to
  // upgrade from), and no unit click: that would queue a goal on the mill.
  EXPECT_TRUE(game.getController().getGoals().empty());
  EXPECT_FALSE(mill->isReserved());

  game.addResources(money(9));
  EXPECT_TRUE(button->hasInactiveLook());
  EXPECT_FALSE(tips.isUp());
  game.addResources(money(1));
  EXPECT_FALSE(button->hasInactiveLook());
  EXPECT_EQ(tips.close(), L"Upgrade it");
  EXPECT_TRUE(mill->getTutorialTips().empty());
  cTutorial::instance().hideTip();  // the blocking its event set

  // Payable, but the unit is busy.
  mill->setState(USTATE_PRODUCE);
  EXPECT_TRUE(button->hasInactiveLook());
  game.addResources(money(5));
  EXPECT_TRUE(button->hasInactiveLook());
  mill->setState(USTATE_IDLE);
  EXPECT_FALSE(button->hasInactiveLook());
}

// The upgrade button's tip holds back every unit click until the button is
// clicked, so it waits while the button is hidden: a mill not built yet.
TEST_F(UnitViewLevelTest, UpgradeTipWaitsUntilItsButtonShows) {
  const UnitPtr mill = level.add(L"Mill", 0, cPoint(3, 2));
  auto tip = std::make_unique<TutorialTip>(mill);
  tip->eventType = 4;
  tip->tipType = 1;
  tip->text = L"Upgrade it";
  mill->getTutorialTips().push_back(std::move(tip));
  Engine::cLightButton* button = mill->getView()->getUpgradeButton();
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->getVisibleFlag());
  game.addResources(money(10));
  EXPECT_FALSE(button->hasInactiveLook()) << "the level-0 upgrade costs nothing";
  EXPECT_FALSE(tips.isUp());
  EXPECT_FALSE(cTutorial::instance().isBlocking());
  EXPECT_EQ(mill->getTutorialTips().size(), 1u) << "kept for later";

  // Built: the button shows, and the stock pays its next upgrade at once.
  mill->setLevel(1, USTATE_IDLE);
  EXPECT_TRUE(button->getVisibleFlag());
  EXPECT_EQ(tips.close(), L"Upgrade it");
  cTutorial::instance().hideTip();
}

TEST_F(UnitViewLevelTest, StateSoundsPlayOnceTheLevelRunsAndNeverForAnimals) {
  cGameSounds sounds;
  const UnitPtr mill = level.add(L"Mill", 1, cPoint(3, 2));
  const UnitPtr cow = level.add(L"Cow", 0, cPoint(5, 2));
  mill->setState(USTATE_PRODUCE);
  EXPECT_FLOAT_EQ(sounds.getCooldown("grind"), 0.0f) << "still loading";
  mill->setState(USTATE_IDLE);

  // The load screen's end sets the level running; leaving the level ends it.
  CPlayState& play = CPlayState::instance();
  Engine::cProfiles::setProp<int>(L"CurrentMap", 6);  // a page that changes no music
  play.onLoaded();
  ASSERT_TRUE(play.isLevelRunning());
  cow->setState(USTATE_PRODUCE);
  EXPECT_FLOAT_EQ(sounds.getCooldown("moo"), 0.0f);
  mill->setState(USTATE_PRODUCE);
  EXPECT_FLOAT_EQ(sounds.getCooldown("grind"), 0.2f);
  play.Cleanup();
  EXPECT_FALSE(play.isLevelRunning());
}

TEST_F(UnitViewLevelTest, EachCycledSubStatePlaysItsOwnSoundWhenItIsShown) {
  cGameSounds sounds;
  host::FakeClock clock;
  test::StepTimer timer{clock, 0.25f};
  const UnitPtr mill = level.add(L"Mill", 1, cPoint(3, 2));
  CPlayState& play = CPlayState::instance();
  Engine::cProfiles::setProp<int>(L"CurrentMap", 6);  // a page that changes no music
  play.onLoaded();
  ASSERT_TRUE(play.isLevelRunning());
  mill->setState(USTATE_HARVEST);
  EXPECT_FLOAT_EQ(sounds.getCooldown("grind"), 0.2f) << "the first sub-state's sound";
  EXPECT_FLOAT_EQ(sounds.getCooldown("tick"), 0.0f);
  // One animation length (0.5 s) later the second sub-state shows with its own sound.
  int frames = 0;
  while (sounds.getCooldown("tick") == 0.0f && frames < 8) {
    mill->getView()->update();
    ++frames;
  }
  EXPECT_EQ(frames, 2) << "the timer runs out on the second quarter second";
  EXPECT_FLOAT_EQ(sounds.getCooldown("tick"), 0.2f);
  play.Cleanup();
}

TEST_F(UnitViewLevelTest, StockChangeAfterTheViewWentReachesNothing) {
  const UnitPtr mill = level.add(L"Mill", 1, cPoint(3, 2));
  auto tip = std::make_unique<TutorialTip>(mill);
  tip->eventType = 4;
  tip->tipType = 1;
  mill->getTutorialTips().push_back(std::move(tip));
  ASSERT_NE(mill->getView()->getUpgradeButton(), nullptr);
  mill->disappear();
  Engine::cView::processDeferredDeletes();
  EXPECT_EQ(mill->getView(), nullptr);
  // The freed view must not be called (the sanitizer build sees it).
  game.addResources(money(10));
  EXPECT_FALSE(tips.isUp());
}

// The player holds the mouse on a unit while its look changes (a cycling
// state, production starting): the release still clicks it, and a queued
// upgrade keeps its dimmed look.
TEST_F(UnitViewLevelTest, PressHeldAcrossALookChangeStillClicksAndKeepsTheQueuedLook) {
  test::UiInputRig input;
  const UnitPtr mill = countedMill();
  cUnitView& view = *mill->getView();
  input.moveTo(view.getPosition().x, view.getPosition().y);
  input.frame(2);
  input.press();
  input.frame(2);
  ASSERT_EQ(view.getState(), Engine::cButtonPrototype::STATE_PRESSED);
  view.setInactiveLook(true);  // the controller's "upgrade queued"
  mill->setState(USTATE_PRODUCE);
  EXPECT_EQ(view.getState(), Engine::cButtonPrototype::STATE_PRESSED);
  EXPECT_TRUE(view.hasInactiveLook());
  input.release();
  input.frame(2);
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(clicks, 1);
  mill->setState(USTATE_IDLE);
  EXPECT_TRUE(view.hasInactiveLook()) << "until the controller lifts it";
}

// Holding the mouse on a unit (to read its tip) gives the order with the
// release on the unit, as any button clicks on release; a press slid off the
// unit before its release gives none.
TEST_F(UnitViewLevelTest, ReleaseOnTheUnitOrdersAndOneSlidOffDoesNot) {
  test::UiInputRig input;
  const UnitPtr mill = countedMill();
  cUnitView& view = *mill->getView();
  const struct {
    const char* name;
    float slide;  // pixels to the right between the hold and the release
    int clicks;
  } cases[] = {{"released on the unit after a hold", 0.0f, 1}, {"slid off, then released", 300.0f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clicks = releases = 0;
    const Engine::cVector2 at = view.getPosition();
    input.moveTo(at.x, at.y);
    input.frame(2);
    input.press();
    input.frame(20);
    ASSERT_EQ(view.getState(), Engine::cButtonPrototype::STATE_PRESSED);
    input.moveTo(at.x + c.slide, at.y);
    input.frame(2);
    input.release();
    input.frame(2);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(clicks, c.clicks);
  }
}
