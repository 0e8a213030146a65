// A unit's level data: arrival routes, upgrade overrides and tips from a
// building element, with the errors of data that does not fit.
#include "game/model/Unit.h"

#include <functional>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "game/scene/Tutorial.h"

#include "engine/core/String.h"
#include "game/model/GameConfig.h"
#include "game/model/TutorialTip.h"
#include "support/ThrownText.h"
#include "support/game/GameConfigRig.h"

namespace {

// Loads parts of a building element into a cUnit and checks what the unit and the tutorial hold
// afterwards. Own upgrades start from copies of the unit type's records, while fire and repair
// upgrades start from the template types FakeFireBarrier and FakeDamagedUnit, and only if the unit
// is burning or damaged. An element must give as many levels as its template has, otherwise a data
// error names the building. The data gives Mill two levels and each template type one, and can
// leave the templates out to test their absence.
test::GameDataFiles levelFiles(bool withTemplates = true) {
  test::GameDataFiles files;
  files.resources = "<Resources><R Name=\"Money\"/><R Name=\"Steel\"/></Resources>";
  files.units =
      "<Units>"
      "<Unit Name=\"Mill\" Category=\"mill\"><Upgrades>"
      "<L FreeCell=\"0\" UpgradeTime=\"3\" ProduceTime=\"4\" AutoProduceTime=\"5\" Selection=\"2\">"
      "<UpIn><R Name=\"Money\" Count=\"5\"/></UpIn><ResIn><R Name=\"Steel\" Count=\"1\"/></ResIn>"
      "<ResOut><R Name=\"Money\" Count=\"2\"/></ResOut><AutoResOut><R Name=\"Money\" Count=\"3\"/></AutoResOut>"
      "<RepairRes><R Name=\"Steel\" Count=\"4\"/></RepairRes></L>"
      "<L UpgradeTime=\"6\"/></Upgrades></Unit>" +
      std::string(withTemplates
                      ? "<Unit Name=\"FakeFireBarrier\" Category=\"barrier\"><Upgrades><L UpgradeTime=\"9\"/></Upgrades></Unit>"
                        "<Unit Name=\"FakeDamagedUnit\" Category=\"barrier\"><Upgrades><L UpgradeTime=\"8\"/></Upgrades></Unit>"
                      : "") +
      "</Units>";
  return files;
}

// The type id picks the config data, while the type name is set separately. Both are needed, as
// the expected error texts name the building.
UnitPtr makeMill() {
  UnitPtr unit = boost::make_shared<cUnit>(getGameConfig().getUnitTypeId(L"Mill"));
  unit->setTypeName(L"Mill");
  return unit;
}

// Rebuilds the config for each test and resets the tutorial on both sides, since its lists would
// otherwise carry tips from one test to the next.
class UnitLevelDataTest : public ::testing::Test {
protected:
  UnitLevelDataTest() : rig_(levelFiles()) {
    rig_.build();
    cTutorial::instance().reset();
  }
  ~UnitLevelDataTest() override { cTutorial::instance().reset(); }
  test::GameConfigRig rig_;
};

int money() { return getGameConfig().getResourceNames().getId(L"Money"); }
int steel() { return getGameConfig().getResourceNames().getId(L"Steel"); }

} // namespace

TEST_F(UnitLevelDataTest, BuildingElementsGiveRoutesOverridesAndTips) {
  using Check = std::function<void(cUnit&)>;
  // One table serves all the loaders: they share a signature, so each case carries a member
  // pointer. burning and damaged are set before the call because they decide whether fire and
  // repair data is read. A null check means the error text is the whole expectation.
  struct Case {
    const char* name;
    bool burning, damaged;
    void (cUnit::*loader)(const Engine::XmlNodePtr&);
    const char* xml;
    const char* error;  // the data error's text, or null
    Check check;
  };
  const Case cases[] = {
      {"override giving only ResIn", false, false, &cUnit::loadSpecificUpgrades,
       "<Upgrades><L><ResIn><R Name=\"Money\" Count=\"7\"/></ResIn></L><L UpgradeTime=\"11\"/></Upgrades>", nullptr,
       [](cUnit& u) {
         ASSERT_TRUE(u.hasOwnUpgrades());
         const UpgradeRecord& r = *u.getOwnUpgrades().at(0);
         // As soon as an override gives one resource list, none of the template's lists are kept:
         // ResIn has only the 7 Money, without the template's 1 Steel, and the other lists are
         // empty. Plain numbers are still inherited, so UpgradeTime stays 3.
         EXPECT_EQ(7, r.ResIn.getAmount(money()));
         EXPECT_EQ(0, r.ResIn.getAmount(steel()));
         EXPECT_TRUE(r.UpIn.isEmpty());
         EXPECT_TRUE(r.ResOut.isEmpty());
         EXPECT_TRUE(r.AutoResOut.isEmpty());
         EXPECT_TRUE(r.RepairRes.isEmpty());
         EXPECT_EQ(0, r.FreeCell);
         EXPECT_FLOAT_EQ(3.0f, r.UpgradeTime);
         EXPECT_FLOAT_EQ(4.0f, r.ProduceTime);
         EXPECT_FLOAT_EQ(5.0f, r.AutoProduceTime);
         EXPECT_EQ(2, r.Selection);
         // The second level gives its own time, 11 in place of the type's 6.
         EXPECT_FLOAT_EQ(11.0f, u.getOwnUpgrades().at(1)->UpgradeTime);
         // The first own record is the current one, by identity and not as an equal copy.
         EXPECT_EQ(u.getOwnUpgrades().at(0), u.getCurrentUpgrade());
         // The type's records are templates, never changed.
         EXPECT_EQ(5, u.getType()->Upgrades[0]->UpIn.getAmount(money()));
       }},
      {"too many upgrades", false, false, &cUnit::loadSpecificUpgrades, "<Upgrades><L/><L/><L/></Upgrades>",
       "Level building \"Mill\": Upgrades gives 3 upgrade levels where the unit type \"Mill\" has 2 upgrade levels.",
       [](cUnit& u) {
         // After a refused element the unit doesn't count as having own upgrades, though its list
         // is filled with copies that still carry the type's 5 Money.
         EXPECT_FALSE(u.hasOwnUpgrades());
         ASSERT_EQ(2u, u.getOwnUpgrades().size());  // plain copies of the type's
         EXPECT_EQ(5, u.getOwnUpgrades()[0]->UpIn.getAmount(money()));
       }},
      {"no upgrades at all", false, false, &cUnit::loadSpecificUpgrades, "<Upgrades/>",
       "Level building \"Mill\": Upgrades gives 0 upgrade levels where the unit type \"Mill\" has 2 upgrade levels.",
       nullptr},
      {"wrong fire count while burning", true, false, &cUnit::loadFireUpgrades, "<FireUpgrades><L/><L/></FireUpgrades>",
       "Level building \"Mill\": FireUpgrades gives 2 upgrade levels where the unit type \"FakeFireBarrier\" has 1 "
       "upgrade level.",
       nullptr},
      {"wrong repair count while damaged", false, true, &cUnit::loadRepairUpgrades,
       "<RepairUpgrades><L/><L/></RepairUpgrades>",
       "Level building \"Mill\": RepairUpgrades gives 2 upgrade levels where the unit type \"FakeDamagedUnit\" has 1 "
       "upgrade level.",
       nullptr},
      {"fire upgrades on a unit not burning", false, false, &cUnit::loadFireUpgrades,
       "<FireUpgrades><L/><L/></FireUpgrades>", nullptr,
       [](cUnit& u) { EXPECT_TRUE(u.getFireUpgrades().empty()); }},
      {"repair upgrades on a unit not damaged", false, false, &cUnit::loadRepairUpgrades,
       "<RepairUpgrades><L/></RepairUpgrades>", nullptr,
       [](cUnit& u) { EXPECT_TRUE(u.getRepairUpgrades().empty()); }},
      {"fire upgrades while burning", true, false, &cUnit::loadFireUpgrades,
       "<FireUpgrades><L><RepairRes><R Name=\"Steel\" Count=\"2\"/></RepairRes></L></FireUpgrades>", nullptr,
       [](cUnit& u) {
         ASSERT_EQ(1u, u.getFireUpgrades().size());
         // 9 comes from the FakeFireBarrier template, as the element gives no time, and the 2
         // Steel from the element.
         EXPECT_FLOAT_EQ(9.0f, u.getFireUpgrades()[0]->UpgradeTime);
         EXPECT_EQ(2, u.getFireUpgrades()[0]->RepairRes.getAmount(steel()));
         // Fire upgrades are kept apart from the own ones, but while the unit burns they supply
         // the current upgrade.
         EXPECT_FALSE(u.hasOwnUpgrades());
         EXPECT_EQ(u.getFireUpgrades()[0], u.getCurrentUpgrade());
       }},
      {"repair upgrades while damaged", false, true, &cUnit::loadRepairUpgrades,
       "<RepairUpgrades><L UpgradeTime=\"1\"/></RepairUpgrades>", nullptr,
       [](cUnit& u) {
         ASSERT_EQ(1u, u.getRepairUpgrades().size());
         // The element's 1 wins over the template's 8.
         EXPECT_FLOAT_EQ(1.0f, u.getRepairUpgrades()[0]->UpgradeTime);
       }},
      {"routes with and without way points", false, false, &cUnit::loadCameOffsetPoints,
       "<CameOffsetPoints><P Pos=\"1 2\"/><P Pos=\"3,4\"><W Pos=\"5 6\" Angle=\"90\"/><W Pos=\"7 8\"/></P>"
       "</CameOffsetPoints>",
       nullptr,
       [](cUnit& u) {
         // A position may be split by a space or a comma, as in "1 2" and "3,4". A way point
         // without an angle gets 0.
         ASSERT_EQ(2u, u.getCameOffsetPoints().size());
         const cRoute& bare = u.getCameOffsetPoints()[0];
         EXPECT_FLOAT_EQ(2.0f, bare.point.y);
         EXPECT_TRUE(bare.wayPoints.empty());
         const cRoute& walked = u.getCameOffsetPoints()[1];
         EXPECT_FLOAT_EQ(3.0f, walked.point.x);
         ASSERT_EQ(2u, walked.wayPoints.size());
         EXPECT_FLOAT_EQ(6.0f, walked.wayPoints[0].position.y);
         EXPECT_FLOAT_EQ(90.0f, walked.wayPoints[0].angle);
         EXPECT_FLOAT_EQ(7.0f, walked.wayPoints[1].position.x);
         EXPECT_FLOAT_EQ(0.0f, walked.wayPoints[1].angle);
       }},
      {"three tips in order", false, false, &cUnit::loadTutorialTips,
       "<Tutorial><T text=\"a\" start=\"5\"/><T text=\"b\" event_type=\"5\"/><T text=\"c\" start=\"1\"/></Tutorial>",
       nullptr,
       [](cUnit& u) {
         // The unit keeps the tips in document order, whereas the tutorial sorts the timed ones by
         // start, so "c" with 1 comes before "a" with 5. The tip of event type 5 goes to the other
         // list, which leaves two timed tips.
         ASSERT_EQ(3u, u.getTutorialTips().size());
         EXPECT_EQ(L"a", u.getTutorialTips()[0]->text);
         EXPECT_EQ(L"b", u.getTutorialTips()[1]->text);
         EXPECT_EQ(L"c", u.getTutorialTips()[2]->text);
         EXPECT_EQ(u.shared_from_this(), u.getTutorialTips()[0]->getUnit());
         const auto& timed = cTutorial::instance().getTimedTips();
         ASSERT_EQ(2u, timed.size());
         EXPECT_EQ(L"c", timed.front()->text);  // by start
         EXPECT_EQ(1u, cTutorial::instance().getUnitEventTips().size());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one tutorial, and the tip case counts its entries exactly.
    cTutorial::instance().reset();
    const UnitPtr unit = makeMill();
    unit->setBurning(c.burning);
    unit->setDamaged(c.damaged);
    const Engine::XmlNodePtr node = test::parseXml(c.xml);
    if (c.error != nullptr) {
      // The error is thrown as a string object, so its whole text can be compared. The check below
      // runs after a failure too, to see what state the unit was left in.
      EXPECT_EQ(test::thrownAs<Engine::cString<std::string>>([&] { ((*unit).*c.loader)(node); }), c.error);
    } else {
      ((*unit).*c.loader)(node);
    }
    if (c.check) c.check(*unit);
  }
}

// The second load must also take the old tips out of the tutorial: the tip of event type 5 is gone
// from its list, and the one timed entry left is the new tip.
TEST_F(UnitLevelDataTest, ReloadingTipsFirstRemovesTheOldOnes) {
  const UnitPtr unit = makeMill();
  unit->loadTutorialTips(test::parseXml("<Tutorial><T/><T event_type=\"5\"/></Tutorial>"));
  unit->loadTutorialTips(test::parseXml("<Tutorial><T text=\"new\"/></Tutorial>"));
  ASSERT_EQ(1u, unit->getTutorialTips().size());
  EXPECT_TRUE(cTutorial::instance().getUnitEventTips().empty());
  ASSERT_EQ(1u, cTutorial::instance().getTimedTips().size());
  EXPECT_EQ(L"new", cTutorial::instance().getTimedTips().front()->text);
}

// Tips are read one by one and those read before the error stay: the first has the default type
// and is kept, the second asks for type 3 and is refused. The catch looks for parts of the text,
// so the wording around them may change.
TEST_F(UnitLevelDataTest, AnUnknownTipTypeIsADataError) {
  const UnitPtr unit = makeMill();
  try {
    unit->loadTutorialTips(test::parseXml("<Tutorial><T/><T tip_type=\"3\"/></Tutorial>"));
    FAIL() << "tip type 3 was taken";
  } catch (const Engine::cString<std::string>& error) {
    const std::string text = error;
    EXPECT_NE(std::string::npos, text.find("Mill")) << text;
    EXPECT_NE(std::string::npos, text.find("tip type 3")) << text;
  }
  EXPECT_EQ(1u, unit->getTutorialTips().size());  // the one read before it
}

// Uses no fixture, because it needs a config built without the template types. The unit is both
// burning and damaged, so each loader gets as far as looking up its template.
TEST(UnitLevelDataMissing, ATemplateTypeMissingIsADataErrorNamingIt) {
  test::GameConfigRig rig(levelFiles(false));
  rig.build();
  const UnitPtr unit = makeMill();
  unit->setBurning(true);
  unit->setDamaged(true);
  const std::pair<void (cUnit::*)(const Engine::XmlNodePtr&), const char*> cases[] = {
      {&cUnit::loadFireUpgrades, "FakeFireBarrier"}, {&cUnit::loadRepairUpgrades, "FakeDamagedUnit"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    try {
      ((*unit).*c.first)(test::parseXml("<X><L/></X>"));
      // Records the failure without leaving the test, so the second loader is still tried.
      ADD_FAILURE() << "no error";
    } catch (const Engine::cString<std::string>& error) {
      const std::string text = error;
      EXPECT_NE(std::string::npos, text.find(c.second)) << text;
      EXPECT_NE(std::string::npos, text.find("Mill")) << text;
    }
  }
  // A unit whose own type has no entry in the data fails the same way, and must not end up marked
  // as having own upgrades.
  const UnitPtr stray = boost::make_shared<cUnit>(getGameConfig().getUnitTypeId(L"Nowhere"));
  stray->setTypeName(L"Nowhere");
  EXPECT_THROW(stray->loadSpecificUpgrades(test::parseXml("<Upgrades><L/></Upgrades>")),
               Engine::cString<std::string>);
  EXPECT_FALSE(stray->hasOwnUpgrades());
}
