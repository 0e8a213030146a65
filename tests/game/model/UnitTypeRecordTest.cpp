// Unit types: attributes, upgrade levels and the default level.
#include "game/model/UnitTypeRecord.h"

#include <gtest/gtest.h>

#include "game/model/GameConfig.h"
#include "support/game/GameConfigRig.h"

// Loads single unit types from XML text and checks the defaults, the references to other types and
// the list of upgrade levels. The rig's configuration is built first because loadXML() is not
// handed one, yet resolves type names to the same ids the configuration gives.
TEST(UnitTypeRecord, TypeWithoutUpgradesHasOneDefaultLevel) {
  test::GameConfigRig rig;
  GameConfig& config = rig.build();
  // An absent Upgrades element and an empty one must end alike, with a single default level. The
  // first element also has an empty Attach, which must read as -1, just like a missing one.
  const char* const elements[] = {"<Unit Name=\"Tree\" Attach=\"\"/>",
                                  "<Unit Name=\"Tree\"><Upgrades/></Unit>"};
  for (const char* element : elements) {
    SCOPED_TRACE(element);
    UnitTypeRecord type;
    type.loadXML(test::parseXml(element));
    EXPECT_EQ(-1, type.Attach);
    EXPECT_EQ(-1, type.BringTo);
    EXPECT_FLOAT_EQ(0.0f, type.Distance);
    ASSERT_EQ(1u, type.Upgrades.size());
    const UpgradeRecord& level = *type.Upgrades[0];
    EXPECT_EQ(2, level.FreeCell);
    EXPECT_EQ(1, level.Selection);
    EXPECT_FLOAT_EQ(0.0f, level.UpgradeTime);
    EXPECT_FLOAT_EQ(0.0f, level.ProduceTime);
    EXPECT_FLOAT_EQ(0.0f, level.AutoProduceTime);
    EXPECT_TRUE(level.UpIn.getAmounts().empty() && level.ResIn.getAmounts().empty() &&
                level.ResOut.getAmounts().empty() && level.AutoResOut.getAmounts().empty() &&
                level.RepairRes.getAmounts().empty());
  }
  EXPECT_EQ(0, config.getUnitTypeNames().size());  // empty names register nothing
}

// "Saw" is the first name this configuration meets, so it gets id 0, which is a valid reference;
// "no type" is -1.
TEST(UnitTypeRecord, ReadsReferencesAndLevelsInOrder) {
  test::GameConfigRig rig;
  GameConfig& config = rig.build();
  UnitTypeRecord type;
  type.loadXML(test::parseXml(
      "<Unit Attach=\"Saw\" BringTo=\"Hospital\" Distance=\"1.5\"><Upgrades>"
      "<L Selection=\"2\" FreeCell=\"0\"/><L UpgradeTime=\"3\"/><L FreeCell=\"1\"/>"
      "</Upgrades></Unit>"));
  EXPECT_EQ(config.getUnitTypeId(L"Saw"), type.Attach);
  EXPECT_EQ(config.getUnitTypeId(L"Hospital"), type.BringTo);
  EXPECT_EQ(0, type.Attach);
  EXPECT_FLOAT_EQ(1.5f, type.Distance);
  ASSERT_EQ(3u, type.Upgrades.size());
  EXPECT_EQ(2, type.Upgrades[0]->Selection);
  EXPECT_EQ(0, type.Upgrades[0]->FreeCell);
  // A level that is written out but lacks Selection gets 0, whereas the implied level of a type
  // without upgrades gets 1. FreeCell defaults to 2 in both cases.
  EXPECT_EQ(0, type.Upgrades[1]->Selection);
  EXPECT_EQ(2, type.Upgrades[1]->FreeCell);
  EXPECT_FLOAT_EQ(3.0f, type.Upgrades[1]->UpgradeTime);
  EXPECT_EQ(1, type.Upgrades[2]->FreeCell);
}
