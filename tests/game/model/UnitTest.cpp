// Units: signals and their order, attachment, disappearing, upgrade records in
// force, goals.
#include "game/model/Unit.h"

#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "game/behaviour/Goal.h"
#include "game/model/GameConfig.h"
#include "game/scene/UnitView.h"
#include "support/game/GameConfigRig.h"

namespace {

// Runs cUnit objects against a small set of unit types and checks what each operation signals, in
// which order, and what state it leaves. The fixture builds the configuration first, makes units
// by type name, and can turn a unit's signals into text entries in one shared log. The signal
// tests compare that log, or values noted by a handler, with an exact list, so a missing, extra or
// misplaced signal fails. The other tests call the unit directly and cover upgrade records,
// attachment, views, goals and reservations.
test::GameDataFiles unitFiles() {
  test::GameDataFiles files;
  files.units =
      "<Units>"
      "<Unit Name=\"Mill\" Category=\"mill\"><Upgrades><L UpgradeTime=\"1\"/><L UpgradeTime=\"2\"/></Upgrades></Unit>"
      "<Unit Name=\"FakeFireBarrier\" Category=\"barrier\"><Upgrades><L UpgradeTime=\"9\"/></Upgrades></Unit>"
      "<Unit Name=\"Shovel\" Category=\"attach\"/>"
      "<Unit Name=\"Hero\" Category=\"hero\"/>"
      "</Units>";
  return files;
}

class UnitTest : public ::testing::Test {
protected:
  // rig_ has to be declared before config_: members are initialised in declaration order, and
  // config_ is a reference obtained from rig_.build().
  UnitTest() : rig_(unitFiles()), config_(rig_.build()) {}

  // The name is resolved to an id through the configuration and also stored on the unit. A name
  // without a record still yields a unit, whose getType() is then empty, as "Nowhere" shows
  // further down.
  UnitPtr make(const wchar_t* type) {
    UnitPtr unit = boost::make_shared<cUnit>(config_.getUnitTypeId(type));
    unit->setTypeName(type);
    return unit;
  }

  // Records every signal of the unit as "<name>.<signal>".
  void watch(const UnitPtr& unit, const std::string& name) {
    // Called with a signal name, this returns the actual handler. Both lambdas copy name, because
    // the parameter is a reference that may be gone by the time a signal fires.
    auto note = [this, name](const char* signal) {
      return [this, name, signal](const UnitPtr&) { log_.push_back(name + "." + signal); };
    };
    connections_.push_back(unit->connectAngleChanged(note("angle")));
    connections_.push_back(unit->connectStateChanged(note("state")));
    // This signal also passes the old and new state, so note() does not fit it. The states are
    // logged as numbers: idle to move becomes "transition 0>3".
    connections_.push_back(unit->connectStateTransition(
        [this, name](const UnitPtr&, eUnitState from, eUnitState to) {
          log_.push_back(name + ".transition " + std::to_string(from) + ">" + std::to_string(to));
        }));
    connections_.push_back(unit->connectStarted(note("started")));
    connections_.push_back(unit->connectMoved(note("moved")));
    connections_.push_back(unit->connectDisappeared(note("disappeared")));
    connections_.push_back(unit->connectLevelChanged(note("level")));
    connections_.push_back(unit->connectAttached(note("attached")));
    connections_.push_back(unit->connectDetached(note("detached")));
    connections_.push_back(unit->connectAttachmentsEmptied(note("emptied")));
    connections_.push_back(unit->connectOwnerSet(note("ownerSet")));
    connections_.push_back(unit->connectOwnerCleared(note("ownerCleared")));
  }

  test::GameConfigRig rig_;
  GameConfig& config_;
  std::vector<std::string> log_;
  // Holds the connections of the running case. The local unit pointers of a case go at the end of
  // its loop pass and this list is emptied at the start of the next, so connections outlast those
  // pointers.
  std::vector<cUnit::Connection> connections_;
};

} // namespace

TEST_F(UnitTest, OperationsFireTheirSignalsInOrder) {
  struct Case {
    const char* name;
    std::function<void(const UnitPtr& base, const UnitPtr& load, const UnitPtr& other)> run;
    std::vector<std::string> signals;
  };
  // Signals do not depend on a value really changing: setting idle on an idle unit still gives
  // "state" and "transition 0>0". Likewise, detaching a unit that was not attached reports
  // "emptied", since the list is empty afterwards, while detachAll() on an empty list stays
  // silent.
  const Case cases[] = {
      {"state unchanged", [](auto& b, auto&, auto&) { b->setState(USTATE_IDLE, 3); },
       {"base.state", "base.transition 0>0"}},
      {"state changed", [](auto& b, auto&, auto&) { b->setState(USTATE_MOVE, -1); },
       {"base.state", "base.transition 0>3"}},
      {"silent level", [](auto& b, auto&, auto&) { b->setLevel(1, USTATE_UPGRADE, true); }, {}},
      {"level", [](auto& b, auto&, auto&) { b->setLevel(1, USTATE_UPGRADE, false); }, {"base.level"}},
      {"angle", [](auto& b, auto&, auto&) { b->setAngle(45.0f); }, {"base.angle"}},
      {"cell, offset, height",
       [](auto& b, auto&, auto&) {
         // Three setters, three "moved" entries: this call takes both a cell and an offset but
         // reports once, and nothing merges it with the next two.
         b->setCell(cPoint(2, 3), Engine::cVector2(1.0f, 1.0f));
         b->setCellOffset(Engine::cVector2(0.0f, 0.0f));
         b->setHeight(4.0f);
       },
       {"base.moved", "base.moved", "base.moved"}},
      {"start", [](auto& b, auto&, auto&) { b->notifyStart(); }, {"base.started"}},
      {"attach", [](auto& b, auto& l, auto&) { b->attachUnit(l); }, {"load.ownerSet", "base.attached"}},
      {"attach and detach",
       [](auto& b, auto& l, auto&) {
         b->attachUnit(l);
         // The load hears about the separation before the base does, and "emptied" follows last
         // because no attachment remains.
         b->detachUnit(l);
       },
       {"load.ownerSet", "base.attached", "load.ownerCleared", "base.detached", "base.emptied"}},
      {"detach of a unit not attached", [](auto& b, auto&, auto& o) { b->detachUnit(o); }, {"base.emptied"}},
      {"detach leaving one",
       [](auto& b, auto& l, auto& o) {
         b->attachUnit(l);
         b->attachUnit(o);
         // One unit is still attached after this, so "detached" is not followed by "emptied".
         b->detachUnit(l);
       },
       {"load.ownerSet", "base.attached", "other.ownerSet", "base.attached", "load.ownerCleared",
        "base.detached"}},
      {"detach all",
       [](auto& b, auto& l, auto& o) {
         b->attachUnit(l);
         b->attachUnit(o);
         // Each load gets its ownerCleared, in the order of attachment, but the base reports no
         // "detached" for them, just a single "emptied".
         b->detachAll();
       },
       {"load.ownerSet", "base.attached", "other.ownerSet", "base.attached", "load.ownerCleared",
        "other.ownerCleared", "base.emptied"}},
      {"detach all of nothing", [](auto& b, auto&, auto&) { b->detachAll(); }, {}},
      {"disappear of a base carrying a load",
       [](auto& b, auto& l, auto&) {
         b->attachUnit(l);
         // The load goes with its base and reports neither ownerCleared nor a "detached" on the
         // base. The list is emptied first, then the load disappears, and the base reports itself
         // last.
         b->disappear();
       },
       {"load.ownerSet", "base.attached", "base.emptied", "load.disappeared", "base.disappeared"}},
      {"disappear of a carried unit",
       [](auto& b, auto& l, auto&) {
         b->attachUnit(l);
         // A carried unit is first detached from its owner in the usual way, with the full set of
         // detach signals, and then disappears. The base stays.
         l->disappear();
       },
       {"load.ownerSet", "base.attached", "load.ownerCleared", "base.detached", "base.emptied",
        "load.disappeared"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    connections_.clear();
    // New units for each case keep levels, states and attachments from leaking into the next one.
    // All three are watched, so a signal from an uninvolved unit fails the comparison too.
    const UnitPtr base = make(L"Mill"), load = make(L"Hero"), other = make(L"Hero");
    watch(base, "base");
    watch(load, "load");
    watch(other, "other");
    c.run(base, load, other);
    EXPECT_EQ(c.signals, log_);
  }
}

// The handlers read the unit while the signal runs, so the value must be stored before the signal
// fires. That seen is exactly {1, 7} also shows that setLevel(), although given a state, does not
// fire the state signal.
TEST_F(UnitTest, SignalsSeeTheNewValues) {
  const UnitPtr unit = make(L"Mill");
  std::vector<int> seen;
  auto level = unit->connectLevelChanged([&](const UnitPtr& u) { seen.push_back(u->getLevel()); });
  auto state = unit->connectStateChanged([&](const UnitPtr& u) { seen.push_back(u->getStateArgument()); });
  unit->setLevel(1, USTATE_IDLE);
  unit->setState(USTATE_UPGRADE, 7);
  EXPECT_EQ((std::vector<int>{1, 7}), seen);
  EXPECT_EQ(USTATE_UPGRADE, unit->getState());
}

// The chain is base, hero, shovel. Calling disappear() on the base has to reach the shovel through
// the hero, and both attachment lists must end up empty.
TEST_F(UnitTest, DisappearingTakesWholeChainsAlong) {
  const UnitPtr base = make(L"Mill"), hero = make(L"Hero"), load = make(L"Shovel");
  base->attachUnit(hero);
  hero->attachUnit(load);
  base->disappear();
  EXPECT_TRUE(base->isDisappeared());
  EXPECT_TRUE(hero->isDisappeared());
  EXPECT_TRUE(load->isDisappeared());
  EXPECT_TRUE(base->getAttaches().empty());
  EXPECT_TRUE(hero->getAttaches().empty());
  EXPECT_EQ(-5, base->getDisappearOnCataclysm());
}

// While not burning, a unit's level picks the record of its type. While burning, the first entry
// of its own fire list is used, or the first record of FakeFireBarrier when that list is empty.
TEST_F(UnitTest, CurrentUpgradeFollowsBurningOwnAndTypeRecords) {
  const UnitTypeRecordPtr mill = config_.getUnitType(config_.getUnitTypeId(L"Mill"));
  const UnitTypeRecordPtr fake = config_.getFakeFireBarrier();
  const UpgradeRecordPtr own0 = boost::make_shared<UpgradeRecord>(), own1 = boost::make_shared<UpgradeRecord>();
  const UpgradeRecordPtr fire = boost::make_shared<UpgradeRecord>();

  const UnitPtr unit = make(L"Mill");
  EXPECT_EQ(mill->Upgrades[0], unit->getCurrentUpgrade());
  unit->setLevel(1, USTATE_IDLE, true);
  EXPECT_EQ(mill->Upgrades[1], unit->getCurrentUpgrade());
  // Mill has two records, so levels 0 and 1 are valid. Level 2 is just past the end and -1 just
  // before the start; both must give an empty pointer instead of an out-of-range access.
  unit->setLevel(2, USTATE_IDLE, true);
  EXPECT_FALSE(unit->getCurrentUpgrade());
  EXPECT_FALSE(unit->getLevelUpgrade());
  unit->setLevel(-1, USTATE_IDLE, true);
  EXPECT_FALSE(unit->getCurrentUpgrade());

  unit->setLevel(1, USTATE_IDLE, true);
  unit->setBurning(true);
  EXPECT_EQ(fake->Upgrades[0], unit->getCurrentUpgrade());  // no fire list: the template's first
  EXPECT_EQ(mill->Upgrades[1], unit->getLevelUpgrade());    // burning plays no part here
  unit->getFireUpgrades().push_back(fire);
  EXPECT_EQ(fire, unit->getCurrentUpgrade());  // whatever the level
  unit->setBurning(false);
  // The fire list still holds its entry here, but it does not count once burning is off, and
  // damage alone does not change the choice.
  unit->setDamaged(true);
  EXPECT_EQ(mill->Upgrades[1], unit->getCurrentUpgrade());

  // A type without a record, burning without any fire list: nothing, not a crash.
  const UnitPtr stray = make(L"Nowhere");
  EXPECT_FALSE(stray->getType());
  EXPECT_FALSE(stray->getCurrentUpgrade());
}

// These files define no FakeFireBarrier. Mill has no Upgrades element, so it gets one default
// level and the first check finds a record; once burning, there is neither a fire list nor a
// template to take one from.
TEST(UnitWithoutTemplates, BurningWithoutFireRecordsGivesNothing) {
  test::GameDataFiles files;
  files.units = "<Units><Unit Name=\"Mill\" Category=\"mill\"/></Units>";
  test::GameConfigRig rig(files);
  GameConfig& config = rig.build();
  const UnitPtr unit = boost::make_shared<cUnit>(config.getUnitTypeId(L"Mill"));
  EXPECT_TRUE(unit->getCurrentUpgrade());
  unit->setBurning(true);
  EXPECT_FALSE(unit->getCurrentUpgrade());
}

// The answer depends on the type's category, not on position: the attached hero is passed over,
// and the shovel, of category "attach", is returned although it came second.
TEST_F(UnitTest, AttachAnswersTheFirstUnitOfKindAttach) {
  const UnitPtr hero = make(L"Hero"), other = make(L"Hero"), shovel = make(L"Shovel");
  EXPECT_FALSE(hero->getAttach());
  hero->attachUnit(other);
  EXPECT_FALSE(hero->getAttach());
  hero->attachUnit(shovel);
  EXPECT_EQ(shovel, hero->getAttach());
  EXPECT_EQ(hero, shovel->getOwner());
}

TEST_F(UnitTest, AttachedViewVisibilityTouchesOnlyTheFirst) {
  const UnitPtr hero = make(L"Hero"), first = make(L"Shovel"), second = make(L"Shovel");
  hero->setAttachedViewVisible(false);  // nothing attached: nothing happens
  cUnitView firstView, secondView;
  // Both views start visible, so a hidden one later can be put down to setAttachedViewVisible().
  firstView.show();
  secondView.show();
  first->setView(&firstView);
  second->setView(&secondView);
  hero->attachUnit(first);
  hero->attachUnit(second);
  hero->setAttachedViewVisible(false);
  EXPECT_FALSE(firstView.isVisible());
  EXPECT_TRUE(secondView.isVisible());
  hero->setAttachedViewVisible(true);
  EXPECT_TRUE(firstView.isVisible());
}

// A unit holds at most one goal. Setting a second, or resetting when there is none, throws a const
// char*, and a refused goal leaves the first in place.
TEST_F(UnitTest, GoalIsSetOnceAndResetOnce) {
  const UnitPtr unit = make(L"Hero");
  const auto goal = boost::make_shared<Goal>();
  EXPECT_THROW(unit->resetGoal(), const char*);
  unit->setGoal(goal);
  try {
    unit->setGoal(boost::make_shared<Goal>());
    FAIL() << "a second goal was taken";
  } catch (const char* text) {
    // The thrown value is a plain character pointer, so the text is compared by content, not by
    // address.
    EXPECT_STREQ("cUnit::setGoal(): goal is not 0", text);
  }
  EXPECT_EQ(goal, unit->getGoal());
  unit->resetGoal();
  EXPECT_FALSE(unit->getGoal());
}

// A negative code also counts as a reservation; 0 is the value of an unreserved unit. A test for
// codes above 0 would therefore miss this one.
TEST_F(UnitTest, ReservationKeepsItsCode) {
  const UnitPtr unit = make(L"Mill");
  unit->reserve(-1);
  EXPECT_TRUE(unit->isReserved());
  EXPECT_EQ(-1, unit->getReservation());
  unit->clearReservation();
  EXPECT_FALSE(unit->isReserved());
  EXPECT_EQ(0, unit->getReservation());
}
