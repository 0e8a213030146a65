// A level of our own played by script from the first click to the
// level-finished signal (a pointer tip, a mill built, collected from and raised,
// a barrier, a fire, an animal for the hospital, a plant supplied, a bonus, a
// timed quake that destroys work under way, a falling pile), and the same run
// saved at a series of points and each save resumed in a fresh Game to the end.
#include "game/behaviour/GameController.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <gtest/gtest.h>

#include "engine/core/FileSystem.h"
#include "engine/core/Profiles.h"
#include "engine/core/ReplacingFileStream.h"
#include "engine/core/String.h"
#include "game/behaviour/ActionItem.h"
#include "game/behaviour/Goal.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/TutorialTip.h"
#include "game/scene/Tutorial.h"
#include "game/scene/UnitView.h"
#include "host/FakeClock.h"
#include "support/StepTimer.h"
#include "support/game/LevelRig.h"

namespace {

// Types that get a view file in scriptFiles(). The attach types and the two Fake units are
// declared in the units table but are not listed here, so no view is written for them.
const char* const kUnitTypes[] = {"Camp",  "hero",  "Sawmill", "Cottage", "Boulder", "Fence", "Goat",
                                  "Hospital", "Plant", "BrickPile", "Steel", "BonusSpeedHero", "Willow"};

// Builds the whole game in memory: settings, units, views and one level. Its numbers are tied to
// the trace checked at the end of the test: the mill's first entry costs Money 20 and its second
// 30, the plant takes 6, and the mill gives Steel 2, so changing a count here means changing that
// trace too.
test::GameDataFiles scriptFiles() {
  test::GameDataFiles files;
  files.game = "<Game><LevelsCount>3</LevelsCount><GoalsListLimit>10</GoalsListLimit></Game>";
  files.startPoint =
      "<StartPoint><Parking><R pos1=\"-20 10\" pos2=\"-10 10\" pos3=\"0 10\"/><R pos1=\"-20 12\" pos2=\"-10 12\"/>"
      "<R pos1=\"0 14\"/></Parking>"
      "</StartPoint>";
  files.resources = "<Resources><R Name=\"Money\"/><R Name=\"Steel\"/><R Name=\"Brick\"/></Resources>";
  files.units =
      "<Units>"
      "<Unit Name=\"Camp\" Category=\"base\"><Upgrades><L FreeCell=\"0\"/><L FreeCell=\"0\"/><L FreeCell=\"0\"/>"
      "</Upgrades></Unit>"
      "<Unit Name=\"hero\" Category=\"hero\"/>"
      "<Unit Name=\"Sawmill\" Category=\"mill\" Attach=\"Axe\"><Upgrades>"
      "<L FreeCell=\"0\" UpgradeTime=\"2\"><UpIn><R Name=\"Money\" Count=\"20\"/></UpIn></L>"
      "<L FreeCell=\"0\" UpgradeTime=\"3\"><ResOut><R Name=\"Steel\" Count=\"2\"/></ResOut>"
      "<UpIn><R Name=\"Money\" Count=\"30\"/></UpIn></L>"
      "<L FreeCell=\"0\"><ResOut><R Name=\"Steel\" Count=\"3\"/></ResOut></L></Upgrades></Unit>"
      "<Unit Name=\"Cottage\" Category=\"service\"><Upgrades><L FreeCell=\"0\"/></Upgrades></Unit>"
      "<Unit Name=\"Boulder\" Category=\"barrier\" Attach=\"Axe\"><Upgrades><L FreeCell=\"0\" UpgradeTime=\"3\"/>"
      "</Upgrades></Unit>"
      "<Unit Name=\"Fence\" Category=\"barrier\" Attach=\"Axe\"><Upgrades><L FreeCell=\"0\" UpgradeTime=\"40\"/>"
      "</Upgrades></Unit>"
      "<Unit Name=\"Goat\" Category=\"animal\" BringTo=\"Hospital\"><Upgrades><L UpgradeTime=\"200\"/><L/>"
      "</Upgrades></Unit>"
      "<Unit Name=\"Hospital\" Category=\"service\"><Upgrades><L FreeCell=\"0\"/><L FreeCell=\"0\"/></Upgrades>"
      "</Unit>"
      "<Unit Name=\"Plant\" Category=\"plant\"><Upgrades><L FreeCell=\"0\"><UpIn><R Name=\"Money\" Count=\"5\"/></UpIn></L>"
      "<L FreeCell=\"0\" ProduceTime=\"4\"><ResIn><R Name=\"Money\" Count=\"6\"/></ResIn>"
      "<ResOut><R Name=\"Steel\" Count=\"1\"/></ResOut></L></Upgrades></Unit>"
      "<Unit Name=\"BrickPile\" Category=\"resource\"><Upgrades><L><ResOut><R Name=\"Brick\" Count=\"0\"/></ResOut>"
      "</L></Upgrades></Unit>"
      "<Unit Name=\"Steel\" Category=\"resource\"><Upgrades><L/></Upgrades></Unit>"
      "<Unit Name=\"BonusSpeedHero\" Category=\"bonus\"><Upgrades><L UpgradeTime=\"6\"/></Upgrades></Unit>"
      "<Unit Name=\"Willow\" Category=\"ambient\"/>"
      "<Unit Name=\"Axe\" Category=\"attach\"/>"
      "<Unit Name=\"BarrierFireAttach\" Category=\"attach\"/>"
      "<Unit Name=\"FakeFireBarrier\" Category=\"barrier\" Attach=\"Axe\"><Upgrades><L UpgradeTime=\"3\"/></Upgrades>"
      "</Unit>"
      "<Unit Name=\"FakeDamagedUnit\" Category=\"barrier\" Attach=\"Axe\"><Upgrades><L UpgradeTime=\"3\"/></Upgrades>"
      "</Unit>"
      "</Units>";
  // The listed types share the same minimal view, a single idle state of size 1 by 1.
  for (const char* name : kUnitTypes) {
    files.extra.emplace_back(std::string("Units/") + name + ".xml",
                             "<D><ViewStates><S Name=\"idle\" size=\"1 1\"/></ViewStates></D>");
  }
  files.extra.emplace_back("ui/unitprogress.xml", "<Bar ProgressMaxValue=\"100\"/>");
  files.extra.emplace_back("Common/upgradeButton.xml", "<B size=\"9 1\"/>");
  files.extra.emplace_back("Common/upgradeIndicators.xml", "<I><P size=\"9 1\"/></I>");
  files.extra.emplace_back("Effects/SaveAnimalEffect.xml", "<Effect pyro_file=\"Effects/save.ptfx\"/>");
  files.extra.emplace_back("Effects/save.ptfx", "<effect version=\"1\"/>");
  files.extra.emplace_back("UI/ModalTutorView.xml", "<Tip size=\"100 50\"><Pointer/></Tip>");

  // Timing matters here. The fence needs 40 of work and is first ordered after 3 s, so the quake
  // that starts at 14 finds that work unfinished. Four buildings carry a TargetType (mill,
  // cottage, boulder, goat), which gives the four aims the test expects. A building's Position is
  // the middle of its 20-unit cell: cell 12 7 gives 12*20+10 = 250 and 7*20+10 = 150.
  std::string level =
      "<Level FieldOffset=\"0 0\" AutoProduceTime=\"10\">"
      "<MetaData GoldTime=\"200\" SilverTime=\"300\"/><FreeCells>";
  // Opens columns 1 to 28 and rows 2 to 14, 28 * 13 = 364 cells, which takes in the cells named by
  // the buildings below.
  for (int x = 1; x < 29; ++x) {
    for (int y = 2; y < 15; ++y) level += "<C Pos=\"" + std::to_string(x) + " " + std::to_string(y) + "\"/>";
  }
  level +=
      "</FreeCells>"
      "<Cataclysmes><C StartTime=\"14\" Duration=\"4\" RichterPoints=\"2\" TopLeft=\"0 0\" BottomRight=\"29 15\"/>"
      "</Cataclysmes>"
      "<InitialResources><R Name=\"Money\" Count=\"100\"/><R Name=\"Steel\" Count=\"5\"/></InitialResources>"
      "<Buildings>"
      "<B Type=\"Camp\" Position=\"70 90\" Level=\"1\"><FreeCells><C Pos=\"3 4\"/></FreeCells>"
      "<CameOffsetPoints><R Pos=\"20 10\"><W Pos=\"30 10\" Angle=\"90\"/></R></CameOffsetPoints></B>"
      "<B Type=\"Sawmill\" Position=\"250 150\" TargetLevel=\"2\" TargetType=\"1\">"
      "<FreeCells><C Pos=\"12 7\"/></FreeCells>"
      "<Tutorial><T tip_type=\"2\" event_type=\"0\" start=\"45\" text=\"Raise it\"/></Tutorial></B>"
      "<B Type=\"Cottage\" Position=\"330 210\" InFire=\"1\" TargetType=\"4\"><FreeCells><C Pos=\"16 10\"/></FreeCells>"
      "<FireUpgrades><L UpgradeTime=\"3\"/></FireUpgrades></B>"
      "<B Type=\"Boulder\" Position=\"170 250\" TargetType=\"2\"><FreeCells><C Pos=\"8 12\"/></FreeCells></B>"
      "<B Type=\"Fence\" Position=\"410 110\" DisappearOnCataclysm=\"0\"><FreeCells><C Pos=\"20 5\"/></FreeCells></B>"
      "<B Type=\"Goat\" Position=\"450 250\" TargetType=\"3\"/>"
      "<B Type=\"Hospital\" Position=\"510 90\" Level=\"1\"><FreeCells><C Pos=\"25 4\"/></FreeCells></B>"
      "<B Type=\"Plant\" Position=\"130 190\" Level=\"1\"><FreeCells><C Pos=\"6 9\"/></FreeCells></B>"
      "<B Type=\"BonusSpeedHero\" Position=\"370 70\"/>"
      "<B Type=\"BrickPile\" Position=\"210 270\" FallingCount=\"6\" FallingTime=\"2\"/>"
      "<B Type=\"Willow\" Position=\"530 270\"/>"
      "</Buildings></Level>";
  files.extra.emplace_back("Levels/n1.xml", level);
  return test::withLevelLayouts(files);
}

// Walks the units and returns the first whose type name matches, or an empty pointer when there is
// none. The level places one unit of each type the script asks for, so the first match is the one
// meant. Callers also use the empty result to tell that a unit has left the level.
UnitPtr find(Game& game, const wchar_t* type) {
  for (const auto& entry : game.getUnitsByType()) {
    if (entry.second->getTypeName() == type) return entry.second;
  }
  return UnitPtr();
}

// The name is turned into an id through the current configuration at each call, so no id is kept
// from one Game to the next.
int amount(Game& game, const wchar_t* resource) {
  return game.getStock().getAmount(getGameConfig().getResourceNames().getId(resource));
}

// Heroes are found by kind, not by type, and several can share that key, hence the range. One hero
// in the state is enough; an empty range gives false.
bool anyHeroIn(Game& game, eUnitState state) {
  const auto heroes = game.getUnitsByKind().equal_range(getGameConfig().getKindNames().getId(L"hero"));
  for (auto it = heroes.first; it != heroes.second; ++it) {
    if (it->second->getState() == state) return true;
  }
  return false;
}

// Recorded with a save, because the byte comparison after resuming is left out when a tip was
// showing.
bool anyTipShown(Game& game) {
  for (const auto& entry : game.getUnitsByType()) {
    for (const auto& tip : entry.second->getTutorialTips()) {
      if (tip->shown) return true;
    }
  }
  return false;
}

// One scripted click: it waits for its condition, then acts once.
struct Step {
  // Put into the failure trace while act runs, so a failed click names its step.
  const char* name;
  // May be asked in many frames before it holds, so it must only look at the game and not change
  // it.
  std::function<bool(Game&)> ready;
  // Runs in the same frame in which ready answered true, with no update in between, so what ready
  // found is still there.
  std::function<void(Game&)> act;
};

// The assertion returns from this helper alone. A missing unit marks the test as failed, but
// play() still goes on to the next step.
void click(Game& game, const wchar_t* type) {
  const UnitPtr unit = find(game, type);
  ASSERT_TRUE(unit) << Engine::toNarrow(type);
  game.getController().onUnitClicked(unit->getView());
}

// The order is part of the script: a step that is not ready holds back those after it. A resumed
// run builds the same list and enters it at the saved index, so the list must not depend on the
// state of the game.
std::vector<Step> script() {
  return {
      {"build the mill", [](Game& g) { return g.getElapsed() > 1.0f; }, [](Game& g) { click(g, L"Sawmill"); }},
      {"clear the boulder", [](Game&) { return true; }, [](Game& g) { click(g, L"Boulder"); }},
      // More orders than heroes: they wait their turn.
      {"queue the rest", [](Game& g) { return g.getElapsed() > 3.0f; },
       [](Game& g) {
         // Five orders go out in one frame, on top of any still open from the first two steps.
         // This is what produces the waiting goals that one of the save points needs.
         click(g, L"Fence");
         click(g, L"Cottage");
         const UnitPtr goat = find(g, L"Goat");
         ASSERT_TRUE(goat);
         // An animal has its own entry point in the controller, so the click helper does not serve
         // here.
         g.getController().onAnimalClicked(goat->getView());
         click(g, L"BonusSpeedHero");
         click(g, L"Plant");
       }},
      {"collect the fallen bricks",
       [](Game& g) {
         // The pile falls for a while before it can be fetched, so the step waits for it to come
         // to rest. Its falling count of 6 is what later shows up as "Brick 6".
         const UnitPtr pile = find(g, L"BrickPile");
         return pile && pile->getState() == USTATE_IDLE;
       },
       [](Game& g) { click(g, L"BrickPile"); }},
      {"collect from the mill",
       [](Game& g) {
         // A non-empty attach list means output is lying at the mill, and a reserved mill is
         // already being served. The click is the same one that built the mill at level 0; here it
         // collects.
         const UnitPtr mill = find(g, L"Sawmill");
         return mill && !mill->getAttaches().empty() && !mill->isReserved();
       },
       [](Game& g) { click(g, L"Sawmill"); }},
      // The raise that wins the level.
      {"raise the mill",
       [](Game& g) {
         // Level 1 means built but not yet raised, and 30 is the price of that raise. By now 100 -
         // 20 - 6 = 74 is left, so the money is there. Waiting for an empty goal list keeps the
         // raise behind all other orders, which makes "aim Sawmill" the last entry of the trace.
         // The act can use the mill without a check because this condition has just found it.
         const UnitPtr mill = find(g, L"Sawmill");
         return mill && mill->getLevel() == 1 && !mill->isReserved() && amount(g, L"Money") >= 30 &&
                g.getController().getGoals().empty();
       },
       [](Game& g) { g.getController().onUpgradeClicked(find(g, L"Sawmill")->getView()); }},
  };
}

// Where the run was saved: the step it had reached and the file's bytes.
struct SavePoint {
  std::string name;
  // Index of the first step not yet done. A save taken after two clicks holds 2, so the resumed
  // run does not repeat steps 0 and 1.
  size_t step;
  std::vector<uint8_t> bytes;
  bool tipShown;
};

class GameControllerScript : public ::testing::Test {
protected:
  // Members are built in the order of their declaration, so clock_ exists before timer_ takes it.
  // The timer's 0.1 is the length of one frame, on which the time limit in play() rests.
  GameControllerScript() : level_(scriptFiles()), timer_(clock_, 0.1f) {
    level_.rig.startProfile(L"Ann");
    Engine::cProfiles::setProp<int>(L"CurrentLevel", 1);
  }
  // Stops the game in the destructor's body, while timer_ and clock_ still exist; both are
  // declared after level_ and so are destroyed before it.
  ~GameControllerScript() override { level_.stop(); }

  // Reads in binary mode so that the bytes can be compared exactly. A file that cannot be opened
  // gives an empty vector.
  std::vector<uint8_t> saved() {
    std::ifstream file(level_.rig.dataFolder() + "/" + level_.config.getSavePath(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // The stream is owned here and closed on return, before the caller loads the save. A commit that
  // fails marks the test as failed.
  void writeSave(const std::vector<uint8_t>& bytes) {
    std::unique_ptr<Engine::cReplacingFileStream> file(
        Engine::getFileSystem()->createUserFile(level_.config.getSavePath(), true));
    file->write(bytes.data(), static_cast<unsigned>(bytes.size()));
    ASSERT_TRUE(file->commit());
  }
  // A fresh Game as the play state makes one, its tutorial cleared.
  Game& freshGame() {
    // The tutorial is a single instance that outlives a Game, so it is reset between stopping the
    // old one and starting the new one; otherwise a resumed run would begin with the tip state of
    // the run before. On the first call nothing has been started yet. A reference from an earlier
    // call must not be used after this.
    level_.stop();
    cTutorial::instance().reset();
    return level_.start();
  }
  // Plays steps from first on, one frame of 0.1 s after another, until the
  // level-finished signal; each frame first offers the check its turn.
  // Answers the frames played, or -1 when the signal did not come.
  int play(Game& game, size_t first, const std::function<void(Game&, size_t)>& check) {
    bool finished = false;
    // The scoped connection ends with this call, so the game cannot later write to the local flag
    // through a dead reference.
    boost::signals2::scoped_connection done = game.connectLevelFinished([&] { finished = true; });
    const std::vector<Step> steps = script();

    size_t next = first;
    // 3000 frames of 0.1 s are the 300 s named in the failure message.
    for (int frame = 0; frame < 3000; ++frame) {
      // Comes before this frame's clicks, so a save taken by the check matches the index it is
      // given: step next has not been acted on yet. An empty function is skipped.
      if (check) check(game, next);
      // A loop and not a single test, because several steps can fall due in one frame: the
      // boulder's condition is always true, so it is clicked right after the mill.
      while (next < steps.size() && steps[next].ready(game)) {
        SCOPED_TRACE(steps[next].name);
        steps[next].act(game);
        ++next;
      }
      game.update();
      // Returns without another check, so whatever the last update changed is not seen by it. A
      // finish in the first frame gives 1, which keeps a success above zero.
      if (finished) return frame + 1;
    }
    // A fatal assertion cannot be used in a function that returns a value, so the failure is added
    // and -1 tells the caller.
    ADD_FAILURE() << "stopped at step " << next << " after 300 s; elapsed " << game.getElapsed();
    return -1;
  }

  test::LevelRig level_;
  host::FakeClock clock_;
  test::StepTimer timer_;
};

} // namespace

TEST_F(GameControllerScript, PlayedSavedAndResumedAtEachPointReachesTheEnd) {
  Game& game = freshGame();
  game.startLevel(1);
  // The game's level is started first and the controller's after it. The resumed runs further down
  // call loadSavedLevel() in place of both.
  game.getController().startLevel();
  ASSERT_EQ(game.getAims().size(), 4u);

  // The save points: the first frame each condition holds.
  struct Point {
    const char* name;
    std::function<bool(Game&)> now;
  };
  // The place in this list does not set the order of the saves; that follows from when the
  // conditions come true. Two that hold in the same frame give two saves with the same step. The
  // mill is used without a check because it stays in the level throughout, whereas the fence can
  // be gone.
  const Point points[] = {
      {"heroes parked", [](Game& g) { return g.getElapsed() > 0.15f; }},
      {"walking", [](Game& g) { return anyHeroIn(g, USTATE_MOVE); }},
      {"working", [](Game& g) { return find(g, L"Sawmill")->getState() == USTATE_UPGRADE; }},
      {"with waiting goals",
       [](Game& g) {
         for (const auto& goal : g.getController().getGoals()) {
           if (goal->getState() == Goal::Waiting) return true;
         }
         return false;
       }},
      {"carrying", [](Game& g) { return anyHeroIn(g, USTATE_CARRY); }},
      {"during the quake",
       [](Game& g) {
         // The quake begins at 14 and lasts 4, so past 15 s a fence being destroyed is the quake's
         // doing and not a hero's.
         const UnitPtr fence = find(g, L"Fence");
         return g.getElapsed() > 15.0f && fence && fence->getState() == USTATE_DESTROY;
       }},
      {"the quake's fence just gone", [](Game& g) { return g.getElapsed() > 15.0f && !find(g, L"Fence"); }},
      {"during the bonus", [](Game& g) { return g.getBonusSpeedHero(); }},
      {"the tip up", [](Game&) { return cTutorial::instance().getTipUnit() != nullptr; }},
      {"mill output waiting", [](Game& g) { return !find(g, L"Sawmill")->getAttaches().empty(); }},
  };
  std::vector<SavePoint> saves;
  std::vector<bool> taken(std::size(points), false);
  // The stock's changes and the aims met, in order.
  std::vector<std::string> trace;
  // Read after the level has started, so the initial Money 100 and Steel 5 are not reported as
  // changes.
  int last[3] = {amount(game, L"Money"), amount(game, L"Steel"), amount(game, L"Brick")};
  // One bit per aim, so an aim enters the trace once: aim 2 sets the value 4.
  unsigned aimsDone = 0;
  const int frames = play(game, 0, [&](Game& g, size_t step) {
    for (size_t i = 0; i < std::size(points); ++i) {
      if (taken[i] || !points[i].now(g)) continue;
      taken[i] = true;
      // The next save writes to the same path, so the bytes are read back at once.
      g.saveLevel();
      saves.push_back({points[i].name, step, saved(), anyTipShown(g)});
    }
    const wchar_t* const names[3] = {L"Money", L"Steel", L"Brick"};
    // Records the net change since the previous frame: 100 to 80 gives "Money -20", then 80 to 74
    // gives "Money -6". Two payments within one frame would appear as a single sum.
    for (int r = 0; r < 3; ++r) {
      const int now = amount(g, names[r]);
      if (now != last[r]) trace.push_back(Engine::toNarrow(names[r]) + " " + std::to_string(now - last[r]));
      last[r] = now;
    }
    const std::vector<Aim>& aims = g.getAims();
    for (size_t i = 0; i < aims.size(); ++i) {
      // As play() returns without a last check, the mill's aim has to be marked done at least one
      // frame before the finished signal for it to appear here.
      if (!aims[i].Done || (aimsDone & (1u << i)) != 0) continue;
      aimsDone |= 1u << i;
      trace.push_back("aim " + Engine::toNarrow(getGameConfig().getUnitTypeNames().getName(aims[i].UnitTypeId)));
    }
  });
  // Fatal, since saves from a run that did not end prove nothing about resuming. Missed save
  // points are merely reported, one by one.
  ASSERT_GT(frames, 0);
  for (size_t i = 0; i < std::size(points); ++i) EXPECT_TRUE(taken[i]) << "never " << points[i].name;

  // What the run did to the level.
  EXPECT_TRUE(game.isFinished());
  EXPECT_EQ(game.countOpenAims(), 0);
  EXPECT_EQ(find(game, L"Sawmill")->getLevel(), 2);
  EXPECT_FALSE(find(game, L"Boulder"));
  EXPECT_FALSE(find(game, L"Fence")) << "the quake destroyed it";
  EXPECT_FALSE(find(game, L"Goat")) << "delivered to the hospital";
  // The cottage stays in the level with its fire out, unlike the boulder, fence and goat, which
  // are gone.
  EXPECT_FALSE(find(game, L"Cottage")->isBurning());
  EXPECT_FALSE(find(game, L"BonusSpeedHero"));
  EXPECT_FALSE(game.getBonusSpeedHero());
  EXPECT_EQ(amount(game, L"Brick"), 6);
  // The mill's build and the plant's supply are paid; the barrier, the fire and
  // the animal are done by the time the bricks and the mill's steel come home;
  // the raise is paid and wins.
  EXPECT_EQ(trace, (std::vector<std::string>{"Money -20", "Money -6", "aim Boulder", "aim Cottage", "aim Goat",
                                             "Brick 6", "Steel 2", "Money -30", "aim Sawmill"}));

  // The save file is written anew in each round, because the round before has overwritten it with
  // its own save.
  for (const SavePoint& save : saves) {
    SCOPED_TRACE(save.name);
    writeSave(save.bytes);
    Game& resumed = freshGame();
    ASSERT_NO_THROW(resumed.loadSavedLevel());
    const bool dropped = resumed.getController().getDroppedOnLoad() != 0;
    // Saved before any update, so no time has passed and the file should match the one loaded. The
    // comparison is left out when a tip was up or the controller dropped something on load, but
    // such a run must still reach the end.
    resumed.saveLevel();
    if (!save.tipShown && !dropped) {
      EXPECT_EQ(saved(), save.bytes) << "saved again right after resuming";
    }
    int more = -1;
    // Starts from the saved step and without a check, so nothing more is saved or traced.
    ASSERT_NO_THROW(more = play(resumed, save.step, nullptr));
    EXPECT_GT(more, 0);
    EXPECT_TRUE(resumed.isFinished());
    EXPECT_EQ(resumed.countOpenAims(), 0);
    EXPECT_EQ(find(resumed, L"Sawmill")->getLevel(), 2);
    EXPECT_FALSE(resumed.getBonusSpeedHero());
  }
}
