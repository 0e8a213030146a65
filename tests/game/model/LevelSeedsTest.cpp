// The seeds of the level-file and level-save fuzz targets, replayed through
// each target's own entry over its configuration: each seed must reach the
// check it was made for (the fuzz targets are silent about refusals, to stay
// fast), and a seed made to play must play.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Profiles.h"
#include "fuzz/LevelResumeEntry.h"
#include "game/behaviour/GameController.h"
#include "fuzz/LevelStartEntry.h"
#include "game/model/Game.h"
#include "support/SourceTree.h"
#include "support/game/LevelRig.h"

namespace {

// Seed file name -> a piece of the refusal its run must end in; "" for a seed
// that must play.
using SeedOutcomes = std::map<std::string, std::string>;
// Runs a seed's bytes on a fresh level; answers the refusal or "".
using SeedRun = std::function<std::string(Game&, const uint8_t*, size_t)>;

// Looks at the level a seed left (after its outcome was checked).
using SeedLook = std::function<void(const std::string& seed, Game&)>;

void replaySeeds(test::LevelRig& level, const std::string& target, const SeedOutcomes& expected, const SeedRun& run,
                 const SeedLook& look = nullptr) {
  std::map<std::string, std::string> seen;
  for (const auto& entry : std::filesystem::directory_iterator(test::fuzzCorpus(target))) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    level.stop();
    Game& game = level.start();
    const std::string refusal = run(game, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    seen[name] = refusal;
    const auto wanted = expected.find(name);
    // A new seed names here what it is made to reach.
    ASSERT_NE(wanted, expected.end()) << "no expectation for the seed; its run gave: " << refusal;
    if (wanted->second.empty()) {
      EXPECT_EQ(refusal, "") << "the seed should have played";
    } else {
      EXPECT_NE(refusal.find(wanted->second), std::string::npos) << refusal;
    }
    if (look) look(name, game);
  }
  for (const auto& wanted : expected) EXPECT_EQ(seen.count(wanted.first), 1u) << wanted.first << " is gone";
}

} // namespace

TEST(LevelSeeds, EachLevelFileSeedReachesTheCheckItWasMadeFor) {
  const SeedOutcomes expected = {
      {"copy-of-missing-file.xml", "File \"nofile.xml\" not found."},
      // A level naming fewer upgrade levels for a building than its type has.
      {"counts.xml", "Level building \"Mill\": Upgrades gives 1 upgrade level where the unit type \"Mill\" has 2"},
      {"refused.xml", "building type \"Mill\" has level 4 outside its 2 upgrade levels"},
      // The count past what a level can hold, before any sum could overflow.
      {"resource-count-at-int-limit.xml", "resource \"Money\" has the count -2147483648, outside -1000000000 to 1000000000"},
      // Every part of a level file, set up whole.
      {"small.xml", ""},
      {"tip-event-type-unknown.xml", "tutorial tip event type 6 is unknown"},
      {"unit-marked-gone.xml", "building type \"Mill\" has DisappearOnCataclysm -5"},
      // Values no save of the level could hold.
      {"position-far-off.xml", "building type \"Mill\": Position of 11000"},
      {"falling-delay-of-days.xml", "building type \"Mill\": FallingDelay of 100000"},
      {"production-offset-far-off.xml", "building type \"Mill\": ProductionOffset of 20000"},
      {"cheat-point-far-off.xml", "CheatPoints Pos (5000, 3) lies far off the field"},
      // Buildings a resume could not bring back as they were left.
      {"cell-shared.xml", "building 2 of Buildings (type \"Mill\") shares the cell (3, 3) with building 1"},
      {"cells-kept-as-they-were.xml", "(type \"Road\") has own cells and may stand at level 0, whose FreeCell is 2"},
      {"goal-that-falls-again.xml", "(type \"Pile\") falls again (FallingDelay 2) and has a goal (TargetType 3)"},
      {"second-flood-barrier.xml", "building 2 of Buildings (type \"BarrierFlood\") is a second flood barrier"},
  };
  test::LevelRig level(test::withLevelLayouts(test::dataFilesFrom(fuzz::levelStartFiles())));
  replaySeeds(level, "levelstartfuzz", expected, fuzz::startLevelFrom);
}

TEST(LevelSeeds, EachLevelSaveSeedReachesTheCheckItWasMadeFor) {
  const SeedOutcomes expected = {
      // Saves that resume whole: a level without units, two units, and orders in
      // every state with the items of their heroes and the level-wide timer.
      {"empty.save", ""},
      {"two-units.save", ""},
      {"given-and-waiting-goals.save", ""},
      {"working-goal-and-upgrade-order.save", ""},
      // A hero carried by another, put down as the carrier's walk home ends at
      // once (no base): he has left the level and is sent nowhere.
      {"carried-hero-put-down-on-resume.save", ""},
      // One hostile field each, refused where it is read.
      {"owner-past-a-later-unit.save", "unit 1 names owner 7"},
      {"walk-cut-short.save", "4 bytes asked at offset 394, 2 left"},
      {"goal-cost-at-int-limit.save", "resource amount 2147483647 outside -1000000000 to 1000000000"},
      {"stock-at-int-limit.save", "resource amount -2147483648 outside -1000000000 to 1000000000"},
      {"unit-marked-gone.save", "a unit disappears on cataclysm -5"},
      {"walk-segment-time-far-off.save", "move item -3000000"},
      {"walk-end-offset-far-off.save", "move item's end offset of -1699"},
      {"unit-cell-at-int-limit.save", "a unit's cell (2147483647, 3) lies far off the field"},
      {"walk-path-start-at-int-limit.save", "move item's path start (2147483647, 3) lies far off the field"},
      {"queued-walk-state-unknown.save", "move item with unit state 99"},
      // A collection that would end a goal the goal block lost.
      {"collect-with-its-goal-lost.save", "ends a goal of its worker that the save does not hold"},
      {"collect-without-a-goal.save", "ends a goal of its worker that the save does not hold"},
  };
  test::LevelRig level(test::withLevelLayouts(test::dataFilesFrom(fuzz::levelResumeFiles())));
  level.rig.startProfile(L"fuzz");
  // The orders of the goal seeds come back: their readers were passed whole.
  const std::map<std::string, size_t> goals = {{"given-and-waiting-goals.save", 2},
                                               {"working-goal-and-upgrade-order.save", 3}};
  replaySeeds(level, "levelresumefuzz", expected, fuzz::resumeLevelFrom, [&](const std::string& seed, Game& game) {
    const auto count = goals.find(seed);
    if (count != goals.end()) {
      EXPECT_EQ(game.getController().getGoals().size(), count->second);
    }
  });
  level.stop();
  getGameConfig().deleteSavedGame();
}
