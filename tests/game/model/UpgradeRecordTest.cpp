// Upgrade levels: the data reader's defaults and the save form.
#include "game/model/UpgradeRecord.h"

#include <gtest/gtest.h>

#include "game/model/GameConfig.h"
#include "game/model/SaveFormatError.h"
#include "game/model/SaveStream.h"
#include "support/game/GameConfigRig.h"

namespace {

// Checks how an upgrade level is read from XML and how it is written to and read from a save
// stream. The fixture registers two resources, since resource sets name them in XML but store them
// by id. The save tests need no configuration: they work on ids and raw bytes, comparing saved
// forms byte for byte and cutting them short to provoke errors.
class UpgradeRecordTest : public ::testing::Test {
protected:
  UpgradeRecordTest() {
    test::GameDataFiles files;
    // Ids follow the order in the file: Money is 0 and Steel is 1, which the expected sets below
    // rely on.
    files.resources = "<Resources><R Name=\"Money\"/><R Name=\"Steel\"/></Resources>";
    rig_.reset(new test::GameConfigRig(files));
    rig_->build();
  }
  std::unique_ptr<test::GameConfigRig> rig_;
};

std::vector<uint8_t> savedBytes(const UpgradeRecord& record) {
  cSaveStream stream;
  record.save(stream);
  return stream.bytes();
}

} // namespace

TEST_F(UpgradeRecordTest, ReadsAttributesAndResourceSets) {
  UpgradeRecord record;
  record.loadXML(test::parseXml(
      "<L FreeCell=\"0\" UpgradeTime=\"4.5\" ProduceTime=\"2\" AutoProduceTime=\"8\" Selection=\"3\">"
      "<UpIn><R Name=\"Money\" Count=\"50\"/><R Name=\"Money\" Count=\"70\"/></UpIn>"
      "<ResIn><R Name=\"Steel\" Count=\"2\"/></ResIn><ResOut><R Name=\"Money\" Count=\"1\"/></ResOut>"
      "<AutoResOut><R Name=\"Steel\" Count=\"3\"/></AutoResOut><RepairRes><R Name=\"Steel\" Count=\"4\"/></RepairRes>"
      "</L>"));
  EXPECT_EQ(0, record.FreeCell);
  EXPECT_FLOAT_EQ(4.5f, record.UpgradeTime);
  EXPECT_FLOAT_EQ(2.0f, record.ProduceTime);
  EXPECT_FLOAT_EQ(8.0f, record.AutoProduceTime);
  EXPECT_EQ(3, record.Selection);
  // Money is listed twice in UpIn, with 50 and 70. The first entry wins; the amounts are neither
  // replaced nor added up.
  EXPECT_EQ((cGameResources::Amounts{{0, 50}}), record.UpIn.getAmounts());
  EXPECT_EQ((cGameResources::Amounts{{1, 2}}), record.ResIn.getAmounts());
  EXPECT_EQ((cGameResources::Amounts{{0, 1}}), record.ResOut.getAmounts());
  EXPECT_EQ((cGameResources::Amounts{{1, 3}}), record.AutoResOut.getAmounts());
  EXPECT_EQ((cGameResources::Amounts{{1, 4}}), record.RepairRes.getAmounts());

  // A second read: FreeCell back to 2, other absent attributes kept, sets added to.
  record.loadXML(test::parseXml("<L FreeCell=\"\"><UpIn><R Name=\"Steel\" Count=\"6\"/></UpIn></L>"));
  EXPECT_EQ(2, record.FreeCell);
  EXPECT_FLOAT_EQ(4.5f, record.UpgradeTime);
  EXPECT_EQ(3, record.Selection);
  // Steel joins the Money left from the first read, because loadXML() does not clear the sets. A
  // clean reload needs a fresh record.
  EXPECT_EQ((cGameResources::Amounts{{0, 50}, {1, 6}}), record.UpIn.getAmounts());

  // The override reader touches only the time and the sets.
  record.FreeCell = 1;
  record.loadTimesAndResources(test::parseXml("<L FreeCell=\"0\" UpgradeTime=\"9\" Selection=\"7\"/>"));
  EXPECT_EQ(1, record.FreeCell);
  EXPECT_FLOAT_EQ(9.0f, record.UpgradeTime);
  EXPECT_EQ(3, record.Selection);
}

// Forty bytes are five 4-byte fields followed by five empty resource sets of 4 bytes each. The
// leading 2 is the default FreeCell.
TEST(UpgradeRecord, FreshRecordSavesFortyBytes) {
  const std::vector<uint8_t> expected = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(expected, savedBytes(UpgradeRecord()));
}

TEST(UpgradeRecord, SaveFormRoundTripsByteForByte) {
  UpgradeRecord record;
  record.FreeCell = -7;
  record.UpgradeTime = 1.5f;
  record.ProduceTime = -0.25f;
  record.AutoProduceTime = 1e-30f;
  record.Selection = 4;
  record.UpIn.insert(3, 50);
  record.ResOut.insert(0, -1);
  record.ResOut.insert(9, 2);
  record.RepairRes.insert(1, 0);
  const std::vector<uint8_t> bytes = savedBytes(record);
  // A set takes 4 bytes plus 8 for each entry. UpIn has one entry (12), ResIn none (4), ResOut two
  // (20), AutoResOut none (4) and RepairRes one (12). The RepairRes entry has amount 0 and is
  // still written.
  ASSERT_EQ(20u + 12 + 4 + 20 + 4 + 12, bytes.size());
  // Values are stored with the low byte first: -7 is F9 FF FF FF, and 1.5f, which is 0x3FC00000,
  // ends in C0 3F.
  EXPECT_EQ(std::vector<uint8_t>({0xF9, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F}),
            std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8));

  UpgradeRecord loaded;
  cSaveStream stream(bytes);
  loaded.load(stream);
  EXPECT_EQ(bytes, savedBytes(loaded));
  EXPECT_EQ(-7, loaded.FreeCell);
  EXPECT_EQ(1e-30f, loaded.AutoProduceTime);
  EXPECT_EQ(record.ResOut.getAmounts(), loaded.ResOut.getAmounts());
  // Loading must have consumed the stream to its very end, or whatever is saved next would be read
  // from the wrong place.
  EXPECT_EQ(stream.size(), stream.seek(0, 1));
}

TEST(UpgradeRecord, CutSaveFormThrowsSaveFormatError) {
  const std::vector<uint8_t> bytes = savedBytes(UpgradeRecord());
  // Steps of three give lengths 0, 3, 6 up to 39, so cuts fall both between fields and inside
  // them, and the last is one byte short.
  for (size_t length = 0; length < bytes.size(); length += 3) {
    SCOPED_TRACE(length);
    cSaveStream stream(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
    UpgradeRecord record;
    EXPECT_THROW(record.load(stream), cSaveFormatError);
  }
}
