// AutoProgressActionItem and the controller's production: the level-wide timer
// and its bar, the payout tick, a unit's own timer, and the record.
#include "game/behaviour/AutoProgressActionItem.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "engine/platform/Sound.h"
#include "game/behaviour/GameController.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/SaveFormatError.h"
#include "game/scene/GameSounds.h"
#include "game/scene/UnitProgress.h"
#include "support/game/ProductionLevel.h"
#include "support/game/WalkRig.h"

namespace {

class RecordingSound : public Engine::cSound {
public:
  void playSoundOnce(const Engine::SoundResourcePtr& sound) override { played.push_back(sound); }
  size_t count(const Engine::SoundResourcePtr& sound) const { return std::count(played.begin(), played.end(), sound); }
  std::vector<Engine::SoundResourcePtr> played;
};

class AutoProgressActionItemTest : public ::testing::Test {
protected:
  // The level-wide timer of a level whose AutoProduceTime is period.
  boost::shared_ptr<AutoProgressActionItem> startLevelTimer(const char* period) {
    game_.loadLevelXML(test::parseXml(std::string("<Level AutoProduceTime=\"") + period + "\"/>"));
    game_.getController().startAutoProgress();
    return boost::dynamic_pointer_cast<AutoProgressActionItem>(game_.getController().getAutoProgressItem());
  }
  // Gives 0 both for a unit without a pile and for a pile that holds no steel; tests that care
  // about the difference ask pileOf() directly.
  int steelIn(const UnitPtr& unit) {
    const UnitPtr pile = test::ProductionLevel::pileOf(unit);
    return pile ? pile->getResources().getAmount(level_.resource(L"Steel")) : 0;
  }

  // Has to stay declared before game_, whose initialiser reads level_.game.
  test::ProductionLevel level_;
  Game& game_ = level_.game;
};

} // namespace

TEST_F(AutoProgressActionItemTest, LevelTimerPaysEveryPeriodWithItsBar) {
  const auto timer = startLevelTimer("1");
  ASSERT_TRUE(timer);
  GameController& controller = game_.getController();
  ASSERT_EQ(controller.getRunningItems().size(), 1u);
  EXPECT_EQ(controller.getRunningItems().begin()->second, timer) << "registered";
  EXPECT_FALSE(timer->getUnit());
  EXPECT_FLOAT_EQ(timer->getPeriod(), 1.0f);
  ASSERT_NE(timer->getProgressBar(), nullptr);
  EXPECT_EQ(timer->getProgressBar()->getParent(), level_.rig.levelView);
  EXPECT_TRUE(timer->getProgressBar()->getVisibleFlag());
  level_.add(L"Base", 0);
  const UnitPtr mill = level_.add(L"Mill", 0);
  // A frame lasts 0.25 s, so three of them make 0.75 s of the 1 s period and the bar stands at 75.
  // The fourth completes the period, pays and sets the elapsed time back to 0.
  for (int frame = 0; frame < 3; ++frame) timer->update();
  EXPECT_FLOAT_EQ(test::ProductionLevel::barValue(*timer), 75.0f);
  EXPECT_EQ(level_.money(), 0);
  timer->update();
  EXPECT_EQ(level_.money(), 4) << "the mill's 1 and the base's 3";
  EXPECT_EQ(steelIn(mill), 2);
  EXPECT_FLOAT_EQ(timer->getElapsed(), 0.0f);
  // The mill bonus: 0.25 s count as a whole second.
  game_.setBonusSpeedMills(true);
  // With the bonus a single frame fills the whole period, so money goes from 4 to 8 after one
  // update instead of four.
  timer->update();
  EXPECT_EQ(level_.money(), 8);
  EXPECT_EQ(steelIn(mill), 2) << "the pile still stands";
  EXPECT_TRUE(timer->isRunning()) << "the timer never ends";
}

TEST_F(AutoProgressActionItemTest, LevelWithoutPeriodShowsAFullBarAndPaysEveryFrame) {
  level_.add(L"Base", 0);
  for (const char* period : {"0", "-2"}) {
    SCOPED_TRACE(period);
    const auto timer = startLevelTimer(period);
    // Both rounds run on the same level and the money adds up, so each round compares with its own
    // starting amount.
    const int before = level_.money();
    timer->update();
    EXPECT_FLOAT_EQ(test::ProductionLevel::barValue(*timer), 100.0f);
    timer->update();
    // Two updates pay the base's 3 each, which makes 6: with a period of 0 or below no update goes
    // by without a payout.
    EXPECT_EQ(level_.money(), before + 6);
    // Takes this round's bar away before the next round starts a timer with its own.
    timer->progressOff();
  }
}

TEST_F(AutoProgressActionItemTest, TickPaysWhoeverNeitherBurnsNorIsDamaged) {
  RecordingSound sound;
  cGameSounds sounds;
  const Engine::SoundResourcePtr tick = sounds.getSound("auto_give_resource");
  const UnitPtr base = level_.add(L"Base", 0);
  const UnitPtr mill = level_.add(L"Mill", 0);
  const UnitPtr quest = level_.add(L"Quest", 0, cPoint(6, 6));
  const UnitPtr burning = level_.add(L"Mill", 0, cPoint(8, 8));
  const UnitPtr damaged = level_.add(L"Quest", 0, cPoint(10, 8));
  // One unit of a paying type burns and another is damaged, while a sound unit of each type stands
  // beside them. The total would exceed 6 if either were paid.
  burning->setBurning(true);
  damaged->setDamaged(true);
  game_.getController().autoProduce();
  // The mill gives 1, the quest 2 and the base 3.
  EXPECT_EQ(level_.money(), 1 + 2 + 3);
  EXPECT_EQ(steelIn(mill), 2);
  EXPECT_EQ(steelIn(quest), 1);
  // The base pays money but leaves no pile, and the two units passed over must not have got one
  // either.
  for (const UnitPtr& unit : {base, burning, damaged}) EXPECT_TRUE(unit->getAttaches().empty());
  base->setDamaged(true);
  game_.getController().autoProduce();
  // The second tick adds the mill's 1 and the quest's 2 to the 6 from before, which makes 9. Money
  // is still paid while the old pile stands; only the steel does not grow.
  EXPECT_EQ(level_.money(), 6 + 1 + 2) << "a damaged base gets nothing";
  EXPECT_EQ(steelIn(mill), 2) << "a standing pile gets nothing";
  // The sound: once per 0.2 s whatever the ticks.
  EXPECT_EQ(sound.count(tick), 1u);
  // The two ticks before this were heard as one. Only after the sounds have been updated can the
  // third tick be heard, which brings the count to 2.
  sounds.update();
  game_.getController().autoProduce();
  EXPECT_EQ(sound.count(tick), 2u);
}

TEST_F(AutoProgressActionItemTest, UnitTimerTakesItsPeriodFromTheUpgradeInForce) {
  const UnitPtr quest = level_.add(L"Quest", 0);
  game_.getController().startUnitAutoProgress(quest);
  EXPECT_TRUE(game_.getController().getRunningItems().empty()) << "no period, no timer";
  const UnitPtr mill = level_.add(L"Mill", 0);
  game_.getController().startUnitAutoProgress(mill);
  ASSERT_EQ(game_.getController().getRunningItems().size(), 1u);
  const auto timer = boost::dynamic_pointer_cast<AutoProgressActionItem>(game_.getController().getRunningItems().begin()->second);
  ASSERT_TRUE(timer);
  EXPECT_EQ(timer->getProgressBar(), nullptr);
  EXPECT_FLOAT_EQ(timer->getPeriod(), 3.0f);
  // Twelve frames of 0.25 s make 3 s, exactly one period, so the mill has paid its 1 once.
  EXPECT_EQ(test::WalkRig::run(*timer, 12), 12);
  EXPECT_EQ(level_.money(), 1);
  EXPECT_FALSE(test::ProductionLevel::pileOf(mill)) << "a unit's timer leaves no pile";
  // The change comes between two cycles, yet the cycle now running keeps its 3 s. It takes twelve
  // more frames until the timer takes up the new period of 1 s.
  mill->setLevel(1, USTATE_IDLE, true);
  EXPECT_EQ(test::WalkRig::run(*timer, 12), 12);
  EXPECT_FLOAT_EQ(timer->getPeriod(), 1.0f) << "the new rhythm from the next cycle on";
  EXPECT_EQ(level_.money(), 1) << "level 1 pays nothing";
}

TEST_F(AutoProgressActionItemTest, RecordSaysNoUnitWithZero) {
  const UnitPtr mill = level_.add(L"Mill", 0);
  const auto levelTimer = startLevelTimer("2");
  levelTimer->update();
  // The numbers that units get in the record. The mill has 1, which leaves 0 free to stand for a
  // timer without a unit.
  const ActionItem::UnitIds ids = {{game_.getBase(), 0}, {mill, 1}};
  const std::vector<uint8_t> bytes = test::recordOf(*levelTimer, ids);
  // Kind 6 in four bytes, running 1, paused 0, unit 0 in four bytes, then two floats stored low
  // byte first: the elapsed 0.25 (0x3e800000) and the period 2 (0x40000000).
  EXPECT_EQ(bytes, (std::vector<uint8_t>{6, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3e, 0, 0, 0, 0x40}));
  // The list is indexed by the number in the record, so its first entry is a null unit and the
  // mill sits at 1, matching ids.
  auto again = boost::dynamic_pointer_cast<AutoProgressActionItem>(test::readRecord(bytes, {UnitPtr(), mill}));
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->getUnit());
  EXPECT_FLOAT_EQ(again->getPeriod(), 2.0f);
  ASSERT_NE(again->getProgressBar(), nullptr);
  // One frame of 0.25 s out of 2 s is 12.5 percent. The bar is not in the record, so reading has
  // to build it and set its value from the two floats.
  EXPECT_FLOAT_EQ(test::ProductionLevel::barValue(*again), 12.5f);
  again->progressOff();

  auto unitTimer = boost::make_shared<AutoProgressActionItem>(mill);
  unitTimer->startCycle(0.0f);
  again = boost::dynamic_pointer_cast<AutoProgressActionItem>(
      test::readRecord(test::recordOf(*unitTimer, ids), {UnitPtr(), mill}));
  EXPECT_EQ(again->getUnit(), mill);
  // The mill is at its first level here, whose period is 3 s, and that value comes back from the
  // record.
  EXPECT_FLOAT_EQ(again->getPeriod(), 3.0f);
  again->progressOff();

  // Each record is well formed except for one field: unit -1, unit 2 where only 0 and 1 exist, and
  // a period with the bits 0x7fc00000, which is a float NaN.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } refused[] = {
      {"negative unit", {6, 0, 0, 0, 1, 0, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0x40}},
      {"unit beyond those read", {6, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}},
      {"period not a number", {6, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xc0, 0x7f}},
  };
  for (const auto& test : refused) {
    SCOPED_TRACE(test.name);
    EXPECT_THROW(test::readRecord(test.bytes, {UnitPtr(), mill}), cSaveFormatError);
  }
}
