// The level-file fuzz target's seeds, replayed through the target's own entry
// over the target's configuration: each seed must reach the check it was made
// for (the fuzz target itself is silent about refusals, to stay fast).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "fuzz/LevelStartEntry.h"
#include "game/model/Game.h"
#include "support/SourceTree.h"
#include "support/game/LevelRig.h"

namespace {

test::GameDataFiles levelStartSeedFiles() {
  test::GameDataFiles files;
  for (const auto& file : fuzz::levelStartFiles()) {
    if (file.first == "Game/Game.xml") {
      files.game = file.second;
    } else if (file.first == "Units/StartPoint.xml") {
      files.startPoint = file.second;
    } else if (file.first == "Resources/Resources.xml") {
      files.resources = file.second;
    } else if (file.first == "Units/Units.xml") {
      files.units = file.second;
    } else {
      files.extra.push_back(file);
    }
  }
  return test::withLevelLayouts(files);
}

std::string readSeed(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(LevelStartSeeds, EachSeedReachesTheCheckItWasMadeFor) {
  // Seed -> a piece of the refusal it must end in; "" for a level that plays.
  const std::map<std::string, std::string> expected = {
      {"copy-of-missing-file.xml", "File \"nofile.xml\" not found."},
      // A level naming fewer upgrade levels for a building than its type has.
      {"counts.xml", "cUnit::loadSpecificUpgrades(): "},
      {"refused.xml", "building type \"Mill\" has level 4 outside its 2 upgrade levels"},
      // The count past what a level can hold, before any sum could overflow.
      {"resource-count-at-int-limit.xml", "resource \"Money\" has the count -2147483648, outside -1000000000 to 1000000000"},
      // Every part of a level file, set up whole.
      {"small.xml", ""},
      {"tip-event-type-unknown.xml", "tutorial tip event type 6 is unknown"},
      {"unit-marked-gone.xml", "building type \"Mill\" has DisappearOnCataclysm -5"},
  };
  test::LevelRig level(levelStartSeedFiles());
  std::map<std::string, std::string> seen;
  for (const auto& entry : std::filesystem::directory_iterator(test::fuzzCorpus("levelstartfuzz"))) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const std::string bytes = readSeed(entry.path());
    level.stop();
    Game& game = level.start();
    const std::string refusal =
        fuzz::startLevelFrom(game, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    seen[name] = refusal;
    const auto wanted = expected.find(name);
    // A new seed names here what it is made to reach.
    ASSERT_NE(wanted, expected.end()) << "no expectation for the seed; its run gave: " << refusal;
    if (wanted->second.empty()) {
      EXPECT_EQ(refusal, "") << "the level should have been set up";
    } else {
      EXPECT_NE(refusal.find(wanted->second), std::string::npos) << refusal;
    }
  }
  for (const auto& wanted : expected) EXPECT_EQ(seen.count(wanted.first), 1u) << wanted.first << " is gone";
}
