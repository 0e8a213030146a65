// BonusSpeedActionItem: the timer's flag, icon and bar, the pickup that starts
// it and ends the hero's goal, pauses, overlaps, and the record.
#include "game/behaviour/BonusSpeedActionItem.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "engine/ui/Picture.h"
#include "fakes/FakeGameController.h"
#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/GameController.h"
#include "game/behaviour/Goal.h"
#include "game/model/Game.h"
#include "game/model/SaveFormatError.h"
#include "game/model/SaveStream.h"
#include "game/scene/GameSounds.h"
#include "game/scene/UnitProgress.h"
#include "host/FakeClock.h"
#include "support/SoundFixtures.h"
#include "support/StepTimer.h"
#include "support/game/LevelRig.h"
#include "support/game/WalkRig.h"
#include "support/game/GameControllerAccess.h"

namespace {

// Exercises an item that plays two parts: built from a hero and a bonus it is a pickup, built from
// a name and seconds it is a countdown that holds a speed flag of the game on. Starting a pickup
// makes the controller run such a countdown, while the pickup's own short life ends with the bonus
// and the hero's goal gone. The fixture starts a level from these in-memory files, and the tests
// call update by hand, a frame being 0.25 s. Flags and sound cooldowns outlive an item, so a test
// that loops has to clear them between rounds.
test::GameDataFiles bonusFiles() {
  test::GameDataFiles files;
  files.startPoint = "<StartPoint><Parking><R pos1=\"0 0\"/></Parking></StartPoint>";
  // UpgradeTime is where a pickup's timer gets its length: 10 s for the hero bonus and 3 s for the
  // man bonus, the times the pickup test expects.
  files.units = "<Units>"
                "<Unit Name=\"Base\" Category=\"base\"><Upgrades><L/></Upgrades></Unit>"
                "<Unit Name=\"Hero\" Category=\"hero\"/>"
                "<Unit Name=\"BonusSpeedHero\" Category=\"bonus\"><Upgrades><L UpgradeTime=\"10\"/></Upgrades></Unit>"
                "<Unit Name=\"BonusSpeedMan\" Category=\"bonus\"><Upgrades><L UpgradeTime=\"3\"/></Upgrades></Unit>"
                "<Unit Name=\"hero\" Category=\"hero\"/>"
                "</Units>";
  files.extra.emplace_back("Units/BonusSpeedHero.xml",
                           "<U upgradeButtonOffset=\"-1000 -1000\"><ViewStates><S Name=\"idle\" sound_id=\"pick\"/>"
                           "</ViewStates><Icon Visible=\"1\" position=\"700 10\"/>"
                           "<Progress Visible=\"1\" ProgressMaxValue=\"1\" position=\"700 50\"/></U>");
  // This layout has no sound, icon or bar, so the same steps also run for a bonus that is picked
  // up silently and whose timer shows nothing.
  files.extra.emplace_back("Units/BonusSpeedMan.xml",
                           "<U upgradeButtonOffset=\"-1000 -1000\"><ViewStates><S Name=\"idle\"/></ViewStates></U>");
  files.extra.emplace_back("GameSounds.xml", "<Sounds><S id=\"pick\" path=\"s.wav\"/>"
                                             "<S id=\"bonus_finish\" path=\"s.wav\"/></Sounds>");
  files.extra.emplace_back("s.wav", test::squareWav(8000, 0.05, 0));
  return test::withLevelLayouts(files);
}

class BonusLevel : public ::testing::Test {
protected:
  // Members are initialised in the order they are declared, so level_ has to stand before game_,
  // which refers into the started level, and clock_ before timer_, which is built on it.
  BonusLevel() : level_(bonusFiles()), game_(level_.start()), timer_(clock_, 0.25f) {
    sounds_ = std::make_unique<cGameSounds>();
  }
  ~BonusLevel() override {
    level_.stop();
    // Left to the implicit destruction, which runs in reverse order of declaration, the sounds
    // would go before the level. Resetting them here, after stop, keeps them alive while the level
    // shuts down.
    sounds_.reset();
  }

  // A name without a flag answers false, which is just what the test expects for the timer with
  // the unknown name.
  bool flag(const std::wstring& name) {
    if (name == L"BonusSpeedHero") return game_.getBonusSpeedHero();
    if (name == L"BonusSpeedMan") return game_.getBonusSpeedMan();
    if (name == L"BonusSpeedMills") return game_.getBonusSpeedMills();
    if (name == L"BonusSpeedUpgrades") return game_.getBonusSpeedUpgrades();
    return false;
  }
  bool anyFlag() {
    return game_.getBonusSpeedHero() || game_.getBonusSpeedMan() || game_.getBonusSpeedMills() ||
           game_.getBonusSpeedUpgrades();
  }
  // A hero given the order on the bonus, as the dispatcher leaves it.
  UnitPtr heroOn(const UnitPtr& bonus) {
    const UnitPtr hero = level_.add(L"Hero", 0, cPoint(3, 3));
    const auto goal = boost::make_shared<Goal>(bonus, cGameResources());
    // The goal and the hero refer to each other, and the controller lists the goal as well. The
    // pickup test checks that both the hero and the controller have let go of it, so both links
    // must exist beforehand.
    goal->setWorker(hero);
    goal->setState(Goal::Assigned);
    hero->setGoal(goal);
    GameControllerAccess::goals(game_.getController()).push_back(goal);
    return hero;
  }

  test::LevelRig level_;
  Game& game_;
  host::FakeClock clock_;
  test::StepTimer timer_;
  std::unique_ptr<cGameSounds> sounds_;
};

TEST_F(BonusLevel, TimerHoldsItsFlagForItsTimeAndTheFrameReachingZero) {
  // The last name belongs to no flag. Its timer must still count down, play the finishing sound
  // and give up its views like the others, without switching anything on.
  const wchar_t* names[] = {L"BonusSpeedHero", L"BonusSpeedMan", L"BonusSpeedMills", L"BonusSpeedUpgrades",
                            L"BonusSpeedNothing"};
  for (const wchar_t* name : names) {
    SCOPED_TRACE(testing::Message() << std::wstring(name).size() << " chars");
    const bool known = std::wstring(name) != L"BonusSpeedNothing";
    auto timer = boost::make_shared<BonusSpeedActionItem>(name, 10.0f);
    ASSERT_NE(timer->getIcon(), nullptr);
    ASSERT_NE(timer->getBar(), nullptr);
    EXPECT_EQ(timer->getIcon()->getVisibleFlag(), std::wstring(name) == L"BonusSpeedHero") << "its layout shows it";
    // The raw pointer is read for the last time at update 40, while the timer still has its bar.
    // One update later getBar answers null.
    cUnitProgress* bar = timer->getBar();
    timer->start();
    EXPECT_EQ(flag(name), known);
    EXPECT_FLOAT_EQ(bar->getProgress(), 0.0f);
    int updates = 0;
    // The bound of 100 turns a timer that never ends into a failed count below instead of a test
    // that hangs.
    while (timer->isRunning() && updates < 100) {
      EXPECT_EQ(flag(name), known);
      timer->update();
      ++updates;
      if (updates == 20) {
        // 20 frames of 0.25 s are 5 s: the bar counts the seconds gone by, not those left.
        EXPECT_FLOAT_EQ(bar->getProgress(), 5.0f);
      }
      if (updates == 40) {
        EXPECT_FLOAT_EQ(bar->getProgress(), 10.0f);
      }
    }
    EXPECT_EQ(updates, 41) << "40 frames of 0.25 s, then the one that finds 0";
    EXPECT_FALSE(anyFlag());
    EXPECT_EQ(timer->getIcon(), nullptr);
    EXPECT_EQ(timer->getBar(), nullptr);
    // A cooldown of 0.2 s is the trace left by a sound that has just been played.
    EXPECT_FLOAT_EQ(sounds_->getCooldown("bonus_finish"), 0.2f);
    sounds_->update();  // one 0.25-s frame ends the cooldown
  }
}

TEST_F(BonusLevel, PausedAndOverlappingTimersCountDownAndTheFirstToEndSwitchesOff) {
  auto first = boost::make_shared<BonusSpeedActionItem>(L"BonusSpeedMills", 1.0f);
  auto second = boost::make_shared<BonusSpeedActionItem>(L"BonusSpeedMills", 2.0f);
  first->start();
  second->start();
  first->pause();
  second->pause();
  // Five frames are 1.25 s. The first timer has used its 1 s after four and ends in the fifth; the
  // second still has 0.75 s to go.
  for (int frame = 0; frame < 5; ++frame) {
    first->update();
    second->update();
  }
  EXPECT_FALSE(first->isRunning()) << "a pause does not stop the countdown";
  EXPECT_TRUE(second->isRunning());
  // The flag is a plain switch, not a count of running timers, so the first one to end turns it
  // off although the second runs on.
  EXPECT_FALSE(game_.getBonusSpeedMills());
  test::WalkRig::run(*second);
  EXPECT_FALSE(game_.getBonusSpeedMills());

  // Stopped, a timer hands its views back and leaves its flag.
  auto stopped = boost::make_shared<BonusSpeedActionItem>(L"BonusSpeedUpgrades", 3.0f);
  stopped->start();
  stopped->stop();
  EXPECT_EQ(stopped->getIcon(), nullptr);
  EXPECT_EQ(stopped->getBar(), nullptr);
  EXPECT_TRUE(game_.getBonusSpeedUpgrades());
}

TEST_F(BonusLevel, PickupStartsTheTimerTakesTheBonusAndEndsTheHerosGoal) {
  struct Case {
    const wchar_t* type;
    float time;
    bool sound;
  };
  for (const Case& c : {Case{L"BonusSpeedHero", 10.0f, true}, Case{L"BonusSpeedMan", 3.0f, false}}) {
    SCOPED_TRACE(c.sound);
    GameController& controller = game_.getController();
    const UnitPtr bonus = level_.add(c.type, 0, cPoint(6, 6));
    const UnitPtr hero = heroOn(bonus);
    // This reference keeps the goal readable after the hero and the controller have dropped
    // theirs.
    const auto goal = hero->getGoal();
    auto pickup = boost::make_shared<BonusSpeedActionItem>(hero, bonus);
    pickup->start();
    EXPECT_EQ(goal->getState(), Goal::Working);
    EXPECT_FLOAT_EQ(sounds_->getCooldown("pick"), c.sound ? 0.2f : 0.0f);
    // The test started the pickup itself, so the controller does not list it. The one entry is the
    // composite that holds the new timer.
    ASSERT_EQ(controller.getRunningItems().size(), 1u);
    const auto composite = boost::dynamic_pointer_cast<BaseActionsItem>(controller.getRunningItems().begin()->second);
    ASSERT_TRUE(composite);
    const auto timer = boost::dynamic_pointer_cast<BonusSpeedActionItem>(composite->getCurrent());
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isRunning());
    EXPECT_EQ(timer->getName(), c.type);
    EXPECT_FLOAT_EQ(timer->getDuration(), c.time);
    EXPECT_TRUE(flag(c.type));

    // The first frame of 0.25 s uses up the 0.01 s and the second finds nothing left, the same
    // extra update the long timers need.
    EXPECT_EQ(test::WalkRig::run(*pickup), 2) << "0.01 s: gone in the next frames";
    EXPECT_TRUE(bonus->isDisappeared());
    EXPECT_FALSE(pickup->getTarget());
    EXPECT_FALSE(hero->getGoal());
    EXPECT_TRUE(controller.getGoals().empty());
    EXPECT_TRUE(hero->getHomewardItem()) << "with nothing else to do it goes home";

    // The timer is run directly, not through its composite, yet its end must also end the
    // composite and take it off the controller's list.
    test::WalkRig::run(*timer);
    EXPECT_FALSE(flag(c.type));
    EXPECT_FALSE(composite->isRunning());
    EXPECT_EQ(controller.getRunningItems().size(), 1u) << "only the walk home runs on";
    // Drops the walk home. If it stayed, the next round would find two running items where it
    // asserts one.
    controller.releaseAll({hero});
    // Lets the cooldown of the pick sound run out; the next round expects 0 for it because its
    // bonus has no sound.
    sounds_->update();
  }
}

TEST_F(BonusLevel, ARunningTimerReadBackSwitchesItsFlagOnAndShowsWhatIsLeft) {
  auto timer = boost::make_shared<BonusSpeedActionItem>(L"BonusSpeedHero", 10.0f);
  timer->start();
  // Eight frames take 2 s off the 10 s, so 8 s are left to be recorded.
  for (int frame = 0; frame < 8; ++frame) timer->update();
  const std::vector<uint8_t> bytes = test::recordOf(*timer, {});
  // In order: the kind 19, two flag bytes, hero and target as -1 because a timer has neither, the
  // remaining 8.0f (0x41000000, low byte first), and the name's length of 28 bytes, which is 14
  // characters of two bytes.
  std::vector<uint8_t> expected{19, 0, 0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                0, 0, 0, 0x41, 28, 0, 0, 0};
  // The record spends two bytes on a character whatever the size of wchar_t. The names are plain
  // ASCII, so the high byte is 0.
  for (wchar_t ch : std::wstring(L"BonusSpeedHero")) {
    expected.push_back(static_cast<uint8_t>(ch));
    expected.push_back(0);
  }
  EXPECT_EQ(bytes, expected);
  // Stopping leaves the flag on, so it has to be cleared by hand. Otherwise the check that reading
  // switches it on would pass without proving anything.
  timer->stop();
  game_.setBonusSpeedHero(false);  // a fresh level's flags are off

  const auto again = boost::dynamic_pointer_cast<BonusSpeedActionItem>(test::readRecord(bytes, {}));
  ASSERT_TRUE(again);
  EXPECT_TRUE(game_.getBonusSpeedHero());
  ASSERT_NE(again->getIcon(), nullptr);
  ASSERT_NE(again->getBar(), nullptr);
  EXPECT_TRUE(again->getIcon()->getVisibleFlag());
  // The 8 s that were left become the whole duration and the bar starts again from 0. The original
  // 10 s are not in the record.
  EXPECT_FLOAT_EQ(again->getDuration(), 8.0f);
  EXPECT_FLOAT_EQ(again->getBar()->getProgress(), 0.0f);
  EXPECT_EQ(test::recordOf(*again, {}), bytes);
  // 8 s are 32 frames, and the 33rd finds 0.
  EXPECT_EQ(test::WalkRig::run(*again), 33);
  EXPECT_FALSE(game_.getBonusSpeedHero());

  // A pickup under way keeps its hero and bonus, and makes no views.
  const UnitPtr bonus = level_.add(L"BonusSpeedMan", 0, cPoint(6, 6));
  const UnitPtr hero = level_.add(L"Hero", 0, cPoint(3, 3));
  BonusSpeedActionItem pickup(hero, bonus);
  // The ids written here must match the positions in the list given to the reader: hero at 0,
  // bonus at 1.
  const std::vector<uint8_t> pickupBytes = test::recordOf(pickup, {{bonus, 1}, {hero, 0}});
  const auto read = boost::dynamic_pointer_cast<BonusSpeedActionItem>(test::readRecord(pickupBytes, {hero, bonus}));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->getHero(), hero);
  EXPECT_EQ(read->getTarget(), bonus);
  EXPECT_EQ(read->getIcon(), nullptr);
  EXPECT_TRUE(read->actsOn(hero));

  // A pickup whose bonus left the level before the save reads as one naming a
  // unit that is gone, which the controller then drops; it is no timer.
  const ActionItem::Units units{hero};
  // The bonus has no id here, as for a unit no longer in the level. The reader puts a unit that
  // counts as disappeared in its place instead of a null target, and adds one to the lost count.
  const std::vector<uint8_t> goneBytes = test::recordOf(pickup, {{hero, 0}});
  const auto orphan = boost::dynamic_pointer_cast<BonusSpeedActionItem>(test::readRecord(goneBytes, units));
  ASSERT_TRUE(orphan);
  EXPECT_EQ(units.lostCount(), 1u);
  ASSERT_TRUE(orphan->getTarget());
  EXPECT_TRUE(orphan->getTarget()->isDisappeared());
  EXPECT_FALSE(orphan->isTimer());
}

TEST_F(BonusLevel, RecordsWithBadNumbersTimesOrNamesAreRefused) {
  struct Case {
    const char* what;
    int32_t hero, target;
    float remaining;
    int32_t nameBytes;
  };
  // A case spoils one field and leaves the others acceptable. The reader gets a list of one unit,
  // so index 1 is already past it, while -1 is the regular value for no unit.
  const Case cases[] = {
      {"hero past the units", 1, -1, 1.0f, 0},     {"target below -1", -1, -2, 1.0f, 0},
      {"NaN time", -1, -1, std::nanf(""), 0},       {"endless time", -1, -1, INFINITY, 0},
      {"odd name bytes", -1, -1, 1.0f, 3},          {"name past the end", -1, -1, 1.0f, 100},
      {"negative name bytes", -1, -1, 1.0f, -2},
  };
  const UnitPtr hero = level_.add(L"Hero", 0, cPoint(3, 3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cSaveStream record;
    cSaveStream::writeInt(record, BonusSpeedActionItem::kKind);
    cSaveStream::writeBool(record, true);
    cSaveStream::writeBool(record, false);
    cSaveStream::writeInt(record, c.hero);
    cSaveStream::writeInt(record, c.target);
    cSaveStream::writeFloat(record, c.remaining);
    cSaveStream::writeInt(record, c.nameBytes);
    // Two UTF-16 characters follow the length. With four bytes present, a length of 3 fails for
    // being odd and not for lack of data, while 100 runs past the end.
    cSaveStream::writeInt(record, 0x00410042);
    EXPECT_THROW(test::readRecord(record.bytes(), {hero}), cSaveFormatError);
  }
  // Reading a good running timer switches its flag on, so a refused record must leave the flags
  // untouched.
  EXPECT_FALSE(anyFlag());
}

} // namespace
