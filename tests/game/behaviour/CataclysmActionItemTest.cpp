// CataclysmActionItem: who shakes and how far, the named units at the end, the
// quake's indifference to pauses, units leaving mid-quake and after it, and its
// record.
#include "game/behaviour/CataclysmActionItem.h"

#include <cmath>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/ui/Control.h"
#include "game/behaviour/ActionItemFactory.h"
#include "game/model/Game.h"
#include "game/model/SaveFormatError.h"
#include "game/model/SaveStream.h"
#include "game/scene/UnitView.h"
#include "host/FakeClock.h"
#include "support/StepTimer.h"
#include "support/game/GameConfigRig.h"
#include "support/game/LevelRig.h"
#include "support/game/WalkRig.h"

namespace {

// Runs quakes on a small level and watches the views of units and the background move off their
// places and return. A quake is known by its index in the level's list; units carry that index to
// say which quake removes them or brings them in. Starting the item sets everything up, updates of
// 1/60 s shake the controls, and the end puts them back and settles the fate of the named units.
// The fixture seeds the random numbers and builds its items directly, so a quake moves on just
// when a test calls update.
test::GameDataFiles quakeFiles() {
  test::GameDataFiles files;
  files.startPoint = "<StartPoint><Parking><R pos1=\"0 0\"/></Parking></StartPoint>";
  files.units = "<Units>"
                "<Unit Name=\"Base\" Category=\"base\"><Upgrades><L/></Upgrades></Unit>"
                "<Unit Name=\"Hero\" Category=\"hero\"/>"
                "<Unit Name=\"Tool\" Category=\"attach\"/>"
                "<Unit Name=\"Tree\" Category=\"ambient\"/>"
                "<Unit Name=\"Mill\" Category=\"mill\"><Upgrades><L/></Upgrades></Unit>"
                "<Unit Name=\"Rock\" Category=\"barrier\"><Upgrades><L/></Upgrades></Unit>"
                "<Unit Name=\"hero\" Category=\"hero\"/>"
                "</Units>";
  return test::withLevelLayouts(files);
}

class QuakeLevel : public ::testing::Test {
protected:
  QuakeLevel() : level_(quakeFiles()), game_(level_.start()), timer_(clock_, 1.0f / 60.0f) {
    // The shaking draws on random numbers. A fixed seed gives the same offsets on each run, which
    // the checks on how far a control got depend on.
    Engine::seedRandom(1);
    game_.loadWaves(test::parseXml("<Level/>"));
  }
  ~QuakeLevel() override { level_.stop(); }

  // Adds a record of the level's list; answers its index.
  int32_t addQuake(int duration, int richter) {
    CataclysmRecord record;
    record.Duration = duration;
    record.RichterPoints = richter;
    game_.getCataclysms().push_back(record);
    // The first quake a test adds gets index 0. The record tests write that index out as literal
    // values, so the list has to be empty before they add theirs.
    return static_cast<int32_t>(game_.getCataclysms().size() - 1);
  }
  UnitPtr add(const wchar_t* type, const cPoint& cell, eUnitState state = USTATE_IDLE) {
    const UnitPtr unit = level_.add(type, 0, cell);
    // Units are taken to be idle when they come from the rig, so the state is set just for the
    // cases that need another one.
    if (state != USTATE_IDLE) unit->setState(state);
    return unit;
  }
  // Where the unit's view stands off the point the quake shakes it around.
  Engine::cVector2 offset(const UnitPtr& unit) {
    // The comparison with the zero vector in the tests is exact: a control back on its base must
    // have the very same coordinates, not nearly the same.
    return unit->getView()->getPosition() - game_.getUnitViewPosition(unit);
  }
  // Starts the item without handing it to the controller. The caller owns it and must update it,
  // and can destroy it by letting go of the pointer.
  boost::shared_ptr<CataclysmActionItem> run(int32_t index) {
    auto item = boost::make_shared<CataclysmActionItem>(index);
    item->start();
    return item;
  }

  test::LevelRig level_;
  Game& game_;
  host::FakeClock clock_;
  test::StepTimer timer_;
};

TEST_F(QuakeLevel, DurationZeroPutsEveryControlBackAndEndsAtTheFirstUpdate) {
  const int32_t quake = addQuake(0, 3);
  const UnitPtr mill = add(L"Mill", cPoint(4, 4));
  // The view is pushed far away by hand first, so that an offset of zero after the start can come
  // from nothing but the set-up.
  mill->getView()->setPosition(Engine::cVector2(500.0f, 400.0f));
  const UnitPtr rock = add(L"Rock", cPoint(6, 4));
  rock->setDisappearOnCataclysm(quake);
  const UnitPtr hidden = add(L"Mill", cPoint(8, 4), USTATE_HIDDEN);
  hidden->setAppearOnCataclysm(quake);

  const auto item = run(quake);
  EXPECT_EQ(offset(mill), Engine::cVector2()) << "back on its base point at the set-up";
  EXPECT_EQ(rock->getState(), USTATE_DESTROY);
  // Even a quake of no length is still running after its start. The named units go and appear in
  // the first update, not in the start itself.
  EXPECT_TRUE(item->isRunning());
  item->update();
  EXPECT_FALSE(item->isRunning());
  EXPECT_TRUE(rock->isDisappeared());
  EXPECT_EQ(hidden->getState(), USTATE_IDLE);
  // The tweener that moved the controls does not outlive the quake.
  EXPECT_FALSE(item->getTweener());
}

TEST_F(QuakeLevel, AmplitudeGrowsToThreeTimesTheRichterPointsAndControlsEndOnTheirBase) {
  const int32_t quake = addQuake(2, 2);
  const UnitPtr mill = add(L"Mill", cPoint(4, 4));
  Engine::cControl* background = game_.getBackgroundLayer();
  ASSERT_NE(background, nullptr);
  // Taken before the start, while the background is surely at rest; afterwards its position
  // includes the shaking.
  const Engine::cVector2 backgroundBase = background->getPosition();
  const auto item = run(quake);
  float largest = 0.0f;
  float lateLargest = 0.0f;
  float backgroundLargest = 0.0f;
  while (item->isRunning()) {
    item->update();
    const Engine::cVector2 now = offset(mill);
    // A control is moved to one side of its base, never to the negative one, and by 5 at most,
    // which stays below the final amplitude of 6.
    EXPECT_GE(now.x, 0.0f);
    EXPECT_GE(now.y, 0.0f);
    EXPECT_LE(now.x, 5.0f);
    EXPECT_LE(now.y, 5.0f);
    largest = std::max({largest, now.x, now.y});
    // Samples the stretch from 1.5 to 1.85 s of a 2 s quake: late enough for the amplitude to be
    // large, but before the end, when the controls are back on their base and the offset is 0.
    if (item->getElapsed() > 1.5f && item->getElapsed() < 1.85f) lateLargest = std::max({lateLargest, now.x, now.y});
    const Engine::cVector2 moved = background->getPosition() - backgroundBase;
    backgroundLargest = std::max({backgroundLargest, moved.x, moved.y});
  }
  // Three times the 2 Richter points. The value can still be read after the quake has ended.
  EXPECT_FLOAT_EQ(item->getAmplitude(), 6.0f);
  EXPECT_GT(lateLargest, 2.0f) << "late in the quake the legs reach far";
  EXPECT_GT(backgroundLargest, 0.0f) << "the background shakes too";
  EXPECT_EQ(offset(mill), Engine::cVector2());
  EXPECT_EQ(background->getPosition(), backgroundBase);
}

TEST_F(QuakeLevel, SettledControlsStandOnTheirBaseUntilTheNextUpdateShakesThemOn) {
  const int32_t quake = addQuake(3, 3);
  const UnitPtr mill = add(L"Mill", cPoint(4, 4));
  Engine::cControl* background = game_.getBackgroundLayer();
  const Engine::cVector2 backgroundBase = background->getPosition();
  const auto item = run(quake);
  // A random offset can be zero in some frame, so the test waits for a moment when both controls
  // are visibly off instead of trusting a fixed frame.
  const auto bothOff = [&] { return !(offset(mill) == Engine::cVector2()) && !(background->getPosition() == backgroundBase); };
  // At most 120 frames, or 2 s, so the quake of 3 s cannot run out during this wait.
  for (int frame = 0; frame < 120 && !bothOff(); ++frame) item->update();
  ASSERT_TRUE(bothOff());
  item->settle();
  EXPECT_EQ(offset(mill), Engine::cVector2());
  EXPECT_EQ(background->getPosition(), backgroundBase);
  EXPECT_TRUE(item->isRunning());
  // The mill and the background. Settling moves the controls home but keeps them in the quake, so
  // the count does not drop.
  EXPECT_EQ(item->shakingCount(), 2u);
  for (int frame = 0; frame < 120 && !bothOff(); ++frame) item->update();
  EXPECT_TRUE(bothOff()) << "the quake shakes on";
}

// Two quakes at once (a timed one and one a unit sets off): each shakes the
// background around its place, and it ends there.
TEST_F(QuakeLevel, OverlappingQuakesLeaveTheBackgroundOnItsPlace) {
  const int32_t first = addQuake(2, 3);
  const int32_t second = addQuake(2, 3);
  Engine::cControl* background = game_.getBackgroundLayer();
  const Engine::cVector2 place = background->getPosition();
  const auto one = run(first);
  // Moves the first quake on until the background is really displaced. The second must start at
  // such a moment: if it took the position it finds for the resting place, it would leave the
  // background there at its end.
  for (int frame = 0; frame < 120 && background->getPosition() == place; ++frame) one->update();
  ASSERT_FALSE(background->getPosition() == place);
  const auto two = run(second);
  // The first quake ends earlier and puts the background back while the second is still shaking
  // it. The place has to be right after both, whichever writes last.
  while (one->isRunning() || two->isRunning()) {
    if (one->isRunning()) one->update();
    if (two->isRunning()) two->update();
  }
  EXPECT_EQ(background->getPosition(), place);
}

TEST_F(QuakeLevel, OnlyStandingUnitsOfTheFieldShake) {
  const int32_t quake = addQuake(1, 3);
  struct Case {
    const wchar_t* type;
    eUnitState state;
    bool shakes;
  };
  // Mills and rocks shake while idle or producing. Heroes, attached tools and ambient trees are
  // left out by their category, and the last four mills by their state: hidden, falling, moving or
  // being carried.
  const Case cases[] = {
      {L"Mill", USTATE_IDLE, true},     {L"Rock", USTATE_PRODUCE, true}, {L"Hero", USTATE_IDLE, false},
      {L"Tool", USTATE_IDLE, false},    {L"Tree", USTATE_IDLE, false},   {L"Mill", USTATE_HIDDEN, false},
      {L"Mill", USTATE_FALLING, false}, {L"Mill", USTATE_MOVE, false},   {L"Mill", USTATE_CARRY, false},
  };
  std::vector<UnitPtr> units;
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    // The nine units stand in row 5 at columns 2, 4 and so on up to 18, so that no two share a
    // cell.
    units.push_back(add(cases[i].type, cPoint(2 + static_cast<int>(i) * 2, 5), cases[i].state));
  }
  const UnitPtr laterMoving = add(L"Mill", cPoint(2, 9));
  const auto item = run(quake);
  // The state changes after the start. The quake picks its units during the set-up and does not
  // look at their state again, so this mill goes on shaking.
  laterMoving->setState(USTATE_MOVE);
  // Remembers whether a unit was off its base in any frame. A single look could hit a frame in
  // which a shaking unit has an offset of zero.
  std::vector<bool> moved(units.size(), false);
  bool laterMoved = false;
  // 40 frames are about 0.67 s, so the quake of 1 s is still going on during the whole
  // observation.
  for (int frame = 0; frame < 40; ++frame) {
    item->update();
    for (size_t i = 0; i < units.size(); ++i) {
      if (!(offset(units[i]) == Engine::cVector2())) moved[i] = true;
    }
    if (!(offset(laterMoving) == Engine::cVector2())) laterMoved = true;
  }
  for (size_t i = 0; i < units.size(); ++i) {
    SCOPED_TRACE(testing::Message() << i << " " << static_cast<int>(cases[i].state));
    EXPECT_EQ(moved[i], cases[i].shakes);
  }
  EXPECT_TRUE(laterMoved) << "a unit that starts moving during the quake keeps shaking";
}

TEST_F(QuakeLevel, NamedUnitsShowDestroyDuringTheQuakeAndGoOrAppearAtItsEnd) {
  // Takes index 0, so the spared rock names a real quake of the level, just not the one that is
  // run.
  const int32_t other = addQuake(1, 1);
  const int32_t quake = addQuake(1, 1);
  const UnitPtr doomed = add(L"Rock", cPoint(4, 4));
  doomed->setDisappearOnCataclysm(quake);
  const UnitPtr spared = add(L"Rock", cPoint(6, 4));
  spared->setDisappearOnCataclysm(other);
  const UnitPtr coming = add(L"Mill", cPoint(8, 4), USTATE_HIDDEN);
  coming->setAppearOnCataclysm(quake);
  const auto item = run(quake);
  EXPECT_EQ(doomed->getState(), USTATE_DESTROY);
  EXPECT_EQ(spared->getState(), USTATE_IDLE);
  // Pausing the items does not pause a quake.
  item->pause();
  // 30 frames of 1/60 s are half of the 1 s quake, so the named units must not have gone or
  // appeared yet.
  for (int frame = 0; frame < 30; ++frame) item->update();
  // Thirty float additions of 1/60 do not give exactly 0.5, hence the tolerance.
  EXPECT_NEAR(item->getElapsed(), 0.5f, 1e-4f);
  EXPECT_FALSE(doomed->isDisappeared());
  EXPECT_EQ(coming->getState(), USTATE_HIDDEN);
  test::WalkRig::run(*item);
  EXPECT_TRUE(doomed->isDisappeared());
  EXPECT_FALSE(spared->isDisappeared());
  EXPECT_EQ(coming->getState(), USTATE_IDLE);
  // Two rocks were added, so a count of 1 leaves the spared one.
  EXPECT_EQ(game_.getUnitsByType().count(doomed->getTypeId()), 1u) << "the doomed rock left the level";
}

TEST_F(QuakeLevel, AUnitLeavingTheLevelStopsShakingAtOnceAndAfterTheQuakeReachesNothing) {
  const int32_t quake = addQuake(1, 3);
  const UnitPtr mill = add(L"Mill", cPoint(4, 4));
  const UnitPtr rock = add(L"Rock", cPoint(6, 4));
  const UnitPtr late = add(L"Rock", cPoint(8, 4));
  auto item = run(quake);
  for (int frame = 0; frame < 10; ++frame) item->update();
  // Four chains: three units and the background.
  EXPECT_EQ(item->shakingCount(), 4u);
  rock->disappear();
  // The count drops without an update in between, so the departure itself reaches the quake.
  EXPECT_EQ(item->shakingCount(), 3u);
  // The view of a unit that has left can still be read here. It stays where the last shake put it
  // and is not brought back to its base.
  const Engine::cVector2 left = rock->getView()->getPosition();
  for (int frame = 0; frame < 10; ++frame) item->update();
  EXPECT_EQ(rock->getView()->getPosition(), left);
  test::WalkRig::run(*item);
  // After the quake, and after the item is gone, a unit's departure calls nothing
  // of the quake.
  late->disappear();
  item.reset();
  mill->disappear();
  EXPECT_TRUE(mill->isDisappeared());
}

TEST_F(QuakeLevel, ARecordTakenMidQuakeShakesOnFromWhereItStood) {
  const int32_t quake = addQuake(2, 2);
  const UnitPtr mill = add(L"Mill", cPoint(4, 4));
  const UnitPtr doomed = add(L"Rock", cPoint(6, 4));
  doomed->setDisappearOnCataclysm(quake);
  const auto item = run(quake);
  // 60 frames bring the quake to about 1 s of its 2 s.
  for (int frame = 0; frame < 60; ++frame) item->update();
  const std::vector<uint8_t> bytes = test::recordOf(*item, {{mill, 0}, {doomed, 1}});
  // 4 bytes for the kind, 2 flag bytes, 4 for the quake's index and three floats of 4 bytes make
  // 22. No unit is recorded, so reading has to find the shaking and the named units in the level
  // again.
  ASSERT_EQ(bytes.size(), 22u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10),
            (std::vector<uint8_t>{18, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
  cSaveStream fields(std::vector<uint8_t>(bytes.begin() + 10, bytes.end()));
  EXPECT_EQ(cSaveStream::readFloat(fields), item->getElapsed());
  EXPECT_EQ(cSaveStream::readFloat(fields), 2.0f);
  EXPECT_EQ(cSaveStream::readFloat(fields), item->getAmplitude());

  // The quake cancelled, as a level left mid-quake is, and read back.
  item->cancel();
  // The rock is put back to idle so that finding it in the destroy state after the reading shows
  // that the set-up ran again, and is not left over from the first quake.
  doomed->setState(USTATE_IDLE);
  const auto again = boost::dynamic_pointer_cast<CataclysmActionItem>(test::readRecord(bytes, {mill, doomed}));
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->isRunning());
  EXPECT_EQ(again->getIndex(), quake);
  EXPECT_FLOAT_EQ(again->getElapsed(), item->getElapsed());
  EXPECT_FLOAT_EQ(again->getDuration(), 2.0f);
  EXPECT_EQ(doomed->getState(), USTATE_DESTROY) << "the set-up ran again";
  // Recording the item at once gives the same bytes, so saving and loading repeatedly does not
  // shift the quake.
  EXPECT_EQ(test::recordOf(*again, {{mill, 0}, {doomed, 1}}), bytes);
  // About 1 s is left, which is 60 frames. Adding up 1/60 in floats may reach the end one frame
  // earlier or later.
  EXPECT_NEAR(test::WalkRig::run(*again), 60, 1);
  EXPECT_TRUE(doomed->isDisappeared());
  EXPECT_EQ(offset(mill), Engine::cVector2());

  // A quake not begun comes back as it was, with nothing set up.
  const auto waiting = boost::make_shared<CataclysmActionItem>(quake);
  const auto unstarted = boost::dynamic_pointer_cast<CataclysmActionItem>(
      test::readRecord(test::recordOf(*waiting, {}), {}));
  ASSERT_TRUE(unstarted);
  EXPECT_FALSE(unstarted->isRunning());
  EXPECT_FALSE(unstarted->getTweener());
}

TEST_F(QuakeLevel, RecordsNamingNoCataclysmOrHoldingNoNumberAreRefused) {
  addQuake(1, 1);
  const float nan = std::nanf("");
  const float inf = INFINITY;
  struct Case {
    const char* what;
    int32_t index;
    float elapsed, duration, amplitude;
  };
  // The list holds one record, so 0 is the sole valid index. A case spoils one field, which shows
  // that the fields are checked separately, and infinity is refused with either sign.
  const Case cases[] = {
      {"index below the list", -1, 0.0f, 1.0f, 0.0f}, {"index past the list", 1, 0.0f, 1.0f, 0.0f},
      {"NaN elapsed", 0, nan, 1.0f, 0.0f},            {"NaN duration", 0, 0.0f, nan, 0.0f},
      {"endless duration", 0, 0.0f, inf, 0.0f},       {"NaN amplitude", 0, 0.0f, 1.0f, nan},
      {"endless amplitude", 0, 0.0f, 1.0f, -inf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cSaveStream record;
    // Same order as the 22-byte record above: kind, two flags, index, elapsed time, duration,
    // amplitude.
    cSaveStream::writeInt(record, CataclysmActionItem::kKind);
    cSaveStream::writeBool(record, true);
    cSaveStream::writeBool(record, false);
    cSaveStream::writeInt(record, c.index);
    cSaveStream::writeFloat(record, c.elapsed);
    cSaveStream::writeFloat(record, c.duration);
    cSaveStream::writeFloat(record, c.amplitude);
    EXPECT_THROW(test::readRecord(record.bytes(), {}), cSaveFormatError);
  }
}

} // namespace
