// The production tests' level; see ProductionLevel.h.
#include "support/game/ProductionLevel.h"

#include <string>

#include "game/behaviour/ActionItem.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/scene/UnitProgress.h"
#include "support/SoundFixtures.h"

namespace test {

namespace {

// Sets up a level with producing units and gives tests short ways to read what they made.
// productionFiles() describes the resources, unit types, layouts and sounds; the constructor
// starts the level over them. Tests then place units with add(), and look at the results through
// pileOf(), barValue() and money().
GameDataFiles productionFiles() {
  GameDataFiles files;
  files.game = "<Game><kMillBonusSpeed>4</kMillBonusSpeed></Game>";
  files.resources = "<Resources><R Name=\"Money\"/><R Name=\"Steel\"/><R Name=\"Brick\"/></Resources>";
  // Plant's rows are separate cases: 4 Steel in time 2, a produce time of 0, a Money count of 0
  // listed before 3 Steel, no ResOut at all, and Brick, a resource without a unit type of its own.
  // Mill's second row has a time but no output. Tests choose a case by level, so add new rows at
  // the end.
  files.units =
      "<Units>"
      "<Unit Name=\"Base\" Category=\"base\"><Upgrades><L><AutoResOut><R Name=\"Money\" Count=\"3\"/></AutoResOut>"
      "</L></Upgrades></Unit>"
      "<Unit Name=\"Plant\" Category=\"plant\"><Upgrades>"
      "<L ProduceTime=\"2\"><ResOut><R Name=\"Steel\" Count=\"4\"/></ResOut></L>"
      "<L ProduceTime=\"0\"><ResOut><R Name=\"Steel\" Count=\"1\"/></ResOut></L>"
      "<L ProduceTime=\"1\"><ResOut><R Name=\"Money\" Count=\"0\"/><R Name=\"Steel\" Count=\"3\"/></ResOut></L>"
      "<L ProduceTime=\"1\"/>"
      "<L ProduceTime=\"1\"><ResOut><R Name=\"Brick\" Count=\"5\"/></ResOut></L>"
      "</Upgrades></Unit>"
      "<Unit Name=\"Mill\" Category=\"mill\"><Upgrades><L AutoProduceTime=\"3\"><ResOut><R Name=\"Steel\" Count=\"2\"/>"
      "</ResOut><AutoResOut><R Name=\"Money\" Count=\"1\"/></AutoResOut></L><L AutoProduceTime=\"1\"/></Upgrades></Unit>"
      "<Unit Name=\"Quest\" Category=\"quest\"><Upgrades><L><ResOut><R Name=\"Steel\" Count=\"1\"/></ResOut>"
      "<AutoResOut><R Name=\"Money\" Count=\"2\"/></AutoResOut></L></Upgrades></Unit>"
      "<Unit Name=\"Steel\" Category=\"resource\"/><Unit Name=\"Money\" Category=\"resource\"/>"
      "<Unit Name=\"hero\" Category=\"hero\"/>"
      "</Units>";
  // Only these three types get a unit layout here; Base, hero and the resource types have none.
  for (const char* type : {"Plant", "Mill", "Quest"}) {
    files.extra.emplace_back(std::string("Units/") + type + ".xml",
                             "<D upgradeButtonOffset=\"-1000 -1000\" progressOffset=\"0 -30\"><ViewStates>"
                             "<S Name=\"idle\" size=\"1 1\"/></ViewStates><UpStatesMatrix><R idle=\"idle\"/>"
                             "</UpStatesMatrix></D>");
  }
  files.extra.emplace_back("Common/upgradeIndicators.xml", "<Indicators><P/><P/><P/></Indicators>");
  files.extra.emplace_back("ui/unitprogress.xml", "<Bar ProgressMaxValue=\"100\"/>");
  // The two ids lead to different wav files, so automatic and ordinary giving can be told apart by
  // path.
  files.extra.emplace_back("GameSounds.xml", "<Sounds><S id=\"auto_give_resource\" path=\"t.wav\"/><S id=\"give_resource\" path=\"s.wav\"/></Sounds>");
  files.extra.emplace_back("s.wav", squareWav(8000, 0.05, 0));
  files.extra.emplace_back("t.wav", squareWav(8000, 0.1, 0));
  return withLevelLayouts(files);
}

} // namespace

// rig has to be declared before game in the class, because members are initialised in declaration
// order and start() needs a finished rig. The rig owns the level that start() returns; a later
// stop() or start() on it releases that level.
ProductionLevel::ProductionLevel() : rig(productionFiles()), game(rig.start()), timer(clock, 0.25f) {}

UnitPtr ProductionLevel::add(const wchar_t* type, int level, const cPoint& cell) {
  const UnitPtr unit = rig.add(type, level, cell);
  // Set after the unit is made, so units added here share the offset 10, 5 whatever their type.
  unit->setProductionOffset(Engine::cVector2(10.0f, 5.0f));
  return unit;
}

int ProductionLevel::resource(const wchar_t* name) { return rig.config.getResourceNames().getId(name); }

UnitPtr ProductionLevel::pileOf(const UnitPtr& unit) {
  // Takes the first attached unit without checking its type; a unit with nothing attached gives an
  // empty pointer.
  return unit->getAttaches().empty() ? UnitPtr() : unit->getAttaches().front();
}

float ProductionLevel::barValue(const ActionItem& item) {
  // -1 stands for "no bar", so a test can tell it from a bar that is still at 0.
  return item.getProgressBar() != nullptr ? item.getProgressBar()->getProgress() : -1.0f;
}

int ProductionLevel::money() { return game.getStock().getAmount(resource(L"Money")); }

} // namespace test
