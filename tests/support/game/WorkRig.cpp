// The work items' level; see WorkRig.h.
#include "support/game/WorkRig.h"

#include "support/game/WalkRig.h"

#include <boost/make_shared.hpp>

#include "game/behaviour/Goal.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/scene/UnitViewDescCache.h"
#include "support/game/GameControllerAccess.h"

namespace test {

namespace {

// Sets up a level where heroes with goals and tools work on targets, and gives tests short ways to
// shape that work. The data files define the targets and their views, and the constructor starts
// the level on an open field with a base. A test then adds a target, gets a hero bound to it by a
// goal, attaches a tool and may set way points or work time before running the item. View
// descriptions sit in a cache shared by the whole process, which the rig clears at both ends of
// its life.
const char* const kBuilding =
    "<D progressOffset=\"0 -10\"><ViewStates><S Name=\"idle\" size=\"1 1\"/>"
    "<S Name=\"fx\" size=\"1 1\"><PyroEffects><E pyro_file=\"Effects/fire.ptfx\"/></PyroEffects></S>"
    "</ViewStates><UpStatesMatrix><R idle=\"idle\" fireIdle=\"fx\" fireDestroy=\"fx\"/>"
    "<R idle=\"idle\" fireIdle=\"fx\"/><R idle=\"idle\"/></UpStatesMatrix></D>";

} // namespace

GameDataFiles workFiles() {
  GameDataFiles files;
  files.game = "<Game><kUpgradeBonusSpeed>2</kUpgradeBonusSpeed></Game>";
  files.startPoint = "<StartPoint><Parking><R pos1=\"0 0\"/><R pos1=\"0 0\"/></Parking></StartPoint>";
  files.resources = "<Resources><R Name=\"Money\"/></Resources>";
  // Shared by the levels that pay out, so each of them lists 3 Money. PipeStation and BarrierFire
  // leave it out, and Lane has it on its first level only, which gives targets with and without a
  // payout.
  const std::string money = "<ResOut><R Name=\"Money\" Count=\"3\"/></ResOut>";
  files.units =
      "<Units>"
      "<Unit Name=\"Base\" Category=\"base\"><Upgrades><L/><L/></Upgrades></Unit>"
      "<Unit Name=\"Hero\" Category=\"hero\"/>"
      "<Unit Name=\"Tool\" Category=\"attach\" Attach=\"Site\"><Upgrades><L UpgradeTime=\"5\"/></Upgrades></Unit>"
      "<Unit Name=\"Plain\" Category=\"attach\"><Upgrades><L/></Upgrades></Unit>"
      "<Unit Name=\"Site\" Category=\"ambient\"/>"
      "<Unit Name=\"Hospital\" Category=\"service\"><Upgrades><L/></Upgrades></Unit>"
      "<Unit Name=\"Hut\" Category=\"mill\"><Upgrades><L UpgradeTime=\"10\" FreeCell=\"0\">" + money +
      "</L><L UpgradeTime=\"10\"/><L/></Upgrades></Unit>"
      "<Unit Name=\"Fence\" Category=\"barrier\"><Upgrades><L UpgradeTime=\"10\" FreeCell=\"0\">" + money +
      "</L></Upgrades></Unit>"
      "<Unit Name=\"Lane\" Category=\"barrierroad\"><Upgrades><L UpgradeTime=\"10\" FreeCell=\"0\">" + money +
      "</L><L/></Upgrades></Unit>"
      "<Unit Name=\"PipeStation\" Category=\"service\"><Upgrades><L UpgradeTime=\"10\" FreeCell=\"0\"/><L/></Upgrades></Unit>"
      "<Unit Name=\"BarrierFire\" Category=\"service\"><Upgrades><L UpgradeTime=\"2\"/><L/></Upgrades></Unit>"
      "<Unit Name=\"Cow\" Category=\"animal\"><Upgrades><L UpgradeTime=\"10\">" + money + "</L><L>" + money +
      "</L></Upgrades></Unit>"
      "<Unit Name=\"FakeFireBarrier\" Category=\"barrier\" Attach=\"Plain\"><Upgrades><L UpgradeTime=\"2\">" +
      money + "</L></Upgrades></Unit>"
      "<Unit Name=\"hero\" Category=\"hero\"/>"
      "</Units>";
  // These types share one view whose matrix rows differ: the first has both fire states, the
  // second only fireIdle and the third neither. A unit's level can thus decide which effects it
  // has.
  for (const char* name : {"Hut", "Fence", "Lane", "PipeStation", "BarrierFire", "Cow", "Base"}) {
    files.extra.emplace_back(std::string("Units/") + name + ".xml", kBuilding);
  }
  files.extra.emplace_back("Units/Hero.xml", "<D><ViewStates><S Name=\"idle\" size=\"1 1\"/></ViewStates></D>");
  files.extra.emplace_back("ui/unitprogress.xml", "<Bar ProgressMaxValue=\"100\"><Substrate size=\"5 6\"/></Bar>");
  files.extra.emplace_back("Common/upgradeButton.xml", "<B size=\"9 1\"/>");
  files.extra.emplace_back("Common/upgradeIndicators.xml", "<I><P size=\"9 1\"/></I>");
  files.extra.emplace_back("Effects/fire.ptfx", "<effect version=\"1\"/>");
  files.extra.emplace_back("Effects/SaveAnimalEffect.xml", "<Effect pyro_file=\"Effects/save.ptfx\"/>");
  files.extra.emplace_back("Effects/save.ptfx", "<effect version=\"1\"/>");
  files.extra.emplace_back("Common/goalTick.xml", "<Tick size=\"8 8\"/>");
  return withLevelLayouts(files);
}

// The comma expression clears the cache before level.start() runs, so descriptions left by an
// earlier level can't stand in for this one's files. It relies on level being declared before
// game, and timer likewise needs clock declared before it.
WorkRig::WorkRig() : level(workFiles()), game((UnitViewDescCache::instance().clear(), level.start())), timer(clock, 0.5f) {
  game.getPathGrid().setRectFlags(cPoint(0, 0), game.getPathGrid().getWidth(), game.getPathGrid().getHeight(), 0);
  base = add(L"Base", cPoint(1, 1));
}

// The cache outlives the rig, so this level's descriptions are dropped for whatever test comes
// next.
WorkRig::~WorkRig() { UnitViewDescCache::instance().clear(); }

UnitPtr WorkRig::add(const wchar_t* type, const cPoint& cell, int unitLevel) {
  const UnitPtr unit = level.add(type, unitLevel, cell);
  // Heroes and tools claim no cell; other types get their own cell as the only one in their list,
  // set before the game updates from it. The comparison is case-sensitive, so "hero" counts as one
  // of the others.
  if (std::wstring(type) != L"Hero" && std::wstring(type) != L"Tool" && std::wstring(type) != L"Plain") {
    unit->setFreeCells(LevelRig::cells({cell}));
    game.updateUnitCells(unit, false);
  }
  return unit;
}

UnitPtr WorkRig::heroFor(const UnitPtr& target, const cPoint& cell) {
  const UnitPtr hero = add(L"Hero", cell);
  // The goal carries an empty set of resources, so a change in money during a test doesn't come
  // from an amount given here.
  auto goal = boost::make_shared<Goal>(target, cGameResources());
  GameControllerAccess::goals(game.getController()).push_back(goal);
  goal->setState(Goal::Assigned);
  // Goal and hero are linked both ways; with only one link set, code starting from the other side
  // would not find its partner.
  goal->setWorker(hero);
  hero->setGoal(goal);
  return hero;
}

UnitPtr WorkRig::tool(const UnitPtr& hero, const wchar_t* type) {
  // Goes to level.add directly, so a tool of a type outside the names listed in add gets no cell
  // of its own either.
  const UnitPtr unit = level.add(type, 0, hero->getCell());
  hero->attachUnit(unit);
  return unit;
}

void WorkRig::wayPoints(const UnitPtr& target, size_t count) {
  const cRoute::WayPoint all[] = {{Engine::cVector2(0, 30), 90}, {Engine::cVector2(30, 0), 180},
                                  {Engine::cVector2(-30, 0), 270}};
  // Replaces the points already there: a count of 2 leaves (0, 30) at 90 and (30, 0) at 180, and 0
  // leaves none. The count must not exceed 3, the size of the array.
  target->getCurrentRoute().wayPoints.assign(all, all + count);
}

// Writes to the record of the level the unit has now, so call it after any level change. The unit
// must have such a record, as it is used without a check.
void WorkRig::workTime(const UnitPtr& target, float seconds) { target->getCurrentUpgrade()->UpgradeTime = seconds; }

// Looks the id up by name, so the answer doesn't depend on where Money stands in the resource
// list.
int WorkRig::money() { return game.getStock().getAmount(level.config.getResourceNames().getId(L"Money")); }

int WorkRig::run(ActionItem& item, int limit) { return WalkRig::run(item, limit); }

} // namespace test
