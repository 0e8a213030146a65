// The unit view over the real configuration, units and descriptions the tests
// write: which look each kind of view state gives, the timers of cycling and
// rotating states, visibility and step phase, placement, the upgrade button and
// indicator (with the mended short lists and missing indicators), the goal
// tick, the effect fade and the view's own end. Looks carry their tag in their
// width ("size").
#include "game/scene/UnitView.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include <boost/make_shared.hpp>

#include "engine/core/FileSystem.h"
#include "engine/core/Random.h"
#include "engine/ui/LightButton.h"
#include "engine/ui/Pyro.h"
#include "game/model/GameConfig.h"
#include "game/scene/UnitViewDescCache.h"
#include "host/FakeClock.h"
#include "support/ErrorLog.h"
#include "support/StepTimer.h"
#include "support/game/GameConfigRig.h"

namespace {

using Engine::cVector2;

// Child names in "cycle" are written b, a, c while their widths rise in name order (20, 21, 22),
// so a test can tell sorting by name from document order. The single matrix row ties each unit
// state to a view state. fireIdle names "nothing", which has no entry under ViewStates, to cover a
// state without a look.
const wchar_t* const kHeroDescription =
    L"<D goalTickOffset=\"1 -2\">"
    L"<ViewStates>"
    L"<S Name=\"idle\" size=\"1 1\" anim_length=\"4\" frames_count=\"4\" anim_columns=\"4\" start_frame=\"2\" posoffset=\"3 4\" deep_offset=\"0.5\"/>"
    L"<S Name=\"built\" Complex=\"1\" size=\"2 1\"><P size=\"3 1\" posoffset=\"5 0\"/></S>"
    L"<S Name=\"cycle\" PlayCycles=\"1\"><A Name=\"b\" size=\"21 1\" anim_length=\"0.5\" Cycles=\"2 2\"/>"
    L"<B Name=\"a\" size=\"20 1\" anim_length=\"0.5\" Cycles=\"2 2\"/><C Name=\"c\" size=\"22 1\" anim_length=\"0.5\" Cycles=\"2 2\"/></S>"
    L"<S Name=\"two\" PlayCycles=\"1\"><A Name=\"p\" size=\"25 1\"/><B Name=\"q\" size=\"26 1\"/></S>"
    L"<S Name=\"spin\" Rotate=\"1\"><A Name=\"x\" size=\"30 1\"/><B Name=\"y\" size=\"31 1\"/></S>"
    L"<S Name=\"spinSlow\" Rotate=\"1\"><A Name=\"x\" size=\"32 1\" anim_length=\"0.5\"/>"
    L"<B Name=\"y\" size=\"33 1\" anim_length=\"0.5\"/><C Name=\"z\" size=\"34 1\" anim_length=\"0.5\"/></S>"
    L"<S Name=\"pick\" ById=\"1\"><A Id=\"default\" size=\"40 1\"/><A Id=\"red\" size=\"41 1\"/></S>"
    L"<S Name=\"back\" ById=\"1\" PlayBack=\"1\"><A Id=\"default\" size=\"42 1\"/></S>"
    L"<S Name=\"walk\" FirstStateAngle=\"90\" Simmetric=\"1\" anim_length=\"4\">"
    L"<C size=\"50 1\" anim_length=\"4\"/><C size=\"51 1\" anim_length=\"4\"/><C size=\"52 1\" anim_length=\"4\"/></S>"
    L"<S Name=\"load\"><A Name=\"Mill\" size=\"60 1\"/><B Name=\"Base\" size=\"61 1\"/></S>"
    L"<S Name=\"turn\" ByAngles=\"1\"><C Angle=\"0\" size=\"70 1\"/>"
    L"<C Angle=\"90\" Name=\"up\" Complex=\"1\" size=\"71 1\"><P size=\"72 1\"/></C></S>"
    L"<S Name=\"fx\" size=\"80 1\"><PyroEffects><E pyro_file=\"Effects/fire.ptfx\"/><E pyro_file=\"Effects/fire.ptfx\"/></PyroEffects></S>"
    L"</ViewStates>"
    L"<UpStatesMatrix><R idle=\"idle\" upgrade=\"built\" produce=\"cycle\" harvest=\"spin\" destroy=\"pick\" "
    L"prepare=\"back\" move=\"walk\" carry=\"load\" moveTo=\"turn\" fireIdle=\"nothing\" fireDestroy=\"fx\" "
    L"afterFire=\"two\" damageIdle=\"spinSlow\"/></UpStatesMatrix>"
    L"</D>";

// Buttons at levels 0 and 1 only; indicators for n = 1 only.
const wchar_t* const kBuildingDescription =
    L"<D upgradeButtonOffset=\"7 7\" upgradeIndicatorOffset=\"9 9\">"
    L"<UpgradeButtons><P pos=\"10 0\"/><P pos=\"11 0\"/></UpgradeButtons>"
    L"<UpgradeIndicators><P pos=\"0 0\"/><P pos=\"0 21\"/></UpgradeIndicators>"
    L"<ViewStates><S Name=\"idle\" size=\"1 1\"/></ViewStates></D>";

// Descriptions are written in SetUp() before a test makes its first view. Tests get units from
// unitOf(), give them a view with viewOf(), and then drive the unit; the view is expected to
// follow it.
class UnitViewTest : public testing::Test {
protected:
  // Static, because it runs inside the initializer of the rig member, before the fixture is
  // complete.
  static test::GameDataFiles files() {
    test::GameDataFiles data;
    // One parking row per level of the base.
    data.startPoint = "<StartPoint><Parking><R pos1=\"0 0\"/><R pos1=\"0 0\"/><R pos1=\"0 0\"/>"
                      "<R pos1=\"0 0\"/><R pos1=\"0 0\"/></Parking></StartPoint>";
    // The number of L entries sets the levels a type can reach: four for Mill means levels 0 to 3,
    // so level 3 has nothing further to buy. Base has five, matching the five parking rows above.
    // Cow has no description here; the test that needs its look writes one first.
    data.units =
        "<Units><Unit Name=\"Hero\" Category=\"hero\"/>"
        "<Unit Name=\"Mill\" Category=\"mill\"><Upgrades><L/><L/><L/><L/></Upgrades></Unit>"
        "<Unit Name=\"Base\" Category=\"base\"><Upgrades><L/><L/><L/><L/><L/></Upgrades></Unit>"
        "<Unit Name=\"Plant\" Category=\"plant\"><Upgrades><L/><L/><L/></Upgrades></Unit>"
        "<Unit Name=\"Cow\" Category=\"animal\"/><Unit Name=\"hero\" Category=\"hero\"/></Units>";
    return data;
  }

  // The rig is built before the files are written and the unit types looked up.
  void SetUp() override {
    test::errorLogText();
    rig.build();
    Engine::writeTextFile("Units/Hero.xml", kHeroDescription);
    // Mill and Base get the same description, so where their buttons and indicators differ in the
    // tables below, the difference comes from the unit type and not from the file.
    Engine::writeTextFile("Units/Mill.xml", kBuildingDescription);
    Engine::writeTextFile("Units/Base.xml", kBuildingDescription);
    // This offset goes with a type that has no upgrade button at all, as the "type without button"
    // case expects.
    Engine::writeTextFile("Units/Plant.xml",
                          L"<D upgradeButtonOffset=\"-1000 -1000\"><ViewStates><S Name=\"idle\"/></ViewStates></D>");
    Engine::writeTextFile("Common/upgradeButton.xml", L"<B Visible=\"1\" size=\"90 1\"/>");
    // The widths 91, 92 and 93 tag the pictures at positions 0, 1 and 2, so a test can read from
    // the indicator which one was picked.
    Engine::writeTextFile("Common/upgradeIndicators.xml",
                          L"<I><P size=\"91 1\"/><P size=\"92 1\"/><P size=\"93 1\"/></I>");
    Engine::writeTextFile("Common/goalTick.xml", L"<T size=\"94 1\"/>");
    // Controls only: no particle library draws here.
    Engine::writeTextFile("Effects/fire.ptfx", L"<effect version=\"1\"/>");
    // Rotating states pick their sub-state and delay at random. A fixed seed repeats the same
    // picks on each run, which keeps the test that collects 40 of them from failing by chance.
    Engine::seedRandom(1);
  }

  // The order matters: views go first, since they may still hold parts of cached composites, then
  // the cache drops its view states. The deferred deletes run last so that they also take what
  // those two steps let go.
  void TearDown() override {
    views.clear();
    UnitViewDescCache::instance().clear();
    Engine::cView::processDeferredDeletes();
  }

  // The level is set while the unit has no view yet, so a view made afterwards starts from a unit
  // already at that level. A test of the view's reaction to a level change must call setLevel()
  // again.
  UnitPtr unitOf(const wchar_t* type, int level = 0) {
    auto unit = boost::make_shared<cUnit>(getGameConfig().getUnitTypeId(type));
    unit->setLevel(level, USTATE_IDLE, true);
    return unit;
  }

  // The fixture owns the view. The vector holds pointers, so the returned reference stays valid
  // when later calls make the vector grow.
  cUnitView& viewOf(const UnitPtr& unit) {
    views.push_back(std::make_unique<cUnitView>(nullptr));
    cUnitView& view = *views.back();
    view.setUnit(unit);
    return view;
  }

  // Widths in the descriptions are whole numbers, so the cast loses nothing.
  static int tagOf(const Engine::cControl& control) { return static_cast<int>(control.getSize().x); }

  // Declaration order is needed here: the timer takes the clock, so the clock comes first, and
  // views stands last so that it is destroyed before the rig. With this timer one view.update()
  // counts as 0.25 s, which is the unit for the step counts below.
  test::GameConfigRig rig{files()};
  host::FakeClock clock;
  test::StepTimer timer{clock, 0.25f};
  std::vector<std::unique_ptr<cUnitView>> views;
};

} // namespace

// Each case starts with a fresh unit and view showing the idle look, width 1. A case that expects
// tag 1 after its state change therefore proves that the old look was kept.
TEST_F(UnitViewTest, TakesTheLookOfTheStateForTheUnit) {
  struct Case {
    const char* name;
    eUnitState state;
    int argument;
    float angle;
    const wchar_t* viewStateId;
    int tag;
  };
  // The carry argument is a unit type id. "Base" is the second sub-state of "load", so getting 61
  // and not 60 shows that the argument chose it, not the order.
  const int base = getGameConfig().getUnitTypeId(L"Base");
  const Case cases[] = {
      {"single control", USTATE_IDLE, -1, 0, L"", 1},
      {"composite", USTATE_UPGRADE, -1, 0, L"", 2},
      {"cycles start at the first name", USTATE_PRODUCE, -1, 0, L"", 20},
      {"by id, the unit's id", USTATE_DESTROY, -1, 0, L"red", 41},
      {"direction", USTATE_MOVE, -1, 0, L"", 51},
      {"mirrored direction", USTATE_MOVE, -1, 180, L"", 51},
      {"sub-state of the argument's type", USTATE_CARRY, base, 0, L"", 61},
      {"named group without argument keeps the look", USTATE_CARRY, -1, 0, L"", 1},
      {"composite child at its exact angle", USTATE_MOVE_TO, -1, 90, L"", 71},
      {"prototype at another angle", USTATE_MOVE_TO, -1, 10, L"", 70},
      {"state naming nothing keeps the look", USTATE_FIRE_IDLE, -1, 0, L"", 1},
      {"play back keeps the look", USTATE_PREPARE, -1, 0, L"", 1},
  };
  // "walk" has three symmetric children, which gives four directions of 90 degrees counted down
  // from 90: 90 is width 50, 0 is 51 and -90 is 52. The fourth, 180, has no child and mirrors the
  // one at 0, so both direction cases expect 51.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UnitPtr unit = unitOf(L"Hero");
    unit->setViewStateId(c.viewStateId);
    cUnitView& view = viewOf(unit);
    // Angle and view state id are set before the state, because the state change is what picks the
    // look from them.
    unit->setAngle(c.angle);
    unit->setState(c.state, c.argument);
    EXPECT_EQ(c.tag, tagOf(view));
    EXPECT_EQ(&view, unit->getView());
  }

  // With an empty view state id the "default" alternative is taken, and its id is written back to
  // the unit. The upgrade that follows must then leave the composite's single part, width 3, as
  // the only child.
  const UnitPtr plain = unitOf(L"Hero");
  cUnitView& view = viewOf(plain);
  plain->setState(USTATE_DESTROY);
  EXPECT_EQ(40, tagOf(view));
  EXPECT_EQ(L"default", plain->getViewStateId());
  plain->setState(USTATE_UPGRADE);
  ASSERT_EQ(1u, view.getChildren().size());
  EXPECT_EQ(3, tagOf(*dynamic_cast<Engine::cControl*>(*view.getChildren().begin())));
}

// A carried animal is hidden; its carrier shows its look over its head while
// it carries it, and only then.
TEST_F(UnitViewTest, ACarrierShowsTheAnimalItCarries) {
  // Written before the cow's view is made, since that view takes its idle look from this file.
  Engine::writeTextFile("Units/Cow.xml", L"<D><ViewStates><S Name=\"idle\" size=\"95 1\"/></ViewStates></D>");
  // Counts visible child controls of width 95, the cow's idle tag. Hidden children are skipped, so
  // a look that is kept but switched off counts as gone.
  const auto carriedLooks = [](const cUnitView& view) {
    std::vector<const Engine::cControl*> found;
    for (const Engine::cView* child : view.getChildren()) {
      const auto* control = dynamic_cast<const Engine::cControl*>(child);
      if (control != nullptr && control->isVisible() && tagOf(*control) == 95) found.push_back(control);
    }
    return found;
  };
  const UnitPtr hero = unitOf(L"Hero");
  cUnitView& view = viewOf(hero);
  // Gives the carrier a position away from the origin for the comparison further down.
  view.placeAt(cVector2(100.0f, 200.0f), 0.0f);
  const UnitPtr cow = unitOf(L"Cow");
  cUnitView& cowView = viewOf(cow);
  ASSERT_EQ(95, tagOf(cowView));

  hero->setState(USTATE_CARRY);
  EXPECT_TRUE(carriedLooks(view).empty()) << "carrying goods, no animal";
  // The hero is already in the carry state, and that state was set with no animal attached. It is
  // set again after the attach so that the view chooses its look with the cow present.
  hero->attachUnit(cow);
  cow->setState(USTATE_HIDDEN);
  hero->setState(USTATE_CARRY);
  EXPECT_FALSE(cowView.isVisible());
  const auto shown = carriedLooks(view);
  ASSERT_EQ(shown.size(), 1u);
  // Screen y grows downwards, so a smaller y is higher up.
  EXPECT_LT(shown[0]->getPosition().y, view.getPosition().y) << "over the carrier";
  EXPECT_GT(shown[0]->getDeep(), view.getDeep());
  hero->setState(USTATE_IDLE);
  EXPECT_TRUE(carriedLooks(view).empty()) << "handed over";
}

// A cycling state shows its sub-states in name order, each for its animation length times its
// cycle count. A rotating state uses the refresh delay instead of the cycle timer.
TEST_F(UnitViewTest, CyclingAndRotatingStatesRunTheirTimers) {
  const UnitPtr unit = unitOf(L"Hero");
  cUnitView& view = viewOf(unit);
  unit->setState(USTATE_PRODUCE);
  EXPECT_EQ(20, tagOf(view));
  EXPECT_FLOAT_EQ(1.0f, view.getCycleTimer());  // 0.5 s x 2 cycles
  // One second per look is four steps of 0.25 s, so entry i is the look after i updates: 20 for
  // entries 0 to 3, 21 from 4, 22 from 8, and back to 20 at entry 12.
  const int expected[] = {20, 20, 20, 20, 21, 21, 21, 21, 22, 22, 22, 22, 20};
  for (int tag : expected) {
    EXPECT_EQ(tag, tagOf(view));
    view.update();
  }
  // Leaving the cycle must clear its timer, or the update below would bring a cycle look back over
  // the idle one.
  unit->setState(USTATE_IDLE);
  EXPECT_FLOAT_EQ(0.0f, view.getCycleTimer());
  EXPECT_EQ(1, tagOf(view));
  view.update();
  EXPECT_EQ(1, tagOf(view));

  // Sub-states without an animation length are refreshed every second.
  unit->setState(USTATE_HARVEST);
  // Which of the two appears is random, so either is accepted.
  const int first = tagOf(view);
  EXPECT_TRUE(first == 30 || first == 31);
  EXPECT_FLOAT_EQ(1.0f, view.getRefreshDelay());
  // -1 stands for no refresh pending. Zero would not do, as it is what a delay that has just run
  // out looks like.
  unit->setState(USTATE_IDLE);
  EXPECT_FLOAT_EQ(-1.0f, view.getRefreshDelay());
}

// Setting the same state again makes a new random choice, which the loop uses to collect every
// look and delay that can occur.
TEST_F(UnitViewTest, RotatingStateShowsARandomSubStateForOneOrTwoAnimationLengths) {
  const UnitPtr unit = unitOf(L"Hero");
  cUnitView& view = viewOf(unit);
  std::set<float> delays;
  std::set<int> looks;
  for (int i = 0; i < 40; ++i) {
    unit->setState(USTATE_DAMAGE_IDLE);
    delays.insert(view.getRefreshDelay());
    looks.insert(tagOf(view));
  }
  // Comparing floats exactly is fine in this set, since 0.5 and 1.0 have exact binary forms.
  EXPECT_EQ(delays, (std::set<float>{0.5f, 1.0f})) << "1 or 2 times the shown look's 0.5 s";
  EXPECT_EQ(looks, (std::set<int>{32, 33, 34}));

  // When the delay runs out the state is chosen again, with a new delay.
  unit->setState(USTATE_DAMAGE_IDLE);
  const float delay = view.getRefreshDelay();
  // A delay of 0.5 gives 2 steps and 1.0 gives 4. The loop stops one step short, so the update
  // after it is the one that uses up the delay.
  const int steps = static_cast<int>(delay / 0.25f);
  for (int i = 1; i < steps; ++i) {
    view.update();
    EXPECT_FLOAT_EQ(view.getRefreshDelay(), delay - 0.25f * static_cast<float>(i));
  }
  view.update();
  const float again = view.getRefreshDelay();
  EXPECT_TRUE(again == 0.5f || again == 1.0f) << again;
}

// Each new setting of a cycling state moves the index on by one, so three settings give 0, 1 and
// 2. The next state has just two sub-states, where index 2 would lie past the end; the index
// returns to 0 and shows "p", width 25.
TEST_F(UnitViewTest, CycleIndexWrapsIntoAStateWithFewerSubStates) {
  const UnitPtr unit = unitOf(L"Hero");
  cUnitView& view = viewOf(unit);
  for (int i = 0; i < 3; ++i) unit->setState(USTATE_PRODUCE);
  EXPECT_EQ(2, view.getCycleIndex());
  unit->setState(USTATE_AFTER_FIRE);
  EXPECT_EQ(0, view.getCycleIndex());
  EXPECT_EQ(25, tagOf(view));
}

// Animation time is carried over between directions of one state, so a walking unit that turns
// does not restart its step. A change to another state begins at that state's own start frame.
TEST_F(UnitViewTest, VisibilityStepPhaseAndPlayBack) {
  const UnitPtr unit = unitOf(L"Hero");
  cUnitView& view = viewOf(unit);
  EXPECT_TRUE(view.getVisibleFlag());
  unit->setState(USTATE_HIDDEN);
  EXPECT_FALSE(view.getVisibleFlag());
  unit->setState(USTATE_IDLE);
  EXPECT_TRUE(view.getVisibleFlag());
  // The idle description asks for start_frame 2.
  EXPECT_EQ(2u, view.getCurrentFrame());

  unit->setState(USTATE_MOVE);
  // An uneven time that no start frame would produce, so finding it again later means that it was
  // kept.
  view.setAnimTime(0.3f);
  unit->setAngle(-90.0f);  // another direction, same mirroring
  EXPECT_EQ(52, tagOf(view));
  EXPECT_FLOAT_EQ(0.3f, view.getAnimTime());
  unit->setAngle(180.0f);  // the mirrored copy: half a length further
  EXPECT_TRUE(view.isInverceX());
  // The walk lasts 4, and the mirrored copy runs half a length ahead: 0.3 + 2 = 2.3.
  EXPECT_FLOAT_EQ(2.3f, view.getAnimTime());
  unit->setState(USTATE_IDLE);
  EXPECT_EQ(2u, view.getCurrentFrame());

  unit->notifyStart();
  EXPECT_EQ(3u, view.getCurrentFrame());
  view.setAnimTime(2.0f);
  // "back" has PlayBack, so the idle look stays and its time runs backwards: one step takes 2.0 to
  // 1.75. This happens although isPlayAnimation() is false, so that flag alone does not mean the
  // time stands still.
  unit->setState(USTATE_PREPARE);
  EXPECT_TRUE(view.isReverse());
  EXPECT_FALSE(view.isPlayAnimation());
  view.update();
  EXPECT_FLOAT_EQ(1.75f, view.getAnimTime());
  // The next state must clear the reverse flag, or its animation would run backwards too.
  unit->setState(USTATE_DESTROY);
  EXPECT_FALSE(view.isReverse());
  EXPECT_EQ(40, tagOf(view));
}

// Depth is layer x 1000 + ground y + the state's depth offset: 5000 + 200 + 0.5. Height is left
// out of it, so lifting a unit does not change what it stands in front of.
TEST_F(UnitViewTest, PlacementFollowsGroundLayerAndStateOffsets) {
  const UnitPtr unit = unitOf(L"Hero");
  cUnitView& view = viewOf(unit);
  view.setLayer(5);
  view.showGoalTick(true);
  view.placeAt(cVector2(100, 200), 10.0f);
  EXPECT_FLOAT_EQ(5200.5f, view.getDeep());
  // Ground (100, 200) plus the state offset (3, 4) less the height 10 gives (103, 194). The tick
  // adds its own offset (1, -2) to that and lands on (104, 192).
  EXPECT_EQ(cVector2(103, 194), view.getPosition());
  EXPECT_EQ(cVector2(104, 192), view.getGoalTick()->getPosition());
  view.setLayer(4);
  EXPECT_FLOAT_EQ(4200.5f, view.getDeep());
  unit->setState(USTATE_UPGRADE);  // a composite: offset (0, 0), depth offset 0
  EXPECT_EQ(cVector2(100, 190), view.getPosition());
  EXPECT_FLOAT_EQ(4200.0f, view.getDeep());
  Engine::cControl* part = nullptr;  // beside the goal tick
  // The goal tick is a child of the view as well, so the composite's part has to be found by
  // leaving the tick out. The part's offset (5, 0) counts from the view's new position (100, 190).
  for (Engine::cView* child : view.getChildren()) {
    auto* control = dynamic_cast<Engine::cControl*>(child);
    if (control != nullptr && control != view.getGoalTick()) part = control;
  }
  ASSERT_NE(nullptr, part);
  EXPECT_EQ(3, tagOf(*part));
  EXPECT_EQ(cVector2(105, 190), part->getPosition());
  // The tick is hidden and not destroyed, so getGoalTick() still returns it.
  view.showGoalTick(false);
  EXPECT_FALSE(view.getGoalTick()->getVisibleFlag());
}

// A type with a button keeps it in every state; what changes is whether it is visible. The level
// indexes the UpgradeButtons list, and a level past its end falls back to upgradeButtonOffset.
TEST_F(UnitViewTest, UpgradeButtonShowsWhenTheUnitCanBeUpgraded) {
  // Lines are counted before and after, because the log may already hold the same message from
  // other tests.
  const size_t shortBefore = test::errorLogLines("has no UpgradeButtons position 2");
  struct Case {
    const char* name;
    const wchar_t* type;
    int level;
    int maxLevel;
    eUnitState state;
    bool burning;
    bool button;  // a button exists
    bool shown;
    cVector2 offset;
  };
  // A maxLevel of -1 sets no limit. Level 1 picks the second position, (11, 0), and level 2 runs
  // past the two-entry list and gets (7, 7). At level 0 the base shows its button but a mill does
  // not, although the list has a position for that level.
  const Case cases[] = {
      {"mill at level 0", L"Mill", 0, -1, USTATE_IDLE, false, true, false, {}},
      {"mill at level 1", L"Mill", 1, -1, USTATE_IDLE, false, true, true, {11, 0}},
      {"past a short list: the offset", L"Mill", 2, -1, USTATE_IDLE, false, true, true, {7, 7}},
      {"last upgrade", L"Mill", 3, -1, USTATE_IDLE, false, true, false, {}},
      {"maximum level", L"Mill", 1, 1, USTATE_IDLE, false, true, false, {}},
      {"upgrading", L"Mill", 1, -1, USTATE_UPGRADE, false, true, false, {}},
      {"burning", L"Mill", 1, -1, USTATE_IDLE, true, true, false, {}},
      {"base at level 0", L"Base", 0, -1, USTATE_IDLE, false, true, true, {10, 0}},
      {"hero", L"Hero", 1, -1, USTATE_IDLE, false, false, false, {}},
      {"type without button", L"Plant", 1, -1, USTATE_IDLE, false, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Maximum level and burning are set before the view exists; the later setState() brings the
    // button up to date with them.
    const UnitPtr unit = unitOf(c.type, c.level);
    unit->setMaxLevel(c.maxLevel);
    unit->setBurning(c.burning);
    cUnitView& view = viewOf(unit);
    view.placeAt(cVector2(100, 100), 0.0f);
    unit->setState(c.state);
    ASSERT_EQ(c.button, view.getUpgradeButton() != nullptr);
    if (!c.button) continue;
    EXPECT_EQ(90, tagOf(*view.getUpgradeButton()));
    // Made at the view's depth 0, it moves with the view's depth since.
    EXPECT_FLOAT_EQ(cUnitView::WIDGET_DEPTH + view.getDeep(), view.getUpgradeButton()->getDeep());
    EXPECT_EQ(c.shown, view.getUpgradeButton()->getVisibleFlag());
    // The position is checked just for shown buttons; the table gives no offset for hidden ones.
    if (c.shown) { EXPECT_EQ(view.getPosition() + c.offset, view.getUpgradeButton()->getPosition()); }
  }
  // One line more for the whole table: the single case that runs past the list reports it once,
  // however often its view is refreshed.
  EXPECT_EQ(shortBefore + 1, test::errorLogLines("has no UpgradeButtons position 2"));
}

// The indicator number n is the level for a base and the level less one for a mill, and n = 0
// shows none. It indexes both the pictures and the positions, so a mill at level 2 and a base at
// level 1 both have n = 1: width 92 at (0, 21).
TEST_F(UnitViewTest, UpgradeIndicatorFollowsTheLevel) {
  const size_t shortBefore = test::errorLogLines("has no UpgradeIndicators position 2");
  const size_t missingBefore = test::errorLogLines("upgradeIndicators.xml has no indicator 3");
  struct Case {
    const char* name;
    const wchar_t* type;
    int level;
    int tag;  // -1: none
    cVector2 offset;
  };
  // At n = 2 the picture 93 exists but the position list has ended, so the general offset (9, 9)
  // is used. At n = 3 the picture itself is missing and no indicator is made.
  const Case cases[] = {
      {"mill at level 0", L"Mill", 0, -1, {}},
      {"mill at level 1", L"Mill", 1, -1, {}},
      {"mill at level 2", L"Mill", 2, 92, {0, 21}},
      {"base at level 1", L"Base", 1, 92, {0, 21}},
      {"past a short list: the offset", L"Base", 2, 93, {9, 9}},
      {"no such indicator", L"Base", 3, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UnitPtr unit = unitOf(c.type, c.level);
    cUnitView& view = viewOf(unit);
    view.placeAt(cVector2(100, 100), 0.0f);
    // unitOf() set this level before the view existed. It is set again so that the change reaches
    // the view.
    unit->setLevel(c.level, USTATE_IDLE);
    Engine::cPicture* indicator = view.getUpgradeIndicator();
    ASSERT_EQ(c.tag != -1, indicator != nullptr);
    if (indicator == nullptr) continue;
    EXPECT_EQ(c.tag, tagOf(*indicator));
    EXPECT_TRUE(indicator->getVisibleFlag());
    EXPECT_EQ(view.getPosition() + c.offset, indicator->getPosition());
  }
  EXPECT_EQ(shortBefore + 1, test::errorLogLines("has no UpgradeIndicators position 2"));
  EXPECT_EQ(missingBefore + 1, test::errorLogLines("upgradeIndicators.xml has no indicator 3"));
}

// The scale falls in a straight line over the fade time and stops at 0: after 1 of 2 seconds it is
// 0.5, and 2.5 seconds in it is 0, not negative.
TEST_F(UnitViewTest, EffectsFadeToNothing) {
  const UnitPtr unit = unitOf(L"Hero");
  cUnitView& view = viewOf(unit);
  unit->setState(USTATE_FIRE_DESTROY);
  ASSERT_EQ(2u, view.getPyroEffects().size());
  // Looks the effect up again on each call, so no pointer is held across the state changes below.
  auto scaleOf = [&](size_t i) { return dynamic_cast<Engine::cPyro*>(view.getPyroEffects()[i])->getEffectScale(); };
  view.beginEffectsFade(2.0f);
  view.updateEffectsFade(1.0f);
  EXPECT_FLOAT_EQ(0.5f, scaleOf(0));
  view.updateEffectsFade(1.5f);
  EXPECT_FLOAT_EQ(0.0f, scaleOf(1));

  // Leaving the state and entering it again brings the effects back at full scale, so a finished
  // fade does not carry over.
  unit->setState(USTATE_IDLE);
  unit->setState(USTATE_FIRE_DESTROY);
  EXPECT_FLOAT_EQ(1.0f, scaleOf(0));
  // A fade of no length ends at once, without waiting for an update.
  view.beginEffectsFade(0.0f);
  EXPECT_FLOAT_EQ(0.0f, scaleOf(0));
  EXPECT_FLOAT_EQ(0.0f, scaleOf(1));
}

// Views in the same composite state share its part controls, and a part has one parent at a time:
// the view that set the state last. The end of one view must release the parts without deleting
// them.
TEST_F(UnitViewTest, ViewThatGoesLeavesNoPointerAndNoSharedPart) {
  const UnitPtr unit = unitOf(L"Hero");
  // Not kept in the fixture's list: the unit's disappear() and the deferred deletes end this view,
  // and a second owner would delete it again.
  auto* view = new cUnitView(nullptr);
  view->setUnit(unit);
  unit->setState(USTATE_UPGRADE);
  Engine::cView* part = *view->getChildren().begin();
  // A second view takes the shared composite's parts over.
  const UnitPtr otherUnit = unitOf(L"Hero");
  cUnitView& other = viewOf(otherUnit);
  otherUnit->setState(USTATE_UPGRADE);
  EXPECT_EQ(&other, part->getParent());
  // Setting the state again is enough to take the part back, which makes this view the parent at
  // the moment it goes.
  unit->setState(USTATE_UPGRADE);
  EXPECT_EQ(view, part->getParent());

  unit->disappear();
  Engine::cView::processDeferredDeletes();
  EXPECT_EQ(nullptr, unit->getView());
  // The liveness check comes first, since getParent() may be called only on a part that still
  // exists.
  EXPECT_TRUE(Engine::cView::isLive(part));
  EXPECT_EQ(nullptr, part->getParent());
  otherUnit->setState(USTATE_UPGRADE);
  EXPECT_EQ(&other, part->getParent());
}
