// FallActionItem: the speed its configuration gives, the descent with its
// shadow and parachute, a base's landing, a pause, and the record.
#include "game/behaviour/FallActionItem.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "engine/platform/Sound.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Pyro.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/SaveFormatError.h"
#include "game/model/TutorialTip.h"
#include "game/scene/GameSounds.h"
#include "game/scene/UnitView.h"
#include "host/FakeClock.h"
#include "support/SoundFixtures.h"
#include "support/StepTimer.h"
#include "support/game/LevelRig.h"
#include "support/game/ModalTips.h"
#include "support/game/WalkRig.h"

namespace {

// Drops a unit from a configured height and follows it frame by frame until it stands on its
// ground again. Building the item reads the Fall configuration, creates the parachute, shadow and
// dust and hides what the unit has attached; start lifts the unit up, updates lower it, and the
// update that would take it below its ground lands it. The unit itself carries its current height,
// so a record read back relies on the unit for that and restores just the fall's own values. The
// tests set the configuration through attribute strings, while the children here stay the same.
const char* const kChildren =
    "<BaseShadow size=\"80 20\"/><Shadow size=\"40 10\"/><Parachute position=\"-5 -60\" deep=\"30\"/>"
    "<BaseDust pyro_file=\"dust.ptfx\"/>";

// The configuration as Fall's attributes (the children above follow).
test::GameDataFiles fallFiles(const std::string& attributes) {
  test::GameDataFiles files;
  files.units =
      "<Units><Unit Name=\"Base\" Category=\"base\"><Upgrades><L/></Upgrades></Unit>"
      "<Unit Name=\"Crate\" Category=\"resource\"/><Unit Name=\"Hero\" Category=\"hero\"/>"
      "<Unit Name=\"Tool\" Category=\"attach\"/><Unit Name=\"hero\" Category=\"hero\"/></Units>";
  // The attributes are pasted into the element as text, so a test can also leave out any of them
  // and see what the item does with missing values.
  files.extra.emplace_back(FallActionItem::kConfigFile, "<Fall " + attributes + ">" + kChildren + "</Fall>");
  files.extra.emplace_back("dust.ptfx", "<effect version=\"1\"/>");
  files.extra.emplace_back("GameSounds.xml", "<Sounds><S id=\"base_fall\" path=\"s.wav\"/></Sounds>");
  files.extra.emplace_back("s.wav", test::squareWav(8000, 0.05, 0));
  for (const char* type : {"Base", "Crate", "Tool"}) {
    files.extra.emplace_back(std::string("Units/") + type + ".xml",
                             "<D upgradeButtonOffset=\"-1000 -1000\"><ViewStates><S Name=\"idle\" size=\"1 1\"/>"
                             "</ViewStates><UpStatesMatrix><R idle=\"idle\"/></UpStatesMatrix></D>");
  }
  files.extra.emplace_back("Common/upgradeIndicators.xml", "<Indicators><P/><P/><P/></Indicators>");
  return test::withLevelLayouts(files);
}

// 150 points high, 100 points a second, frames of 0.25 s.
const char* const kExample = "FallingHeight=\"150 150\" FallingTime=\"1.5 1.5\" FallingBaseTime=\"1.5 1.5\"";

// Counts sounds instead of playing them. The landing test hands it to nobody: that it exists is
// enough for the game's sounds to reach it.
class FallRecordingSound : public Engine::cSound {
public:
  void playSoundOnce(const Engine::SoundResourcePtr&) override { ++played; }
  int played = 0;
};

// A helper class and not a fixture, because some tests need a fresh level with other attributes
// for every case. The rig is declared first since the game is a reference into the level it
// starts.
class FallLevel {
public:
  explicit FallLevel(const std::string& attributes = kExample)
      : rig(fallFiles(attributes)), game(rig.start()), timer(clock, 0.25f) {}

  // A unit on the field, its tool attached and hidden by the fall's start.
  UnitPtr add(const wchar_t* type) {
    const UnitPtr unit = rig.add(type, 0, cPoint(5, 5));
    unit->attachUnit(rig.add(L"Tool", 0, cPoint(5, 5)));
    return unit;
  }
  // Looks at the first attachment without a check, so it may be called just for units that have
  // one, such as those made by add.
  static bool toolShown(const UnitPtr& unit) { return unit->getAttaches().front()->getView()->getVisibleFlag(); }

  test::LevelRig rig;
  Game& game;
  host::FakeClock clock;
  test::StepTimer timer;
};

} // namespace

TEST(FallActionItem, SpeedComesFromTheConfiguration) {
  const struct {
    const char* name;
    const char* attributes;
    const wchar_t* type;
    float speed;  // NaN: none that is finite
  } cases[] = {
      {"the example: 100 of 100 to 200 in 1 s", "FallingHeight=\"100 200\" FallingTime=\"1 1\"", L"Crate", 100.0f},
      {"a base takes its own time", "FallingHeight=\"100 200\" FallingTime=\"1 1\" FallingBaseTime=\"4 4\"", L"Base",
       25.0f},
      {"a speed given wins", "FallingHeight=\"100 200\" FallingSpeed=\"40\" FallingTime=\"1 1\"", L"Crate", 40.0f},
      {"no values", "", L"Crate", NAN},
      {"no time", "FallingHeight=\"100 200\" FallingTime=\"0 0\"", L"Crate", NAN},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    FallLevel level(test.attributes);
    const auto item = boost::make_shared<FallActionItem>(level.add(test.type));
    // NaN is unequal even to itself, so the cases without a usable speed need this separate check.
    // It accepts NaN as well as the infinity that a division by a time of 0 gives.
    if (std::isnan(test.speed)) {
      EXPECT_FALSE(std::isfinite(item->getFallingSpeed()));
    } else {
      EXPECT_FLOAT_EQ(item->getFallingSpeed(), test.speed);
    }
  }
}

TEST(FallActionItem, UnitSinksToItsGroundUnderParachuteAndShadow) {
  FallLevel level;
  const UnitPtr crate = level.add(L"Crate");
  // The height a unit has before the fall is the ground it comes back to.
  crate->setHeight(0.0f);
  const auto item = boost::make_shared<FallActionItem>(crate);
  Engine::cPicture* parachute = item->getParachute();
  Engine::cPicture* shadow = item->getShadow();
  ASSERT_TRUE(parachute && shadow && item->getDust());
  EXPECT_TRUE(parachute->getVisibleFlag());
  // The shadow waits for the start, while the parachute is shown and the tool hidden as soon as
  // the item is built.
  EXPECT_FALSE(shadow->getVisibleFlag());
  EXPECT_FALSE(FallLevel::toolShown(crate));
  // The size comes from Shadow; a base gets the larger one from BaseShadow.
  EXPECT_EQ(shadow->getSize(), Engine::cVector2(40.0f, 10.0f));
  item->start();
  EXPECT_EQ(crate->getState(), USTATE_FALLING);
  EXPECT_FLOAT_EQ(crate->getHeight(), 150.0f);
  EXPECT_TRUE(shadow->getVisibleFlag());
  // The shadow begins fully transparent and fills in as the unit comes nearer to the ground.
  EXPECT_EQ(shadow->getAlpha(), 0.0f);
  EXPECT_EQ(shadow->getPosition(), level.game.getUnitPosition(crate));
  item->update();
  // 100 points a second for 0.25 s are 25 points, so 150 becomes 125, and the shadow has 25 / 150
  // of its full strength.
  EXPECT_FLOAT_EQ(crate->getHeight(), 125.0f);
  EXPECT_FLOAT_EQ(shadow->getAlpha(), 25.0f / 150.0f);
  // The parachute follows the unit's view, shifted by the position configured for it, so it has to
  // be placed anew as the height changes.
  EXPECT_EQ(parachute->getPosition(), level.game.getUnitViewPosition(crate) + Engine::cVector2(-5.0f, -60.0f));
  EXPECT_FLOAT_EQ(parachute->getDeep(), crate->getView()->getDeep() + 30.0f);
  // One step below the parachute, so the two never share a depth.
  EXPECT_FLOAT_EQ(shadow->getDeep(), parachute->getDeep() - 1.0f);
  // A pause holds everything where it is.
  item->pause();
  item->update();
  EXPECT_FLOAT_EQ(crate->getHeight(), 125.0f);
  item->resume();
  // 1.5 s bring it exactly to the ground, which is not below it yet.
  for (int frame = 0; frame < 5; ++frame) item->update();
  EXPECT_EQ(crate->getHeight(), 0.0f);
  EXPECT_TRUE(item->isRunning());
  EXPECT_FLOAT_EQ(shadow->getAlpha(), 1.0f);
  // This frame would bring the unit to -25. Being below the ground is what ends the fall, and the
  // height is then set to the ground exactly.
  item->update();
  EXPECT_FALSE(item->isRunning());
  EXPECT_EQ(crate->getHeight(), 0.0f);
  EXPECT_EQ(crate->getState(), USTATE_IDLE);
  EXPECT_FALSE(parachute->getVisibleFlag());
  EXPECT_FALSE(shadow->getVisibleFlag());
  EXPECT_TRUE(FallLevel::toolShown(crate));
  EXPECT_FALSE(item->getDust()->getVisibleFlag()) << "only a base raises dust";
}

TEST(FallActionItem, BaseLandsWithDustSoundAndTip) {
  FallLevel level;
  FallRecordingSound sound;
  cGameSounds sounds;
  const UnitPtr base = level.add(L"Base");
  auto tip = std::make_unique<TutorialTip>(base);
  tip->tipType = 1;
  tip->eventType = 1;
  tip->text = L"The base is here";
  // The base takes over the tip. Landing shows it and removes it from the list, so it cannot come
  // up a second time.
  base->getTutorialTips().push_back(std::move(tip));
  test::ModalTips tips;
  const auto item = boost::make_shared<FallActionItem>(base);
  EXPECT_FALSE(item->getParachute()->getVisibleFlag());
  EXPECT_EQ(item->getShadow()->getSize(), Engine::cVector2(80.0f, 20.0f));
  item->start();
  // Six frames of 25 points cover the 150, and the seventh goes below the ground and lands.
  EXPECT_EQ(test::WalkRig::run(*item), 7);
  EXPECT_EQ(sound.played, 1);
  EXPECT_EQ(tips.close(), L"The base is here");
  EXPECT_TRUE(base->getTutorialTips().empty());
  Engine::cPyro* dust = item->getDust();
  // The dust stays visible after the item has ended, unlike the parachute and the shadow of the
  // crate.
  EXPECT_TRUE(dust->getVisibleFlag());
  EXPECT_EQ(dust->getFileName(), "dust.ptfx") << "loaded from BaseDust";
  EXPECT_EQ(dust->getPosition(), base->getView()->getPosition());
  EXPECT_FALSE(item->getParachute()->getVisibleFlag());
}

TEST(FallActionItem, FallsWithoutDistanceOrSpeedStillLand) {
  const struct {
    const char* name;
    const char* attributes;
    float height;  // the unit's own height before the fall
    int updates;   // until landed
  } cases[] = {
      {"no distance", "FallingHeight=\"0 0\" FallingSpeed=\"50\"", 0.0f, 1},
      {"no values at all", "", 0.0f, 1},
      {"no time", "FallingHeight=\"100 200\" FallingTime=\"0 0\"", 0.0f, 1},
      {"negative speed", "FallingHeight=\"100 200\" FallingSpeed=\"-5\"", 0.0f, 1},
      {"start below the ground", "FallingHeight=\"10 10\" FallingSpeed=\"50\"", 40.0f, 1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    FallLevel level(test.attributes);
    const UnitPtr crate = level.add(L"Crate");
    crate->setHeight(test.height);
    const auto item = boost::make_shared<FallActionItem>(crate);
    item->start();
    EXPECT_EQ(test::WalkRig::run(*item), test.updates);
    // The unit ends at the height it had before the fall, so the last case lands at 40 and not at
    // 0.
    EXPECT_EQ(crate->getHeight(), test.height);
    EXPECT_EQ(crate->getState(), USTATE_IDLE);
  }
  // A frame of no time on a fall of no distance: the shadow is full, not NaN.
  FallLevel level("FallingHeight=\"0 0\" FallingSpeed=\"50\"");
  // With no time passing the unit stays exactly on its ground, which does not count as below it,
  // so the item keeps running. The share already fallen would be 0 / 0 here.
  level.timer.step = 0.0f;
  const auto item = boost::make_shared<FallActionItem>(level.add(L"Crate"));
  item->start();
  item->update();
  EXPECT_TRUE(item->isRunning());
  EXPECT_EQ(item->getShadow()->getAlpha(), 1.0f);
}

TEST(FallActionItem, FallSavedMidwayGoesOnWhereItWas) {
  FallLevel level;
  const UnitPtr crate = level.add(L"Crate");
  const auto item = boost::make_shared<FallActionItem>(crate);
  item->start();
  item->update();
  item->update();
  // The crate has index 1, so the unit bytes in the record cannot be mistaken for a default of 0.
  const ActionItem::UnitIds ids = {{level.game.getBase(), 0}, {crate, 1}};
  const std::vector<uint8_t> bytes = test::recordOf(*item, ids);
  // Ground 0, distance 150, start 150, alpha 1/3.
  const std::vector<uint8_t> head = {14, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x16, 0x43, 0, 0, 0x16, 0x43};
  // The last 4 bytes are the alpha of 1/3, which has no exact float. It is left out of the byte
  // comparison and checked with a tolerance after the reading.
  ASSERT_EQ(bytes.size(), head.size() + 4);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
  // The place of the base can stay empty, because the record names nothing but index 1.
  const auto again = boost::dynamic_pointer_cast<FallActionItem>(test::readRecord(bytes, {UnitPtr(), crate}));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->getUnit(), crate);
  EXPECT_TRUE(again->isRunning());
  EXPECT_FLOAT_EQ(again->getFallDistance(), 150.0f);
  EXPECT_TRUE(again->getShadow()->getVisibleFlag());
  EXPECT_FLOAT_EQ(again->getShadow()->getAlpha(), 50.0f / 150.0f);
  EXPECT_EQ(again->getShadow()->getPosition(), level.game.getUnitPosition(crate));
  // The unit's height comes back with the unit: the fall goes on from there.
  EXPECT_EQ(test::WalkRig::run(*again), 5);
  EXPECT_EQ(crate->getHeight(), 0.0f);

  std::vector<uint8_t> endless = bytes;
  endless[16] = 0x80;  // the distance becomes +infinity
  endless[17] = 0x7f;
  std::vector<uint8_t> noUnit = bytes;
  // Bytes 6 to 9 hold the unit's index, which becomes -1.
  std::fill(noUnit.begin() + 6, noUnit.begin() + 10, 0xff);
  // The height the unit lands at: far off the field it could not be saved again.
  std::vector<uint8_t> groundFarOff = bytes;
  groundFarOff[13] = 0x7e;  // the ground height becomes about 4e37
  // The third record lacks its last byte, so the alpha is cut short. The far ground is a finite
  // number, so a check for NaN and infinity alone would let it through.
  for (const auto& damaged : {endless, groundFarOff, std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)}) {
    EXPECT_THROW(test::readRecord(damaged, {UnitPtr(), crate}), cSaveFormatError);
  }
  // A fall whose unit had left the level is read, and counted for the level's
  // reader to drop.
  const ActionItem::Units units{UnitPtr(), crate};
  EXPECT_NO_THROW(test::readRecord(noUnit, units));
  EXPECT_EQ(units.lostCount(), 1u);
}
