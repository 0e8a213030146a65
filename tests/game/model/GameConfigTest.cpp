// The game configuration over data roots the tests write: Game.xml values and
// their checks, the grid size, id order, parking rows, layers and the save path.
#include "game/model/GameConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/FileSystem.h"
#include "engine/core/Profiles.h"
#include "engine/core/String.h"
#include "engine/platform/Application.h"
#include "engine/platform/LastError.h"
#include "support/ScopedEnv.h"
#include "support/ThrownText.h"
#include "support/game/GameConfigRig.h"

namespace {

using DataError = Engine::cString<std::string>;

// Puts the given elements inside a Game root and leaves the other data files as GameDataFiles sets
// them up, so a test can trace a result to the Game.xml text alone. An empty argument still gives
// a well-formed file, "<Game></Game>".
test::GameDataFiles withGame(const std::string& elements) {
  test::GameDataFiles files;
  files.game = "<Game>" + elements + "</Game>";
  return files;
}

// Writes the attributes into a self-closing graphics element. An empty argument gives a settings
// file whose graphics element has no attributes, which is a different case from passing the rig an
// empty settings text.
std::string settingsOf(const std::string& graphicsAttributes) {
  return "<settings><graphics " + graphicsAttributes + "/></settings>";
}

// Builds the configuration and hands back the text of the DataError it throws, so callers can
// search it for the file and key at fault. The exception type matters here: the build has to fail
// with the narrow cString, not with some other exception.
std::string dataErrorOf(test::GameConfigRig& rig) {
  return test::thrownAs<DataError>([&] { rig.build(); });
}

} // namespace

// Game.xml is present but has no elements, so each value below is the fallback for an absent key.
// An element that is present but empty is another matter: for the checked keys it is an error.
TEST(GameConfig, EmptyGameFileKeepsEveryDefault) {
  test::GameConfigRig rig;
  const GameConfig& config = rig.build();
  EXPECT_EQ(1, config.LevelsCount);
  EXPECT_EQ(20, config.CellWidth);
  // The grid is derived from the default 800x600 screen and cell width 20: 800 / 20 + 1 = 41
  // columns and 600 / 20 + 1 = 31 rows.
  EXPECT_EQ(cPoint(41, 31), config.MapSize);
  EXPECT_FLOAT_EQ(2.0f, config.HeroSpeed);
  EXPECT_FLOAT_EQ(1.0f, config.HeroSpeedMan);
  EXPECT_FLOAT_EQ(0.75f, config.kSlowCellSpeed);
  EXPECT_FLOAT_EQ(1.5f, config.kFastCellSpeed);
  EXPECT_FLOAT_EQ(1.0f, config.kHeroBonusSpeed);
  EXPECT_FLOAT_EQ(1.0f, config.kManBonusSpeed);
  EXPECT_FLOAT_EQ(1.0f, config.kMillBonusSpeed);
  EXPECT_FLOAT_EQ(1.0f, config.kUpgradeBonusSpeed);
  EXPECT_FLOAT_EQ(0.0f, config.HeroAttachDelay);
  EXPECT_EQ(10, config.CheatResourcesPartsNumber);
  EXPECT_FLOAT_EQ(10.0f, config.CheatResourcesDelay);
  EXPECT_EQ(1, config.GoalsListLimit);
  EXPECT_FLOAT_EQ(3.0f, config.FinishLevelTime);
  EXPECT_FLOAT_EQ(0.1f, config.UnitSoundDelay);
  EXPECT_EQ(2, config.TutorialClicksNumber);
  EXPECT_FLOAT_EQ(1.0f, config.GarbageDisapperSpeed);
  EXPECT_FLOAT_EQ(1.0f, config.ObstacleShowTime);
  EXPECT_FLOAT_EQ(1.0f, config.GoldSilverDeltaParam);
  EXPECT_EQ(Engine::cVector2(10.0f, 0.0f), config.FunHeroesOffset);
  // The four slow and fast speeds are products of a base speed and a cell factor: 2 * 0.75 = 1.5
  // and 2 * 1.5 = 3 for the hero, 1 * 0.75 and 1 * 1.5 for the man.
  EXPECT_FLOAT_EQ(1.5f, config.HeroSlowSpeed);
  EXPECT_FLOAT_EQ(3.0f, config.HeroFastSpeed);
  EXPECT_FLOAT_EQ(0.75f, config.ManSlowSpeed);
  EXPECT_FLOAT_EQ(1.5f, config.ManFastSpeed);
  // Compares addresses: the global accessor must return the very object the rig built, not an
  // equal copy.
  EXPECT_EQ(&config, &getGameConfig());
}

// Each element carries a value different from its default, so a key that is not read, or is read
// under another spelling, fails its own line. The keys are matched as they are spelt here,
// GarbageDisapperSpeed included, so a corrected spelling in the code would lose the value.
TEST(GameConfig, FullGameFileReadsEveryKeyAsSpelt) {
  test::GameConfigRig rig(withGame(
      "<LevelsCount>12</LevelsCount><CellWidth>25</CellWidth><MapSize>7 9</MapSize>"
      "<HeroSpeed>4</HeroSpeed><HeroSpeedMan>3</HeroSpeedMan><kSlowCellSpeed>0.5</kSlowCellSpeed>"
      "<kFastCellSpeed>2</kFastCellSpeed><kHeroBonusSpeed>1.25</kHeroBonusSpeed>"
      "<kManBonusSpeed>1.5</kManBonusSpeed><kMillBonusSpeed>1.75</kMillBonusSpeed>"
      "<kUpgradeBonusSpeed>2.5</kUpgradeBonusSpeed><HeroAttachDelay>0.25</HeroAttachDelay>"
      "<CheatResourcesPartsNumber>4</CheatResourcesPartsNumber><CheatResourcesDelay>6.5</CheatResourcesDelay>"
      "<GoalsListLimit>3</GoalsListLimit><FinishLevelTime>4.5</FinishLevelTime>"
      "<UnitSoundDelay>0.3</UnitSoundDelay><TutorialClicksNumber>5</TutorialClicksNumber>"
      "<GarbageDisapperSpeed>2.25</GarbageDisapperSpeed><ObstacleShowTime>1.5</ObstacleShowTime>"
      "<GoldSilverDeltaParam>0.8</GoldSilverDeltaParam><FunHeroesOffset>12,-3</FunHeroesOffset>"));
  const GameConfig& config = rig.build();
  EXPECT_EQ(12, config.LevelsCount);
  EXPECT_EQ(25, config.CellWidth);
  EXPECT_EQ(cPoint(33, 25), config.MapSize);  // the file's 7 x 9 is replaced: 800/25+1, 600/25+1
  EXPECT_FLOAT_EQ(4.0f, config.HeroSpeed);
  EXPECT_FLOAT_EQ(3.0f, config.HeroSpeedMan);
  EXPECT_FLOAT_EQ(0.5f, config.kSlowCellSpeed);
  EXPECT_FLOAT_EQ(2.0f, config.kFastCellSpeed);
  EXPECT_FLOAT_EQ(1.25f, config.kHeroBonusSpeed);
  EXPECT_FLOAT_EQ(1.5f, config.kManBonusSpeed);
  EXPECT_FLOAT_EQ(1.75f, config.kMillBonusSpeed);
  EXPECT_FLOAT_EQ(2.5f, config.kUpgradeBonusSpeed);
  EXPECT_FLOAT_EQ(0.25f, config.HeroAttachDelay);
  EXPECT_EQ(4, config.CheatResourcesPartsNumber);
  EXPECT_FLOAT_EQ(6.5f, config.CheatResourcesDelay);
  EXPECT_EQ(3, config.GoalsListLimit);
  EXPECT_FLOAT_EQ(4.5f, config.FinishLevelTime);
  EXPECT_FLOAT_EQ(0.3f, config.UnitSoundDelay);
  EXPECT_EQ(5, config.TutorialClicksNumber);
  EXPECT_FLOAT_EQ(2.25f, config.GarbageDisapperSpeed);
  EXPECT_FLOAT_EQ(1.5f, config.ObstacleShowTime);
  EXPECT_FLOAT_EQ(0.8f, config.GoldSilverDeltaParam);
  EXPECT_EQ(Engine::cVector2(12.0f, -3.0f), config.FunHeroesOffset);
  // Follows from the file's values and not from the defaults: 4 * 0.5 = 2 and 4 * 2 = 8 for the
  // hero, 3 * 0.5 = 1.5 and 3 * 2 = 6 for the man. The products must therefore be taken after the
  // file has been read.
  EXPECT_FLOAT_EQ(2.0f, config.HeroSlowSpeed);
  EXPECT_FLOAT_EQ(8.0f, config.HeroFastSpeed);
  EXPECT_FLOAT_EQ(1.5f, config.ManSlowSpeed);
  EXPECT_FLOAT_EQ(6.0f, config.ManFastSpeed);
}

// Columns and rows are the screen side divided by the cell width, rounded up, plus one. At 30 the
// width gives 800 / 30 = 26.7, so 27 + 1 = 28, where rounding down would give 27; the height
// divides evenly, 600 / 30 + 1 = 21.
TEST(GameConfig, MapSizeCoversTheScreenPlusOneCell) {
  struct Case {
    const char* name;
    std::string settings;  // empty: no settings store
    int cellWidth;
    cPoint expected;
  };
  // The last four rows cover the fallback to 800x600 for a side that is absent, zero or negative.
  // It works per side: with -640 by 480 the width falls back to 800 and gives 41, while the height
  // stays 480 and gives 480 / 20 + 1 = 25.
  const Case cases[] = {
      {"800x600 at 20", settingsOf("width=\"800\" height=\"600\""), 20, {41, 31}},
      {"800x600 at 30", settingsOf("width=\"800\" height=\"600\""), 30, {28, 21}},
      {"1024x768 at 32", settingsOf("width=\"1024\" height=\"768\""), 32, {33, 25}},
      {"no settings store", "", 20, {41, 31}},
      {"no width or height", settingsOf(""), 20, {41, 31}},
      {"zero size", settingsOf("width=\"0\" height=\"0\""), 20, {41, 31}},
      {"negative width", settingsOf("width=\"-640\" height=\"480\""), 20, {41, 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::GameConfigRig rig(withGame("<CellWidth>" + std::to_string(c.cellWidth) + "</CellWidth>"), c.settings);
    EXPECT_EQ(c.expected, rig.build().MapSize);
  }
}

// The limit is 8192 for each side and is inclusive. One case breaks it with the width, the other
// with the height by a single pixel, so both sides need their own check. The error has to name the
// settings file and the limit.
TEST(GameConfig, ScreenSizesNoScreenHasAreDataErrors) {
  // A million points a side would ask for gigabytes of grid at every level start.
  for (const char* graphics : {"width=\"1000000\" height=\"600\"", "width=\"800\" height=\"8193\""}) {
    SCOPED_TRACE(graphics);
    test::GameConfigRig rig(test::GameDataFiles(), settingsOf(graphics));
    const std::string error = dataErrorOf(rig);
    EXPECT_NE(std::string::npos, error.find("sys/settings.xml")) << error;
    EXPECT_NE(std::string::npos, error.find("8192")) << error;
  }
  // The largest accepted screen: 8192 / 20 = 409.6, rounded up to 410, plus one gives 411 on both
  // axes.
  test::GameConfigRig largest(test::GameDataFiles(), settingsOf("width=\"8192\" height=\"8192\""));
  EXPECT_EQ(cPoint(411, 411), largest.build().MapSize);
}

TEST(GameConfig, ValuesThatWouldDivideByZeroOrStallAreDataErrors) {
  const char* const keys[] = {"CellWidth",      "HeroSpeed",       "HeroSpeedMan",
                              "kSlowCellSpeed", "kFastCellSpeed",  "kHeroBonusSpeed",
                              "kManBonusSpeed", "kMillBonusSpeed", "kUpgradeBonusSpeed",
                              "CheatResourcesPartsNumber", "LevelsCount"};
  // Zero and a negative number fail the check for a value above zero. The empty string stands for
  // an element that is there without a number; it must be refused too and must not slip back to
  // the default.
  const char* const values[] = {"0", "-2", ""};
  for (const char* key : keys) {
    for (const char* value : values) {
      SCOPED_TRACE(std::string(key) + " = \"" + value + "\"");
      // For CellWidth and -2 this makes "<CellWidth>-2</CellWidth>", the sole element of the file,
      // so no other value can be what the build refuses.
      const std::string element = std::string("<") + key + ">" + value + "</" + key + ">";
      test::GameConfigRig rig(withGame(element));
      const std::string error = dataErrorOf(rig);
      EXPECT_NE(std::string::npos, error.find("Game/Game.xml")) << error;
      EXPECT_NE(std::string::npos, error.find(key)) << error;
    }
  }
  // The smallest accepted values.
  test::GameConfigRig rig(withGame("<CellWidth>1</CellWidth><LevelsCount>1</LevelsCount>"
                                   "<CheatResourcesPartsNumber>1</CheatResourcesPartsNumber>"
                                   "<HeroSpeed>0.01</HeroSpeed>"));
  // With cells one pixel wide the grid is 800 + 1 by 600 + 1. The other three values are proved by
  // the build not throwing.
  EXPECT_EQ(cPoint(801, 601), rig.build().MapSize);
}

// The cheat piles fall after this delay: a save holds it as their falling
// delay, so it lies within what a save of their level can hold.
TEST(GameConfig, CheatPilesFallingDelayIsOneASaveCanHold) {
  // One value lies above the range and one below it, so the check needs both ends. A delay of
  // 86400 itself still passes, as the end of the test shows.
  for (const char* value : {"100000", "-86401"}) {
    SCOPED_TRACE(value);
    test::GameConfigRig rig(withGame(std::string("<CheatResourcesDelay>") + value + "</CheatResourcesDelay>"));
    const std::string error = dataErrorOf(rig);
    EXPECT_NE(std::string::npos, error.find("Game/Game.xml")) << error;
    EXPECT_NE(std::string::npos, error.find("CheatResourcesDelay")) << error;
  }
  test::GameConfigRig rig(withGame("<CheatResourcesDelay>86400</CheatResourcesDelay>"));
  EXPECT_FLOAT_EQ(rig.build().CheatResourcesDelay, 86400.0f);
}

// Ids are handed out in the order names are first met, and a mention inside another record counts.
// Reading the units gives hero 0, its Attach Shovel 1, Mill 2 and its BringTo Base 3; the later
// records of Shovel and Base then find their ids already taken. Resources work the same way across
// two files.
TEST(GameConfig, IdsFollowFirstMentionAndRepeatRunAfterRun) {
  test::GameDataFiles files;
  // The two rows without a usable name take no id, so Steel gets 1 and not 3. Brick is not listed
  // here at all; it gets 2 when the Mill's upgrade price mentions it.
  files.resources = "<Resources><R Name=\"Money\"/><R Name=\"\"/><R/><R Name=\"Steel\"/></Resources>";
  files.units =
      "<Units>"
      "<Unit Name=\"hero\" Category=\"hero\" Attach=\"Shovel\"/>"
      "<Unit Name=\"Mill\" Category=\"mill\" BringTo=\"Base\" Distance=\"2.5\">"
      "<Upgrades><L><UpIn><R Name=\"Brick\" Count=\"5\"/><R Name=\"Money\" Count=\"7\"/></UpIn></L></Upgrades>"
      "</Unit>"
      "<Unit Category=\"base\"/>"
      "<Unit Name=\"Shovel\" Category=\"attach\"/>"
      "<Unit Name=\"Base\" Category=\"base\"/>"
      "</Units>";
  std::vector<std::vector<std::pair<std::wstring, int>>> runs;
  // Runs the whole build twice in one process. Names left over from the first run would shift the
  // ids of the second, which the comparison after the loop would catch.
  for (int run = 0; run < 2; ++run) {
    test::GameConfigRig rig(files);
    GameConfig& config = rig.build();
    EXPECT_EQ(0, config.getUnitTypeId(L"hero"));
    EXPECT_EQ(1, config.getUnitTypeId(L"Shovel"));
    EXPECT_EQ(2, config.getUnitTypeId(L"Mill"));
    EXPECT_EQ(3, config.getUnitTypeId(L"Base"));
    EXPECT_EQ(4, config.getUnitTypeId(L"Unknown"));  // registered by asking
    EXPECT_EQ(0, config.getResourceNames().getId(L"Money"));
    EXPECT_EQ(1, config.getResourceNames().getId(L"Steel"));
    EXPECT_EQ(2, config.getResourceNames().getId(L"Brick"));
    EXPECT_EQ(0, config.getKindNames().getId(L"hero"));
    EXPECT_EQ(1, config.getKindNames().getId(L"mill"));
    EXPECT_EQ(2, config.getKindNames().getId(L"attach"));  // the nameless type's "base" is not read
    EXPECT_EQ(3, config.getKindNames().getId(L"base"));

    // References between types are stored as ids: Attach 1 is the Shovel. A type without BringTo
    // holds -1, which cannot be mistaken for a type because ids start at 0.
    const UnitTypeRecordPtr hero = config.getUnitType(0);
    ASSERT_TRUE(hero);
    EXPECT_EQ(0, hero->TypeId);
    EXPECT_EQ(0, hero->KindId);
    EXPECT_EQ(1, hero->Attach);
    EXPECT_EQ(-1, hero->BringTo);
    const UnitTypeRecordPtr mill = config.getUnitType(2);
    ASSERT_TRUE(mill);
    EXPECT_EQ(3, mill->BringTo);
    EXPECT_FLOAT_EQ(2.5f, mill->Distance);
    ASSERT_EQ(1u, mill->Upgrades.size());
    // The 2 is Brick's resource id as checked above, not a position in the price list, where Brick
    // comes first.
    EXPECT_EQ(5, mill->Upgrades[0]->UpIn.getAmount(2));
    // Asking for L"Unknown" above gave it id 4 but no record, so the lookup returns an empty
    // pointer. Code that gets an id by name must still check the record.
    EXPECT_FALSE(config.getUnitType(4));

    // Joins the (name, id) pairs of both registries into one list, so a single comparison covers
    // the ids as well as the order of iteration.
    std::vector<std::pair<std::wstring, int>> ids(config.getUnitTypeNames().begin(),
                                                  config.getUnitTypeNames().end());
    ids.insert(ids.end(), config.getResourceNames().begin(), config.getResourceNames().end());
    runs.push_back(ids);
  }
  EXPECT_EQ(runs[0], runs[1]);
}

// When two records share a name the first stays whole: kind barrier and no tool. Nothing of the
// second is merged in, yet reading it has registered the name Pick, which therefore gets id 1
// after Rock's 0.
TEST(GameConfig, RepeatedTypeNameKeepsTheFirstRecord) {
  test::GameDataFiles files;
  files.units =
      "<Units><Unit Name=\"Rock\" Category=\"barrier\"/>"
      "<Unit Name=\"Rock\" Category=\"road\" Attach=\"Pick\"/></Units>";
  test::GameConfigRig rig(files);
  GameConfig& config = rig.build();
  const UnitTypeRecordPtr rock = config.getUnitType(config.getUnitTypeId(L"Rock"));
  ASSERT_TRUE(rock);
  EXPECT_EQ(config.getKindNames().getId(L"barrier"), rock->KindId);
  EXPECT_EQ(-1, rock->Attach);
  EXPECT_EQ(1, config.getUnitTypeId(L"Pick"));  // the dropped record still named it
}

// A position that is absent or empty repeats the one before it in the same row. The second row
// reads 1,2 then repeats it, reads 3 4 and repeats that for the empty pos4. Nothing carries over
// between rows, so the bare third row is all zeros. Both a space and a comma separate the numbers.
TEST(GameConfig, ParkingRowsRepeatTheLastOffsetAndRefuseOtherLevels) {
  test::GameDataFiles files;
  files.startPoint =
      "<StartPoint><Parking>"
      "<Row pos1=\"5 7\"/>"
      "<Row pos1=\"1,2\" pos3=\"3 4\" pos4=\"\"/>"
      "<Row/>"
      "</Parking></StartPoint>";
  test::GameConfigRig rig(files);
  const GameConfig& config = rig.build();
  ASSERT_EQ(3u, config.getParkingRowCount());
  const Engine::cVector2 expected[3][4] = {{{5, 7}, {5, 7}, {5, 7}, {5, 7}},
                                           {{1, 2}, {1, 2}, {3, 4}, {3, 4}},
                                           {{0, 0}, {0, 0}, {0, 0}, {0, 0}}};
  for (int level = 0; level < 3; ++level) {
    for (int index = 0; index < 4; ++index) {
      SCOPED_TRACE(std::to_string(level) + "/" + std::to_string(index));
      EXPECT_EQ(expected[level][index], config.getParkingOffset(level, index));
    }
  }
  // With three rows of four places, valid levels are 0 to 2 and valid indexes 0 to 3. The pairs
  // step just past each end, and a bad index gives the same message as a bad level.
  const std::pair<int, int> outside[] = {{-1, 0}, {3, 0}, {0, -1}, {0, 4}};
  for (const auto& place : outside) {
    SCOPED_TRACE(std::to_string(place.first) + "/" + std::to_string(place.second));
    EXPECT_EQ("GameConfig::getParkingOffset(): bad upgrade number",
              test::thrownText([&] { config.getParkingOffset(place.first, place.second); }));
  }
}

TEST(GameConfig, MissingFilesAndParkingAreDataErrorsNamingTheFile) {
  struct Case {
    const char* name;
    test::GameDataFiles files;
    const char* file;
  };
  // The entries are filled first and one text is cleared afterwards, because assigning a whole
  // Case replaces its files with fresh defaults. Clearing a text leaves that file out of the data
  // folder; the third case keeps its file but has no Parking element in it.
  std::vector<Case> cases(5);
  cases[0] = {"no Game.xml", {}, "Game/Game.xml"};
  cases[0].files.game.clear();
  cases[1] = {"no StartPoint.xml", {}, "Units/StartPoint.xml"};
  cases[1].files.startPoint.clear();
  cases[2] = {"no Parking", {}, "Units/StartPoint.xml"};
  cases[2].files.startPoint = "<StartPoint><Parked/></StartPoint>";
  cases[3] = {"no Resources.xml", {}, "Resources/Resources.xml"};
  cases[3].files.resources.clear();
  cases[4] = {"no Units.xml", {}, "Units/Units.xml"};
  cases[4].files.units.clear();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::GameConfigRig rig(c.files);
    const std::string error = dataErrorOf(rig);
    EXPECT_NE(std::string::npos, error.find(c.file)) << error;
  }
}

// A restart would read the same files: the fatal report of a damaged data
// file says what helps, and names the file once, as the game opened it.
TEST(GameConfig, DamagedDataFilesEndWithTheDamagedDataLineNamingTheFile) {
  // A base type needs a type named "hero" as well as enough parking rows. The parking case appends
  // this record so that the row count is the one thing wrong with it.
  const std::string hero = "<Unit Name=\"hero\" Category=\"hero\"/>";
  struct Case {
    const char* name;
    std::string file;
    std::string text;  // of the file; empty: the file is left out
    const char* said;  // what the report says after the file's name
  };
  // The reported positions count characters from zero. "<StartPoint><Parking>" is 12 + 9
  // characters long, so the text ends at char 21; in "<Game></Gam>" the wrong name starts at char
  // 8. The last case names the included document too, in lower case.
  const Case cases[] = {
      {"too few parking rows for the base's upgrades", "Units/Units.xml",
       "<Units><Unit Name=\"Camp\" Category=\"base\"><Upgrades><L/><L/></Upgrades></Unit>" + hero + "</Units>",
       "Units/StartPoint.xml: the base type \"Camp\" has 2 upgrade levels but Parking has 1 row."},
      {"StartPoint.xml cut short", "Units/StartPoint.xml", "<StartPoint><Parking>",
       "Units/StartPoint.xml: no element found line 1 char 21"},
      {"StartPoint.xml without Parking", "Units/StartPoint.xml", "<StartPoint/>",
       "Units/StartPoint.xml: the element Parking is missing."},
      {"Game.xml not XML", "Game/Game.xml", "<Game></Gam>", "Game/Game.xml: mismatched tag line 1 char 8"},
      {"Game.xml value that would divide by zero", "Game/Game.xml", "<Game><CellWidth>0</CellWidth></Game>",
       "Game/Game.xml: CellWidth must be above 0, found 0."},
      {"Resources.xml missing", "Resources/Resources.xml", "", "Resources/Resources.xml: the data file is missing."},
      {"Units.xml without the hero type", "Units/Units.xml", "<Units><Unit Name=\"Camp\" Category=\"base\"/></Units>",
       "Units/Units.xml: the base type \"Camp\" sends out heroes, but no Unit element is named \"hero\" (the name "
       "is case-sensitive)."},
      {"a document Units.xml copies from cut short", "Units/Units.xml",
       "<Units><Unit Name=\"Mill\" copy=\"Units/Mill.xml|Unit\"/></Units>",
       "Units/Units.xml: no element found line 1 char 6 filename: units/mill.xml"},
  };
  // Set before the first build and kept for the whole loop, as the report is read from standard
  // error below.
  test::ScopedEnv headless("QUILLMOOR_HEADLESS", std::string("1"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::GameDataFiles files;
    if (c.file == "Game/Game.xml") files.game = c.text;
    if (c.file == "Units/StartPoint.xml") files.startPoint = c.text;
    if (c.file == "Resources/Resources.xml") files.resources = c.text;
    if (c.file == "Units/Units.xml") files.units = c.text;
    // Written for all cases but copied from by the last one alone. The unclosed "<Unit>" is six
    // characters long, hence char 6 in that report.
    files.extra.emplace_back("Units/Mill.xml", "<Unit>");
    test::GameConfigRig rig(files);
    // The capture starts after the rig has written its files. The whole output is compared, so any
    // extra line printed while building or reporting fails the case.
    testing::internal::CaptureStderr();
    int code = 0;
    try {
      rig.build();
    } catch (...) {
      // Takes no argument and works on the exception being handled, so it has to be called inside
      // the catch block. If the build does not throw, code stays 0 and the captured text is empty,
      // and both checks fail.
      code = Engine::reportFatalException();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("Error: ") + c.said + "\n" + Engine::DAMAGED_DATA_LINE + "\n");
    EXPECT_EQ(code, Engine::FATAL_EXIT_CODE);
  }
  // The last error text is shared by the process; clearing it keeps this test's report from being
  // seen by a later one.
  Engine::lastErrorMessage().clear();
}

// Camp has three upgrade levels, so two rows are refused and three are enough, even when the third
// is a bare Row. The Mill's four levels do not count because its kind is not base: with three rows
// the build succeeds.
TEST(GameConfig, BaseNeedsAParkingRowForEachUpgradeLevel) {
  const std::string rows2 = "<Row pos1=\"1 1\"/><Row pos1=\"2 2\"/>";
  test::GameDataFiles files;
  files.units =
      "<Units><Unit Name=\"Camp\" Category=\"base\"><Upgrades><L/><L/><L/></Upgrades></Unit>"
      "<Unit Name=\"Mill\" Category=\"mill\"><Upgrades><L/><L/><L/><L/></Upgrades></Unit>"
      "<Unit Name=\"hero\" Category=\"hero\"/></Units>";
  files.startPoint = "<StartPoint><Parking>" + rows2 + "</Parking></StartPoint>";
  {
    // The inner block ends this rig's life before the second one is made from the changed files.
    test::GameConfigRig rig(files);
    const std::string error = dataErrorOf(rig);
    EXPECT_NE(std::string::npos, error.find("Units/StartPoint.xml")) << error;
    EXPECT_NE(std::string::npos, error.find("Camp")) << error;
    EXPECT_NE(std::string::npos, error.find("3 upgrade levels")) << error;
    EXPECT_NE(std::string::npos, error.find("2 rows")) << error;
  }
  files.startPoint = "<StartPoint><Parking>" + rows2 + "<Row/></Parking></StartPoint>";
  test::GameConfigRig rig(files);
  EXPECT_EQ(3u, rig.build().getParkingRowCount());
}

// The checks run on the finished set of types, which is why a tool may be defined after the type
// that uses it. A tool needs a record and not just a name, a base needs a type named exactly
// "hero", and a repeated record that was dropped is not checked at all.
TEST(GameConfig, TypesThatPlayNamesNeedAreCheckedWhenBuilt) {
  const std::string base = "<Unit Name=\"Camp\" Category=\"base\"/>";
  const std::string hero = "<Unit Name=\"hero\" Category=\"hero\"/>";
  struct Case {
    const char* name;
    std::string units;
    std::vector<const char*> named;  // empty: the configuration builds
  };
  const Case cases[] = {
      {"tool type without a record", base + hero + "<Unit Name=\"Fence\" Category=\"barrier\" Attach=\"Ghost\"/>",
       {"Fence", "Ghost", "Attach"}},
      {"tool of a fake type without a record", base + hero + "<Unit Name=\"FakeFireBarrier\" Attach=\"Hose\"/>",
       {"FakeFireBarrier", "Hose"}},
      {"base without a hero type", base + "<Unit Name=\"Mill\" Category=\"mill\"/>", {"Camp", "\"hero\""}},
      {"hero type named in another case", base + "<Unit Name=\"Hero\" Category=\"hero\"/>", {"Camp", "\"hero\""}},
      {"hero named only as a tool", base + "<Unit Name=\"Mill\" Attach=\"hero\"/>", {"Mill", "\"hero\""}},
      {"tool with a record, defined after its user",
       base + "<Unit Name=\"Fence\" Attach=\"Shovel\"/><Unit Name=\"Shovel\" Category=\"attach\"/>" + hero, {}},
      {"no base needs no hero", "<Unit Name=\"Mill\" Category=\"mill\"/>", {}},
      {"dropped repeat's tool is not checked",
       base + hero + "<Unit Name=\"Rock\"/><Unit Name=\"Rock\" Attach=\"Pick\"/>", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::GameDataFiles files;
    files.units = "<Units>" + c.units + "</Units>";
    test::GameConfigRig rig(files);
    if (c.named.empty()) {
      EXPECT_NO_THROW(rig.build());
      continue;
    }
    const std::string error = dataErrorOf(rig);
    EXPECT_NE(std::string::npos, error.find("Units/Units.xml")) << error;
    // Some of the names carry their quotation marks, since the message also says "heroes" and a
    // search for the bare word would match there.
    for (const char* name : c.named) {
      EXPECT_NE(std::string::npos, error.find(name)) << name << " in " << error;
    }
  }
}

// A layer can be asked for by id or by name, for a kind or for a type, and a type takes the layer
// of its kind. Whatever has no layer of its own answers 0 instead of throwing.
TEST(GameConfig, LayersByKindAndType) {
  test::GameDataFiles files;
  files.units = "<Units><Unit Name=\"Path\" Category=\"road\"/><Unit Name=\"Odd\" Category=\"shed\"/></Units>";
  test::GameConfigRig rig(files);
  GameConfig& config = rig.build();
  EXPECT_EQ(4, config.getKindLayer(config.getKindNames().getId(L"road")));
  EXPECT_EQ(4, config.getKindLayer(L"barrierroad"));
  EXPECT_EQ(5, config.getKindLayer(config.getKindNames().getId(L"hero")));
  EXPECT_EQ(0, config.getKindLayer(config.getKindNames().size() + 5));  // never registered
  EXPECT_EQ(0, config.getKindLayer(L"shed"));                             // a kind outside the sixteen
  EXPECT_EQ(4, config.getUnitLayer(config.getUnitTypeId(L"Path")));
  EXPECT_EQ(4, config.getUnitLayer(L"Path"));
  // The inner call registers Nowhere and returns a fresh id, so this looks up a type that has an
  // id but no record.
  EXPECT_EQ(0, config.getUnitLayer(config.getUnitTypeId(L"Nowhere")));
}

// The two fake types are found by their fixed names among the ordinary units. Here one is defined
// and the other is not, and the absent one comes back as an empty pointer, which callers have to
// test.
TEST(GameConfig, FakeTypesAreLookedUpByName) {
  test::GameDataFiles files;
  files.units = "<Units><Unit Name=\"FakeFireBarrier\" Category=\"barrier\" Attach=\"Bucket\"/>"
                "<Unit Name=\"Bucket\" Category=\"attach\"/></Units>";
  test::GameConfigRig rig(files);
  GameConfig& config = rig.build();
  ASSERT_TRUE(config.getFakeFireBarrier());
  EXPECT_EQ(config.getUnitTypeId(L"Bucket"), config.getFakeFireBarrier()->Attach);
  EXPECT_FALSE(config.getFakeDamagedUnit());
}

TEST(GameConfig, SavePathJoinsProfilesFolderAndIdLowerCased) {
  struct Case {
    const char* folder;
    const char* prefix;
  };
  // The folder gives the same path with or without its closing slash, and its capitals are
  // lowered. An empty folder and an absent key both put the save directly in the data root.
  const Case cases[] = {{"Profiles", "profiles/"}, {"Profiles/", "profiles/"}, {"", ""}, {nullptr, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder ? c.folder : "(no key)");
    test::GameConfigRig rig(test::GameDataFiles(), "", c.folder);
    GameConfig& config = rig.build();
    // The path contains the id of the current profile, so asking before a profile has started is
    // an error and not a path with an empty name.
    EXPECT_EQ("ProfileID error.", test::thrownText([&] { config.getSavePath(); }));
    Engine::cProfiles& profiles = rig.startProfile(L"Ann");
    // The file is named after the profile's eight-character id, not after the player's name Ann.
    EXPECT_EQ(std::string(c.prefix) + profiles.getCurrentId() + ".save", config.getSavePath());
    EXPECT_EQ(8u, profiles.getCurrentId().size());
  }
}

TEST(GameConfig, SavedGameIsFoundPeekedAndDeleted) {
  test::GameConfigRig rig;
  GameConfig& config = rig.build();
  rig.startProfile(L"Ann");
  EXPECT_FALSE(config.savedGameExists());

  // The stream is closed when the lambda returns, so the bytes are on disk before the next check
  // reads them.
  const auto writeSave = [&](const std::string& bytes) {
    std::unique_ptr<Engine::cStream> stream(Engine::getFileSystem()->createUserFile(config.getSavePath(), true));
    stream->write(bytes.data(), static_cast<unsigned>(bytes.size()));
  };
  // The first four bytes are the level number, lowest byte first: 07 01 00 00 is 0x107. The fifth
  // byte must not matter. The length is passed because the text contains zero bytes, at which a
  // plain literal would stop.
  writeSave(std::string("\x07\x01\x00\x00\xFF", 5));
  EXPECT_TRUE(config.savedGameExists());
  EXPECT_EQ(0x107, config.getSavedLevel());
  // Three bytes are too few for the number, so the level reads as 0 and nothing is thrown.
  writeSave(std::string("\x07\x01\x00", 3));
  EXPECT_EQ(0, config.getSavedLevel());

  config.deleteSavedGame();
  EXPECT_FALSE(config.savedGameExists());
}
