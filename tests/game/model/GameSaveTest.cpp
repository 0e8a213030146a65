// Game's leaving and its level save: the file laid out field by field (a golden
// file built from the layout tables, not from the writer), what leaving records,
// writes or leaves alone, and a failed write keeping the previous save.
#include "game/model/Game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "engine/core/FileSystem.h"
#include "engine/core/Profiles.h"
#include "engine/core/ReplacingFileStream.h"
#include "engine/core/Stream.h"
#include "fakes/FakeGameController.h"
#include "game/states/MapState.h"
#include "engine/ui/View.h"
#include "game/model/GameConfig.h"
#include "game/model/LevelLimits.h"
#include "game/model/SaveFormatError.h"
#include "game/model/TutorialTip.h"
#include "game/scene/UnitView.h"
#include "game/states/Map.h"
#include "support/ErrorLog.h"
#include "host/FakeClock.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/StepTimer.h"
#include "support/ThrownText.h"
#include "support/game/LevelRig.h"

namespace {

test::GameDataFiles saveFiles() {
  test::GameDataFiles files;
  files.game = "<Game><LevelsCount>5</LevelsCount></Game>";
  files.startPoint = "<StartPoint><Parking><R pos1=\"3 4\"/><R/></Parking></StartPoint>";
  files.resources = "<Resources><R Name=\"Money\"/><R Name=\"Steel\"/></Resources>";
  files.units =
      "<Units>"
      "<Unit Name=\"Base\" Category=\"base\"><Upgrades><L/><L/></Upgrades></Unit>"   // type 0
      "<Unit Name=\"hero\" Category=\"hero\"/>"                                     // type 1
      "<Unit Name=\"House\" Category=\"service\"><Upgrades><L FreeCell=\"0\"/></Upgrades></Unit>"  // type 2
      "<Unit Name=\"FakeFireBarrier\" Category=\"barrier\"><Upgrades><L/></Upgrades></Unit>"
      "<Unit Name=\"BarrierFlood\" Category=\"barrier\"><Upgrades><L/></Upgrades></Unit>"
      "<Unit Name=\"Sign\" Category=\"service\"><Upgrades><L/></Upgrades></Unit>"  // type 5
      "</Units>";
  // The sign's look is picked by its view state id.
  files.extra.emplace_back("Units/Sign.xml", "<D><ViewStates><S Name=\"pick\" ById=\"1\"><A Id=\"spotted\" size=\"1 1\"/>"
                                             "</S></ViewStates><UpStatesMatrix><R idle=\"pick\"/></UpStatesMatrix></D>");
  // The flood barrier's look has frames: its start shows the last one.
  files.extra.emplace_back("Units/BarrierFlood.xml",
                           "<D><ViewStates><S Name=\"water\" size=\"1 1\" anim_length=\"4\" frames_count=\"4\" "
                           "anim_columns=\"4\"/></ViewStates><UpStatesMatrix><R idle=\"water\" hidden=\"water\"/>"
                           "</UpStatesMatrix></D>");
  files.extra.emplace_back("Levels/n3.xml", "<Level><CheatPoints><P Pos=\"9 9\"/><P Pos=\"8 8\"/></CheatPoints>"
                                            "<Buildings><B Type=\"House\"/></Buildings></Level>");
  // Houses on cells that the root leaves blocked, but for (5, 5).
  files.extra.emplace_back("Levels/n4.xml",
                           "<Level><FreeCells><C Pos=\"1 1\"/><C Pos=\"5 5\"/></FreeCells><Buildings>"
                           "<B Type=\"House\"><FreeCells><C Pos=\"5 5\"/><C Pos=\"5 6\"/></FreeCells></B>"
                           "<B Type=\"House\"><FreeCells><C Pos=\"7 7\"/></FreeCells></B>"
                           "<B Type=\"House\"><FreeCells><C Pos=\"9 3\"/></FreeCells></B></Buildings></Level>");
  return test::withLevelLayouts(files);
}

// Both grids' flag words, column by column.
std::vector<uint16_t> gridFlags(Game& game) {
  std::vector<uint16_t> flags;
  for (cCellGrid* grid : {&game.getPathGrid(), &game.getLayoutGrid()}) {
    for (int x = 0; x < grid->getWidth(); ++x) {
      for (int y = 0; y < grid->getHeight(); ++y) flags.push_back(grid->getFlags(cPoint(x, y)));
    }
  }
  return flags;
}

// Little-endian fields as the layout tables give them.
class Bytes {
public:
  Bytes& i(int32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
    return *this;
  }
  Bytes& f(float value) {
    int32_t raw;
    std::memcpy(&raw, &value, 4);
    return i(raw);
  }
  Bytes& b(bool value) {
    bytes.push_back(value ? 1 : 0);
    return *this;
  }
  Bytes& v(float x, float y) { return f(x).f(y); }
  Bytes& p(int x, int y) { return i(x).i(y); }
  Bytes& wide(const std::u16string& text) {
    i(static_cast<int32_t>(text.size() * 2));
    for (char16_t unit : text) {
      bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
      bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return *this;
  }
  Bytes& narrow(const std::string& text) {
    i(static_cast<int32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  // An upgrade record with FreeCell, the three times, Selection and five empty sets.
  Bytes& upgrade(int freeCell, float upgradeTime) { return i(freeCell).f(upgradeTime).f(0).f(0).i(0).i(0).i(0).i(0).i(0).i(0); }
  std::vector<uint8_t> bytes;
};

class GameSaveTest : public ::testing::Test {
protected:
  GameSaveTest() : level_(saveFiles()), game_(level_.start()), timer_(clock_, 0.0f) { test::errorLogText(); }

  // "old!" as the current profile's save, through the file system.
  void writeOldSave() {
    std::unique_ptr<Engine::cReplacingFileStream> file(
        Engine::getFileSystem()->createUserFile(level_.config.getSavePath(), true));
    file->write("old!", 4);
    ASSERT_TRUE(file->commit());
  }
  // Two units of the configuration and a house with every field of the record:
  // own upgrades, a fire upgrade, routes, a tip and empty texts.
  void buildSmallLevel() {
    level_.rig.startProfile(L"Ann");
    Engine::cProfiles::setProp<int>(L"CurrentLevel", 3);
    Game& game_ = *level_.game;
    game_.setLevelNumber(3);
    game_.loadLevelXML(test::parseXml("<Level><CheatPoints><P Pos=\"1 2\"/></CheatPoints></Level>"));
    const UnitPtr base = level_.add(L"Base", 0, cPoint(2, 3));
    const UnitPtr house = game_.addUnit(level_.typeId(L"House"), 0, 3, USTATE_IDLE, 90.0f,
                                        game_.cellToScreen(cPoint(5, 6)) + Engine::cVector2(1.0f, 2.0f),
                                        test::LevelRig::cells({cPoint(5, 6)}), L"ab");
    const UnitPtr hero = level_.add(L"hero", 0, cPoint(9, 9));
    game_.parkUnit(hero);
    house->setTargetType(3);
    house->setTargetLevel(2);
    cRoute route;
    route.point = Engine::cVector2(4.0f, 5.0f);
    route.wayPoints.push_back({Engine::cVector2(6.0f, 7.0f), 45.0f});
    house->getCameOffsetPoints().push_back(route);
    house->setProductionOffset(Engine::cVector2(8.0f, 9.0f));
    house->setAppearOnCataclysm(1);
    house->setDisappearOnCataclysm(2);
    house->setTriggerCataclysm(0);
    house->getResources().insert(0, 5);
    house->reserve(3);
    house->setFallingDelay(1.5f);
    house->loadSpecificUpgrades(test::parseXml("<Upgrades><L UpgradeTime=\"2\"/></Upgrades>"));
    house->setBurning(true);
    house->loadFireUpgrades(test::parseXml("<FireUpgrades><L UpgradeTime=\"6\"/></FireUpgrades>"));
    house->setState(USTATE_FIRE_IDLE, 7);
    house->getCurrentRoute().point = Engine::cVector2(1.0f, 1.0f);
    house->setBriefId("b1");
    house->loadTutorialTips(
        test::parseXml("<Tutorial><T tip_type=\"1\" event_type=\"2\" start=\"1.5\" text=\"Hi\" target=\"3 4\"/></Tutorial>"));
    game_.getBaseExitPoint() = Engine::cVector2(7.0f, 8.0f);
    cGameResources stock;
    stock.insert(1, 4);
    game_.getStock() = stock;
  }
  std::string savePath() { return level_.rig.dataFolder() + "/" + level_.config.getSavePath(); }
  std::vector<uint8_t> saved() {
    std::ifstream file(savePath(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  test::LevelRig level_;
  Game& game_;
  host::FakeClock clock_;
  test::StepTimer timer_;
};

} // namespace

TEST_F(GameSaveTest, SaveFileFollowsTheLayoutFieldByField) {
  buildSmallLevel();
  timer_.step = 12.9f;
  game_.update();
  game_.saveLevel();

  Bytes expected;
  expected.i(3).i(13).i(3);  // 12.9 s: the thirteenth second begun
  // the base, index 0
  expected.i(0).i(0).i(-1).i(0).wide(u"").f(0).v(50, 70).f(0).v(0, 0).p(2, 3).i(0).i(0).i(-1).i(0).v(0, 0).i(-1)
      .i(-1).i(-1).i(-1).i(0).i(-1).b(false).i(0).f(0).b(false).b(false).b(false).i(0).v(0, 0).i(0).narrow("")
      .narrow("").i(0);
  // the hero, index 1, parked: owned by the base
  expected.i(1).i(0).i(-1).i(0).wide(u"").f(0).v(53, 74).f(0).v(3, 4).p(2, 3).i(0).i(0).i(-1).i(0).v(0, 0).i(-1)
      .i(-1).i(-1).i(-1).i(0).i(0).b(false).i(0).f(0).b(false).b(false).b(false).i(0).v(0, 0).i(0).narrow("")
      .narrow("").i(0);
  // the house, index 2
  expected.i(2).i(0).i(3).i(12).wide(u"ab").f(90).v(111, 132).f(0).v(1, 2).p(5, 6).i(1).i(5006).p(5, 6).i(3).i(2)
      .i(1).v(4, 5).i(1).v(6, 7).f(45).v(8, 9).i(7).i(1).i(2).i(0).i(1).i(0).i(5).i(-1).b(true).i(3).f(1.5f)
      .b(true).i(1).upgrade(0, 2).b(true).b(false).i(1).upgrade(2, 6).v(1, 1).i(0).narrow("b1").narrow("").i(1)
      .i(1).i(2).f(1.5f).wide(u"Hi").v(3, 4).i(0).i(0).b(false);
  // exit point, stock, the controller's empty block, cheat points, no help
  expected.v(7, 8).i(1).i(1).i(4).i(0).i(0).i(1).p(1, 2).i(0);
  EXPECT_EQ(saved(), expected.bytes);
}

TEST_F(GameSaveTest, OwnerThatLeftTheLevelIsWrittenAsNone) {
  level_.rig.startProfile(L"Ann");
  game_.setLevelNumber(0);  // the number a start of level 0 gives it
  const UnitPtr hero = level_.add(L"hero", 0, cPoint(4, 4));
  const UnitPtr house = level_.add(L"House", 0, cPoint(6, 6));
  hero->setOwner(house);
  house->disappear();
  std::map<UnitPtr, int> ids{{hero, 0}};
  EXPECT_EQ(getSavedId(ids, house), -1);
  EXPECT_EQ(getSavedId(ids, hero), 0);
  timer_.step = 1.0f;
  game_.update();
  game_.saveLevel();
  const std::vector<uint8_t> bytes = saved();
  // level, elapsed, one unit; its owner field lies after 22 fixed fields.
  ASSERT_GT(bytes.size(), 12u);
  Bytes prefix;
  prefix.i(0).i(1).i(1).i(level_.typeId(L"hero"));
  EXPECT_TRUE(std::equal(prefix.bytes.begin(), prefix.bytes.end(), bytes.begin()));
  Bytes ownerField;
  ownerField.i(0).i(-1).b(false);  // empty resources, owner -1, not reserved
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), ownerField.bytes.begin(), ownerField.bytes.end()), bytes.end());
}

TEST_F(GameSaveTest, LeavingRecordsWritesOrLeavesAlone) {
  struct Case {
    const char* name;
    const wchar_t* user;  // null: no profile store
    float played;
    bool won;
    bool saveAfter;  // whether a save exists afterwards (one exists before)
    int results;
    bool recorded = true;  // as the level was started
  };
  const Case cases[] = {
      {"unfinished", L"Ann", 2.0f, false, true, 0},
      {"won", L"Ann", 2.0f, true, false, 1},
      {"not played", L"Ann", 0.0f, false, true, 0},
      {"no profile store", nullptr, 2.0f, true, true, 0},
      {"no current profile", L"", 2.0f, false, true, 0},
      // Started as kept for no one: the player's save and results stay as they were.
      {"unfinished, not recorded", L"Ann", 2.0f, false, true, 0, false},
      {"won, not recorded", L"Ann", 2.0f, true, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    level_.stop();
    Engine::cProfiles& profiles = level_.rig.startProfile(L"Ann");
    Engine::cProfiles::setProp<int>(L"CurrentSelectedLevel", 1);
    writeOldSave();
    (void)profiles;
    if (c.user == nullptr) {
      level_.rig.stopProfile();
    } else if (std::wstring(c.user).empty()) {
      level_.rig.startProfile(L"");
    }
    Game& game = level_.start();
    game.startLevel(Engine::cProfiles::getProp<int>(L"CurrentLevel"), L"Levels/n3.xml", c.recorded);
    timer_.step = c.played;
    if (c.played > 0.0f) game.update();
    if (c.won) {
      game.buildAims();
      ASSERT_TRUE(game.updateAims());
    }
    const auto running = fake_controller::runProbe(game.getController());
    // A won level records a result (none without a status panel: 2) and moves on.
    const int current = Engine::cProfiles::getProp<int>(L"CurrentLevel");
    const std::wstring resultKey = L"Level" + std::to_wstring(current);
    Engine::cProfiles::setProp<int>(resultKey, -1);
    CMapState::instance()->setGameFinished(true);
    game.leave();
    EXPECT_EQ(running->stops, 1);
    EXPECT_TRUE(game.getController().getRunningItems().empty()) << "let go after the stop";
    EXPECT_EQ(Engine::cProfiles::getProp<int>(resultKey.c_str()), c.results == 1 ? 2 : -1);
    EXPECT_EQ(Engine::cProfiles::getProp<int>(L"CurrentLevel"), current + c.results);
    // Moving on to a next level tells the map the game is not finished.
    EXPECT_EQ(CMapState::instance()->isGameFinished(), c.results == 0);
    level_.rig.startProfile(L"Ann");
    EXPECT_EQ(level_.config.savedGameExists(), c.saveAfter);
    if (c.saveAfter && c.played > 0.0f && c.user != nullptr && *c.user != 0) {
      EXPECT_EQ(saved().size() > 4u, c.recorded) << "written anew, or the old one left";
    }
  }
}

// The save holds the units still there. Buildings that went during the play
// freed their cells for the walks for good, the root's free cells or not; one
// of the same type elsewhere still blocks its own, and a building that stayed
// keeps the cells its state gives. Both grids come back as they were left.
TEST_F(GameSaveTest, ResumeKeepsTheCellsThatBuildingsWhichWentFreed) {
  level_.rig.startProfile(L"Ann");
  Engine::cProfiles::setProp<int>(L"CurrentLevel", 4);
  game_.startLevel(4);
  const auto houses = game_.getUnitsByType().equal_range(level_.typeId(L"House"));
  ASSERT_EQ(std::distance(houses.first, houses.second), 3);
  const UnitPtr first = houses.first->second;
  const UnitPtr last = std::next(houses.first, 2)->second;
  first->disappear();
  last->disappear();
  cCellGrid& path = game_.getPathGrid();
  ASSERT_EQ(path.getFlags(cPoint(5, 6)), 0) << "the house that went freed its cells";
  ASSERT_EQ(path.getFlags(cPoint(7, 7)), cCellGrid::Blocked);
  const std::vector<uint16_t> left = gridFlags(game_);
  game_.saveLevel();
  level_.stop();

  Game& game = level_.start();
  game.loadSavedLevel();
  EXPECT_EQ(game.getUnitsByType().size(), 1u);
  EXPECT_TRUE(gridFlags(game) == left);
  for (const cPoint& cell : {cPoint(5, 5), cPoint(5, 6), cPoint(9, 3)}) {
    EXPECT_EQ(game.getPathGrid().getFlags(cell), 0) << cell.x << " " << cell.y;
  }
  EXPECT_EQ(game.getPathGrid().getFlags(cPoint(7, 7)), cCellGrid::Blocked);
}

TEST_F(GameSaveTest, FailedWriteKeepsThePreviousSave) {
  level_.rig.startProfile(L"Ann");
  // A save far larger than the cap; the cap leaves room for the error log's line.
  for (int i = 0; i < 400; ++i) level_.add(L"House", 0, cPoint(i % 40, i / 40));
  writeOldSave();
  timer_.step = 1.0f;
  game_.update();
  // Emptied so the cap leaves room whatever earlier tests (or repeats) logged:
  // a full log would swallow the line this test looks for.
  test::clearErrorLog();
  {
    test::ScopedFileSizeLimit limit(32 * 1024);
    game_.saveLevel();
  }
  EXPECT_EQ(saved(), (std::vector<uint8_t>{'o', 'l', 'd', '!'}));
  EXPECT_EQ(test::errorLogLines("the previous save stays"), 1u);
}

// --- resuming ------------------------------------------------------------------

// The clock shows the seconds begun; a Continue brings back the clock it
// showed, never less time than was played.
TEST_F(GameSaveTest, AContinueShowsTheClockAsItWasLeft) {
  struct Case {
    const char* name;
    float played;
    float resumed;
  };
  const Case cases[] = {
      {"a tenth of the first second", 0.1f, 1.0f},
      {"just into a second", 37.05f, 38.0f},
      {"late in a second", 12.9f, 13.0f},
      {"on a whole second", 38.0f, 38.0f},
      {"a long play", 4000.5f, 4001.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    level_.stop();
    level_.rig.startProfile(L"Ann");
    Game& left = level_.start();
    left.setLevelNumber(3);  // the number a start of level 3 gives it
    timer_.step = c.played;
    left.update();
    const float played = left.getElapsed();
    left.saveLevel();
    level_.stop();
    Game& game = level_.start();
    game.loadSavedLevel();
    EXPECT_EQ(game.getElapsed(), c.resumed);
    EXPECT_GE(game.getElapsed(), played) << "no time given back";
    EXPECT_EQ(std::ceil(game.getElapsed()), std::ceil(played)) << "the clock shows what it showed";
  }
}

// Leaving and continuing over and over gives no time back: after each
// Continue the clock stands at least at the time played, and a Continue
// costs less than a second.
TEST_F(GameSaveTest, LeavingAndContinuingAgainGivesNoTimeBack) {
  level_.stop();
  level_.rig.startProfile(L"Ann");
  timer_.step = 1.5f;
  float played = 0.0f;
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    Game& game = level_.start();
    game.setLevelNumber(3);  // the number a start of level 3 gives it
    game.loadSavedLevel();
    EXPECT_GE(game.getElapsed(), played);
    EXPECT_LT(game.getElapsed(), played + static_cast<float>(round) + 0.001f);
    game.update();
    played += 1.5f;
    game.leave();
    ASSERT_TRUE(level_.config.savedGameExists());
    level_.stop();
  }
}

namespace {

// The saved bytes of the small level, written through the level itself.
class GameResumeTest : public GameSaveTest {
protected:
  void SetUp() override {
    buildSmallLevel();
    timer_.step = 12.9f;
    game_.update();
    game_.saveLevel();
    file_ = saved();
    ASSERT_GT(file_.size(), 300u);
    level_.stop();
  }
  // Writes bytes as the current profile's save.
  void writeSave(const std::vector<uint8_t>& bytes) {
    std::unique_ptr<Engine::cReplacingFileStream> file(
        Engine::getFileSystem()->createUserFile(level_.config.getSavePath(), true));
    if (!bytes.empty()) file->write(bytes.data(), static_cast<unsigned>(bytes.size()));
    ASSERT_TRUE(file->commit());
  }
  std::vector<uint8_t> badFile() {
    std::ifstream file(savePath() + ".bad", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // The level's own views still live, not queued for deletion.
  size_t liveLevelViews() {
    size_t live = 0;
    for (Engine::cView* view : level_.levelView->getChildren()) {
      if (Engine::cView::getDeleteQueue().count(view) == 0) ++live;
    }
    return live;
  }
  static void patchInt(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  }

  std::vector<uint8_t> file_;
};

} // namespace

TEST_F(GameResumeTest, SaveResumeSaveGivesTheSameBytes) {
  writeSave(file_);
  Engine::cProfiles::setProp<int>(L"CurrentLevel", 1);
  Game& game = level_.start();
  int stockSignals = 0;
  auto listener = game.getStock().connectChanged([&](cGameResources*) { ++stockSignals; });
  game.loadSavedLevel();
  EXPECT_EQ(Engine::cProfiles::getProp<int>(L"CurrentLevel"), 3);
  EXPECT_EQ(game.getLevelPath(), L"Levels/n3.xml");
  EXPECT_FLOAT_EQ(game.getElapsed(), 13.0f);
  EXPECT_EQ(stockSignals, 1);
  EXPECT_EQ(game.getCheatPoints(), (std::vector<cPoint>{cPoint(1, 2)})) << "the save's, not the level file's";
  EXPECT_EQ(game.getUnitsByType().size(), 3u) << "the level file's buildings are not read";
  const UnitPtr base = game.getBase();
  ASSERT_TRUE(base);
  ASSERT_EQ(base->getAttaches().size(), 1u);
  EXPECT_EQ(base->getAttaches()[0]->getOwner(), base);
  EXPECT_TRUE(game.getController().isStarted()) << "the controller's block was read";
  game.saveLevel();
  EXPECT_EQ(saved(), file_);
}

// A save taken after the help was dropped holds the help set behind its flag:
// the resume reads it back and the next save writes it again.
TEST_F(GameResumeTest, HelpSetBehindItsStartedFlagIsReadBackAndWrittenAgain) {
  std::vector<uint8_t> file = file_;
  ASSERT_EQ(std::vector<uint8_t>(file.end() - 4, file.end()), (std::vector<uint8_t>{0, 0, 0, 0})) << "no help yet";
  file.resize(file.size() - 4);
  Bytes help;
  help.i(1).i(2).i(0).i(3).i(1).i(2);  // started; Money 3, Steel 2
  file.insert(file.end(), help.bytes.begin(), help.bytes.end());
  writeSave(file);
  Game& game = level_.start();
  game.loadSavedLevel();
  EXPECT_TRUE(game.isHelpStarted());
  EXPECT_EQ(game.getHelpResources().getAmount(0), 3);
  EXPECT_EQ(game.getHelpResources().getAmount(1), 2);
  game.saveLevel();
  EXPECT_EQ(saved(), file);
}

TEST_F(GameResumeTest, ResumeRestoresHiddenUnitsTipsAndTheFloodBarrier) {
  Bytes file;
  file.i(3).i(5).i(2);
  auto unit = [&](int type, int state, int owner, bool tipShown) {
    file.i(type).i(0).i(-1).i(state).wide(u"").f(0).v(50, 70).f(0).v(0, 0).p(2, 3).i(0).i(0).i(-1).i(0).v(0, 0)
        .i(-1).i(-1).i(-1).i(-1).i(0).i(owner).b(false).i(0).f(0).b(false).b(false).b(false).i(0).v(0, 0).i(0)
        .narrow("").narrow("").i(2);
    for (bool shown : {tipShown, false}) file.i(1).i(0).f(2).wide(u"t").v(0, 0).i(0).i(0).b(shown);
  };
  unit(level_.typeId(L"BarrierFlood"), 8, -1, true);
  unit(level_.typeId(L"hero"), 8, 0, false);
  file.v(0, 0).i(0).i(0).i(0).i(0).i(0);
  writeSave(file.bytes);
  Game& game = level_.start();
  game.loadSavedLevel();
  const UnitPtr flood = game.getBarrierFlood();
  ASSERT_TRUE(flood);
  ASSERT_NE(flood->getView(), nullptr);
  EXPECT_EQ(flood->getView()->getCurrentFrame(), 3u) << "the restored barrier was started: its view shows its last frame";
  EXPECT_EQ(flood->getState(), USTATE_HIDDEN);
  EXPECT_EQ(flood->getTutorialTips().size(), 1u) << "a shown tip does not come back";
  const UnitPtr hero = flood->getAttaches().at(0);
  EXPECT_EQ(hero->getState(), USTATE_HIDDEN);
  EXPECT_EQ(hero->getTutorialTips().size(), 2u);
  EXPECT_TRUE(game.getCheatPoints().empty());
}

TEST_F(GameResumeTest, AnyErrorWhileReadingRefusesTheSave) {
  // A sign whose view state id names a look of its type, or one damaged in the file.
  const auto signSave = [&](const std::u16string& viewState) {
    Bytes file;
    file.i(3).i(5).i(1);
    file.i(level_.typeId(L"Sign")).i(0).i(-1).i(USTATE_IDLE).wide(viewState).f(0).v(50, 70).f(0).v(0, 0).p(2, 3)
        .i(0).i(0).i(-1).i(0).v(0, 0).i(-1).i(-1).i(-1).i(-1).i(0).i(-1).b(false).i(0).f(0).b(false).b(false)
        .b(false).i(0).v(0, 0).i(0).narrow("").narrow("").i(0);
    file.v(0, 0).i(0).i(0).i(0).i(0).i(0);
    return file.bytes;
  };
  writeSave(signSave(u"spotted"));
  level_.start().loadSavedLevel();
  EXPECT_EQ(level_.game->getUnitsByType().size(), 1u);
  level_.stop();

  const std::vector<uint8_t> damaged = signSave(u"sXotted");
  writeSave(damaged);
  const size_t views = liveLevelViews();
  Game& game = level_.start();
  std::string text;
  try {
    game.loadSavedLevel();
  } catch (const cSaveFormatError& error) {
    text = error;
  }
  EXPECT_NE(text.find("sXotted"), std::string::npos) << text;
  EXPECT_FALSE(level_.config.savedGameExists());
  EXPECT_EQ(badFile(), damaged);
  EXPECT_EQ(liveLevelViews(), views);
}

TEST_F(GameResumeTest, SaveThatCannotBeReadWholeIsRefusedAndKept) {
  const struct {
    const char* name;
    bool folder;  // the save's name on disk turned into a folder: its bytes cannot be read
  } cases[] = {{"gone from the disk since it was indexed", false}, {"unreadable", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeSave(file_);
    ASSERT_EQ(std::remove(savePath().c_str()), 0);
    if (c.folder) { ASSERT_TRUE(std::filesystem::create_directory(savePath())); }
    const size_t errors = test::errorLogLines("the level save is damaged");
    Game& game = level_.start();
    EXPECT_THROW(game.loadSavedLevel(), cSaveFormatError);
    EXPECT_EQ(test::errorLogLines("the level save is damaged"), errors + 1);
    EXPECT_TRUE(game.getUnitsByType().empty()) << "nothing was read as zeros";
    EXPECT_EQ(std::filesystem::exists(savePath()), c.folder) << "left where it is";
    level_.stop();
    std::filesystem::remove_all(savePath());
  }
}

TEST_F(GameResumeTest, SaveRefusedLateLeavesNothingOnTheLevel) {
  // The base's income bar and a base falling in: both show on the level as
  // their records are read, before a damaged cheat point at the end.
  Bytes file;
  file.i(3).i(5).i(1);
  file.i(level_.typeId(L"Base")).i(0).i(-1).i(USTATE_FALLING).wide(u"").f(0).v(50, 70).f(0).v(0, 0).p(2, 3).i(0)
      .i(0).i(-1).i(0).v(0, 0).i(-1).i(-1).i(-1).i(-1).i(0).i(-1).b(false).i(0).f(0).b(false).b(false).b(false)
      .i(0).v(0, 0).i(0).narrow("").narrow("").i(0);
  file.v(0, 0).i(0);
  file.i(2);
  file.i(6).b(true).b(false).i(0).f(1.0f).f(10.0f);                       // the income
  file.i(14).b(true).b(false).i(0).f(0.0f).f(100.0f).f(50.0f).f(0.5f);  // the fall
  file.i(0);
  file.i(1).p(INT32_MAX, 0).i(0);
  writeSave(file.bytes);
  const size_t views = liveLevelViews();
  Game& game = level_.start();
  EXPECT_THROW(game.loadSavedLevel(), cSaveFormatError);
  EXPECT_EQ(liveLevelViews(), views) << "nothing of the dropped level";
  level_.stop();
  // A fresh level on the same level view has only what it makes itself.
  level_.start();
  EXPECT_EQ(liveLevelViews(), views + 1);
}

// Units, goals and items hold each other, and the level lets go of them all
// when it goes, those of a unit that left the level too. Here a hero carries
// another; the level has no base, so the carrier's walk home, which the resume
// gives him, ends at once and puts the carried one down: he leaves the level.
TEST_F(GameResumeTest, NoUnitOfAResumeOutlivesItsLevel) {
  const struct {
    const char* name;
    bool tripHome;  // the carried hero was on his way home when the save was taken
    bool refused;   // a cheat point far off the field refuses the save at its end
  } cases[] = {
      {"resumed", false, false},
      {"resumed, the carried hero on his way home", true, false},
      {"refused after the heroes were sent home", false, true},
      {"refused, the carried hero on his way home", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file;
    file.i(3).i(5).i(2);
    for (int owner : {-1, 0}) {
      file.i(level_.typeId(L"hero")).i(0).i(-1).i(USTATE_IDLE).wide(u"").f(0).v(50, 70).f(0).v(0, 0).p(2, 3).i(0)
          .i(0).i(-1).i(0).v(0, 0).i(-1).i(-1).i(-1).i(-1).i(0).i(owner).b(false).i(0).f(0).b(false).b(false)
          .b(false).i(0).v(0, 0).i(0).narrow("").narrow("").i(0);
    }
    file.v(0, 0).i(0);  // exit point, stock
    if (c.tripHome) {
      file.i(1).i(0).b(true).b(false).i(1).i(16).b(false).b(false).i(1);  // a trip of one step: park hero 1
    } else {
      file.i(0);
    }
    file.i(0);  // no goals
    file.i(1).p(c.refused ? INT32_MIN : 1, 1).i(0);
    writeSave(file.bytes);
    Game& game = level_.start();
    const std::string text = test::thrownAs<cSaveFormatError>([&] { game.loadSavedLevel(); });
    EXPECT_EQ(text.find("cheat point (-2147483648") != std::string::npos, c.refused) << text;
    // The units' views (queued for deletion once their unit left) name every unit the save made.
    std::vector<boost::weak_ptr<cUnit>> units;
    for (Engine::cView* view : level_.levelView->getChildren()) {
      if (auto* unitView = dynamic_cast<cUnitView*>(view)) units.push_back(unitView->getUnit());
    }
    ASSERT_EQ(units.size(), 2u);
    level_.stop();
    for (const auto& unit : units) EXPECT_TRUE(unit.expired());
    level_.config.deleteSavedGame();
  }
}

TEST_F(GameResumeTest, MissingSaveChangesNothing) {
  level_.config.deleteSavedGame();
  Game& game = level_.start();
  game.loadSavedLevel();
  EXPECT_TRUE(game.getUnitsByType().empty());
  EXPECT_TRUE(game.getLevelPath().empty());
}

TEST_F(GameResumeTest, SaveCutAtAnyByteIsRefusedAndMovedAside) {
  for (size_t size = 0; size < file_.size(); ++size) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> cut(file_.begin(), file_.begin() + size);
    writeSave(cut);
    const size_t views = liveLevelViews();
    Game& game = level_.start();
    EXPECT_THROW(game.loadSavedLevel(), cSaveFormatError);
    EXPECT_FALSE(level_.config.savedGameExists());
    EXPECT_EQ(badFile(), cut);
    EXPECT_EQ(liveLevelViews(), views) << "nothing of the dropped level";
    level_.stop();
  }
}

TEST_F(GameResumeTest, DamagedFieldsAreRefused) {
  const size_t base = 12;           // the base's record (140 bytes: nothing optional)
  const size_t hero = base + 140;   // the hero's record
  const size_t owner = 96;          // the owner field inside a record
  const size_t tipType = file_.size() - 44 - 37;  // the house's last tip, before the file's tail
  struct Case {
    const char* name;
    std::vector<std::pair<size_t, int32_t>> patches;
    const char* reason;
  };
  const Case cases[] = {
      {"level number", {{0, 5}}, "level number 5"},
      {"negative level number", {{0, -1}}, "level number -1"},
      {"elapsed time", {{4, -3}}, "elapsed time -3"},
      {"unit count", {{8, 1000}}, ""},
      {"type without record", {{base, 77}}, "unit type 77"},
      {"state", {{base + 12, 17}}, "unit state 17"},
      {"odd text count", {{base + 16, 3}}, ""},
      {"endless angle", {{base + 20, 0x7F800000}}, "angle"},
      {"position far off", {{base + 24, 0x7E000000}}, "a position"},      // 4.3e37
      {"height far off", {{base + 32, static_cast<int32_t>(0xFE000000)}}, "a height"},
      {"unit cell at the int limit", {{base + 44, INT32_MAX}}, "cell (2147483647, 3)"},
      {"unit marked as gone", {{base + 84, -5}}, "disappears on cataclysm -5"},
      {"cheat point at the int limit", {{file_.size() - 12, INT32_MIN}}, "cheat point (-2147483648"},
      {"level outside the list", {{base + 4, 2}}, "level 2"},
      {"owner outside", {{hero + owner, 3}}, "owner 3"},
      {"owner itself", {{hero + owner, 1}}, "owner 1"},
      {"owner cycle", {{base + owner, 1}}, "cycle"},
      // Unit 0's chain reaches unit 1 before unit 1's own owner was looked at.
      {"owner outside behind a chain", {{base + owner, 1}, {hero + owner, 7}}, "unit 1 names owner 7"},
      {"tip type", {{tipType, 3}}, "tip type 3"},
      {"tip event type", {{tipType + 4, 6}}, "event type 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = file_;
    for (const auto& patch : c.patches) patchInt(bytes, patch.first, patch.second);
    writeSave(bytes);
    Engine::cProfiles::setProp<int>(L"CurrentLevel", 1);
    const size_t views = liveLevelViews();
    Game& game = level_.start();
    const size_t errors = test::errorLogLines("the level save is damaged");
    std::string text;
    try {
      game.loadSavedLevel();
    } catch (const cSaveFormatError& error) {
      text = error;
    }
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    EXPECT_NE(text.find(level_.config.getSavePath()), std::string::npos) << text;
    EXPECT_EQ(test::errorLogLines("the level save is damaged"), errors + 1);
    EXPECT_FALSE(level_.config.savedGameExists());
    EXPECT_EQ(badFile(), bytes);
    EXPECT_EQ(liveLevelViews(), views);
    if (c.patches[0].first == 0) { EXPECT_EQ(Engine::cProfiles::getProp<int>(L"CurrentLevel"), 1); }
    level_.stop();
  }
}

// Every value of a save that a level's own data sets is held to one limit by
// both readers: the save reader refuses a save beyond it, and the level loader
// refuses level data that would put a value beyond it into the level (every save
// of that level would be refused and its progress lost). Walks the whole table.
TEST_F(GameResumeTest, EveryLimitOfTheSaveHoldsTheLevelDataToo) {
  using Field = cLevelLimits::Field;
  const size_t base = 12;  // the base's record, as in DamagedFieldsAreRefused
  const Engine::cVector2 exitPoint(7.0f, 8.0f);
  const uint8_t* exitBytes = reinterpret_cast<const uint8_t*>(&exitPoint);
  const auto exitAt = std::search(file_.begin(), file_.end(), exitBytes, exitBytes + 8);
  ASSERT_NE(exitAt, file_.end());
  // Far beyond a field of this configuration, a day, or its cells; the field
  // offset moves the field so that a position at its edge stands on a cell
  // beyond it.
  const float far = 1.0e6f;
  level_.start();
  const float edge = cLevelLimits::pointLimit();
  level_.stop();
  ASSERT_LT(edge * 2.0f, far);
  const std::string offsetLevel = "<Level FieldOffset=\"" + std::to_string(edge) + " 0\"><Buildings><B Type=\"House\" "
                                  "Position=\"" + std::to_string(-1.5f * edge) + " 0\"/></Buildings></Level>";
  struct Case {
    size_t saveAt;
    uint32_t saveValue;
    std::string level;
  };
  const auto bits = [](float value) {
    uint32_t raw;
    std::memcpy(&raw, &value, 4);
    return raw;
  };
  const std::map<Field, Case> cases = {
      {Field::Position, {base + 24, bits(far), "<Level><Buildings><B Type=\"House\" Position=\"0 1000000\"/></Buildings></Level>"}},
      {Field::Angle, {base + 20, bits(-far), "<Level><Buildings><B Type=\"House\" Angle=\"-1000000\"/></Buildings></Level>"}},
      {Field::UnitCell, {base + 44, 1000000, offsetLevel}},
      {Field::ProductionOffset,
       {base + 68, bits(-far), "<Level><Buildings><B Type=\"House\" ProductionOffset=\"-1000000 0\"/></Buildings></Level>"}},
      {Field::FallingDelay,
       {base + 105, bits(100000.0f), "<Level><Buildings><B Type=\"House\" FallingDelay=\"100000\"/></Buildings></Level>"}},
      {Field::BaseExitPoint,
       {static_cast<size_t>(exitAt - file_.begin()), bits(far),
        "<Level><Buildings><B Type=\"Base\"><CameOffsetPoints><R Pos=\"1000000 0\"/></CameOffsetPoints></B></Buildings>"
        "</Level>"}},
      {Field::CheatPoint,
       {file_.size() - 12, 1000000, "<Level><CheatPoints><P Pos=\"1000000 3\"/></CheatPoints></Level>"}},
  };
  ASSERT_FALSE(cLevelLimits::fieldLimits().empty());
  for (const cLevelLimits::FieldLimit& limit : cLevelLimits::fieldLimits()) {
    SCOPED_TRACE(limit.saveName);
    const auto found = cases.find(limit.field);
    if (found == cases.end()) {
      ADD_FAILURE() << "no level data and save beyond the limit of " << limit.saveName;
      continue;
    }
    const Case& c = found->second;
    std::vector<uint8_t> bytes = file_;
    for (int i = 0; i < 4; ++i) bytes[c.saveAt + i] = static_cast<uint8_t>(c.saveValue >> (8 * i));
    writeSave(bytes);
    std::string refused = test::thrownAs<cSaveFormatError>([&] { level_.start().loadSavedLevel(); });
    EXPECT_NE(refused.find(limit.saveName), std::string::npos) << refused;
    level_.stop();

    {
      std::unique_ptr<Engine::cReplacingFileStream> file(Engine::getFileSystem()->createUserFile("Levels/n4.xml", true));
      file->write(c.level.data(), static_cast<unsigned>(c.level.size()));
      ASSERT_TRUE(file->commit());
    }
    refused = test::thrownAs<Engine::cString<std::string>>([&] { level_.start().startLevel(4); });
    EXPECT_EQ(refused.rfind("Levels/n4.xml: ", 0), 0u) << refused;
    EXPECT_NE(refused.find(limit.levelName), std::string::npos) << refused;
    level_.stop();
  }
}
