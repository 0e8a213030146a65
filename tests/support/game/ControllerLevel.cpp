// The goal controller's test level.
#include "support/game/ControllerLevel.h"

#include "engine/core/String.h"
#include "engine/ui/Picture.h"
#include "game/behaviour/GameController.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/scene/UnitView.h"

namespace test {

namespace {

// Describes a small game entirely in XML strings, starts it, and gives tests helpers to place
// units and read results. The constructor passes the files to the rig, starts the game from it and
// takes the controller from the game, then prepares grid, base and stock. Two signal handlers
// append to one shared problems list, which tests can read after driving the controller. The
// helpers act on that same running game, so their effects add up within a test.
GameDataFiles controllerFiles() {
  GameDataFiles files;
  files.startPoint = "<StartPoint><Parking><R pos1=\"0 0\" pos2=\"1 0\" pos3=\"2 0\"/><R/><R/></Parking></StartPoint>";
  // The constructor and both money() overloads look these names up, so renaming one means changing
  // them as well.
  files.resources = "<Resources><R Name=\"Money\"/><R Name=\"Steel\"/></Resources>";
  // Units named by others have entries of their own: Saw, Hose and Wrench for Attach, Barn for
  // BringTo. The Money amounts under UpIn for Base, Mill and Plant are 10, 20, 4, 6, 5 and 7, all
  // different, so an amount tells which of these levels it belongs to.
  files.units =
      "<Units>"
      "<Unit Name=\"Base\" Category=\"base\"><Upgrades><L><UpIn><R Name=\"Money\" Count=\"10\"/></UpIn></L>"
      "<L><UpIn><R Name=\"Money\" Count=\"20\"/></UpIn></L><L/></Upgrades></Unit>"
      "<Unit Name=\"hero\" Category=\"hero\"/>"
      "<Unit Name=\"Mill\" Category=\"mill\" Attach=\"Saw\"><Upgrades><L><UpIn><R Name=\"Money\" Count=\"4\"/></UpIn></L>"
      "<L><ResOut><R Name=\"Steel\" Count=\"1\"/></ResOut><UpIn><R Name=\"Money\" Count=\"6\"/></UpIn></L>"
      "<L><ResOut><R Name=\"Steel\" Count=\"2\"/></ResOut></L></Upgrades></Unit>"
      "<Unit Name=\"Plant\" Category=\"plant\"><Upgrades><L><UpIn><R Name=\"Money\" Count=\"5\"/></UpIn></L>"
      "<L><ResIn><R Name=\"Money\" Count=\"6\"/></ResIn><ResOut><R Name=\"Steel\" Count=\"1\"/></ResOut>"
      "<UpIn><R Name=\"Money\" Count=\"7\"/></UpIn></L><L/></Upgrades></Unit>"
      "<Unit Name=\"Pile\" Category=\"resource\"><Upgrades><L><ResIn><R Name=\"Money\" Count=\"1\"/></ResIn></L>"
      "</Upgrades></Unit>"
      "<Unit Name=\"Road\" Category=\"road\"><Upgrades><L><UpIn><R Name=\"Steel\" Count=\"3\"/></UpIn></L><L/>"
      "</Upgrades></Unit>"
      "<Unit Name=\"Fence\" Category=\"barrier\" Attach=\"Saw\"><Upgrades><L><ResIn><R Name=\"Money\" Count=\"2\"/>"
      "</ResIn></L></Upgrades></Unit>"
      "<Unit Name=\"Cow\" Category=\"animal\" BringTo=\"Barn\"><Upgrades><L><ResIn><R Name=\"Money\" Count=\"1\"/>"
      "</ResIn></L></Upgrades></Unit>"
      "<Unit Name=\"Goat\" Category=\"animal\"><Upgrades><L/></Upgrades></Unit>"
      "<Unit Name=\"Barn\" Category=\"service\"><Upgrades><L/><L/></Upgrades></Unit>"
      "<Unit Name=\"BarrierFlood\" Category=\"barrier\"><Upgrades><L/></Upgrades></Unit>"
      "<Unit Name=\"FakeFireBarrier\" Category=\"barrier\" Attach=\"Hose\"><Upgrades><L><ResIn>"
      "<R Name=\"Money\" Count=\"3\"/></ResIn></L></Upgrades></Unit>"
      "<Unit Name=\"FakeDamagedUnit\" Category=\"barrier\" Attach=\"Wrench\"><Upgrades><L/><L/><L/></Upgrades></Unit>"
      "<Unit Name=\"Hose\" Category=\"attach\"/><Unit Name=\"Wrench\" Category=\"attach\"/>"
      "<Unit Name=\"Saw\" Category=\"attach\"/>"
      "<Unit Name=\"Tree\" Category=\"ambient\"/>"
      "<Unit Name=\"Lane\" Category=\"barrierroad\"><Upgrades><L/><L/></Upgrades></Unit>"
      "<Unit Name=\"Steel\" Category=\"resource\"><Upgrades><L/></Upgrades></Unit>"
      "<Unit Name=\"Scrap\" Category=\"resource\"><Upgrades><L><ResIn><R Name=\"Money\" Count=\"0\"/></ResIn></L>"
      "</Upgrades></Unit>"
      "<Unit Name=\"Hospital\" Category=\"service\"><Upgrades><L/></Upgrades></Unit>"
      "<Unit Name=\"Quest\" Category=\"quest\"><Upgrades><L><UpIn><R Name=\"Money\" Count=\"2\"/></UpIn></L><L/>"
      "</Upgrades></Unit>"
      "</Units>";
  // Views the work items and a supplied plant's production run put their bar over.
  for (const char* name : {"Base", "Road", "Fence", "Cow", "Goat", "Pile", "Plant", "BarrierFlood"}) {
    // The path is built from the unit's name, so a name in this list must match its Unit entry
    // exactly.
    files.extra.emplace_back(std::string("Units/") + name + ".xml",
                             "<D><ViewStates><S Name=\"idle\" size=\"1 1\"/></ViewStates></D>");
  }
  files.extra.emplace_back("ui/unitprogress.xml", "<Bar ProgressMaxValue=\"100\"/>");
  files.extra.emplace_back("Common/upgradeButton.xml", "<B size=\"9 1\"/>");
  files.extra.emplace_back("Common/upgradeIndicators.xml", "<I><P size=\"9 1\"/></I>");
  // This effect refers to the next file by path, so the two entries must keep the same name.
  files.extra.emplace_back("Effects/SaveAnimalEffect.xml", "<Effect pyro_file=\"Effects/save.ptfx\"/>");
  files.extra.emplace_back("Effects/save.ptfx", "<effect version=\"1\"/>");
  // The tutorial's pointer tip, which gates the clicks.
  files.extra.emplace_back("UI/ModalTutorView.xml", "<Tip size=\"100 50\"><Pointer/></Tip>");
  return withLevelLayouts(files);
}

} // namespace

// Each member is built from the one before it, and C++ initialises members in declaration order,
// so the class must declare rig, game and controller in that order.
ControllerLevel::ControllerLevel()
    : rig(controllerFiles()), game(rig.start()), controller(game.getController()) {
  // Clears the flags first, so a test's walls start from an open area. wall() spans the same rows,
  // 0 to 12.
  game.getPathGrid().setRectFlags(cPoint(0, 0), cPoint(20, 12), 0);
  base = add(L"Base", 0, cPoint(2, 3));
  cGameResources stock;
  stock.insert(rig.config.getResourceNames().getId(L"Money"), 100);
  stock.insert(rig.config.getResourceNames().getId(L"Steel"), 100);
  // Replaces the whole stock instead of adding to it, so a test starts from exactly 100 Money and
  // 100 Steel whatever the start of the game put there.
  game.getStock() = stock;
  // Makes one handler per signal, differing only in its tag. The handlers capture this, so they
  // must not run once the level is gone.
  const auto record = [this](const char* what) {
    return [this, what](UnitPtr unit, UnitProblem problem) {
      // An entry reads like "unit 3 Mill": tag, the problem's number, type name. A null unit
      // leaves the name empty, so the entry ends in a space.
      problems.push_back(std::string(what) + " " + std::to_string(static_cast<int>(problem)) + " " +
                         Engine::toNarrow(unit ? unit->getTypeName() : L""));
    };
  };
  unitProblems_ = controller.unitProblemSignal.connect(record("unit"));
  upgradeProblems_ = controller.upgradeProblemSignal.connect(record("upgrade"));
}

// The hero is added on the base's own cell, (2, 3), before it is parked.
UnitPtr ControllerLevel::parkedHero() {
  const UnitPtr hero = add(L"hero", 0, cPoint(2, 3));
  game.parkUnit(hero);
  return hero;
}

// The tool is a second unit added on the hero's cell and then attached; its name must be one of
// the units above, such as Saw.
UnitPtr ControllerLevel::heroWithTool(const cPoint& cell, const wchar_t* tool) {
  const UnitPtr hero = add(L"hero", 0, cell);
  hero->attachUnit(add(tool, 0, cell));
  return hero;
}

// Blocks one column over the full height the constructor cleared: wall(5) runs from (5, 0) to (5,
// 12).
void ControllerLevel::wall(int x) { game.getPathGrid().setRectFlags(cPoint(x, 0), cPoint(x, 12), cCellGrid::Blocked); }

// Gives the level a Road with a target still to reach. The aims are rebuilt last, when the target
// type and level are already set.
void ControllerLevel::keepOpen(const cPoint& cell) {
  const UnitPtr road = add(L"Road", 0, cell);
  road->setTargetType(1);
  road->setTargetLevel(1);
  game.buildAims();
}

int ControllerLevel::money() { return game.getStock().getAmount(rig.config.getResourceNames().getId(L"Money")); }

// Builds a separate set holding Money alone; unlike the overload above it neither reads nor
// changes the stock.
cGameResources ControllerLevel::money(int amount) {
  cGameResources set;
  set.insert(rig.config.getResourceNames().getId(L"Money"), amount);
  return set;
}

// A unit without a view, or a view without a tick, counts as not shown. The unit itself must not
// be null.
bool ControllerLevel::tickShown(const UnitPtr& unit) {
  cUnitView* view = unit->getView();
  return view != nullptr && view->getGoalTick() != nullptr && view->getGoalTick()->getVisibleFlag();
}

} // namespace test
