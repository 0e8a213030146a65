// The walking units' level; see WalkRig.h.
#include "support/game/WalkRig.h"

#include <boost/make_shared.hpp>

#include "game/behaviour/ActionItemFactory.h"
#include "game/model/Game.h"
#include "game/model/SaveStream.h"

namespace test {

// Sets up an open level for walking items and drives those items update by update. The data files
// feed the level, the constructor opens the field and places the base, and tests then add heroes
// and tools, build paths and run an item to its end. Items can also go through a save record and
// back, which lets a test compare or resume them.
GameDataFiles walkFiles() {
  GameDataFiles files;
  files.game = "<Game><HeroSpeed>1.7</HeroSpeed><HeroSpeedMan>1.3</HeroSpeedMan></Game>";
  files.startPoint = "<StartPoint><Parking><R pos1=\"0 0\"/><R pos1=\"0 0\"/></Parking></StartPoint>";
  files.units = "<Units>"
                "<Unit Name=\"Base\" Category=\"base\"><Upgrades><L/><L/></Upgrades></Unit>"
                "<Unit Name=\"Hero\" Category=\"hero\"/>"
                "<Unit Name=\"Tool\" Category=\"attach\" Distance=\"15\"/>"
                "<Unit Name=\"Mill\" Category=\"mill\"><Upgrades><L/><L/></Upgrades></Unit>"
                "<Unit Name=\"hero\" Category=\"hero\"/>"
                "</Units>";
  files.extra.emplace_back("Common/goalTick.xml", "<Tick size=\"8 8\"/>");
  return withLevelLayouts(files);
}

std::vector<uint8_t> recordOf(ActionItem& item, const ActionItem::UnitIds& ids) {
  cSaveStream stream;
  item.save(stream, ids);
  return stream.bytes();
}

// The factory makes the item from the bytes alone; units must let it find again what the ids given
// to recordOf stood for.
ActionItemPtr readRecord(const std::vector<uint8_t>& bytes, const ActionItem::Units& units) {
  cSaveStream stream(bytes);
  return readActionItem(stream, units);
}

WalkRig::WalkRig(float step) : level(walkFiles()), game(level.start()), timer(clock, step) {
  // Zero over the full width and height clears the level's own path flags; this comes before the
  // base is placed, so whatever placing it sets is kept.
  game.getPathGrid().setRectFlags(cPoint(0, 0), game.getPathGrid().getWidth(), game.getPathGrid().getHeight(), 0);
  base = add(L"Base", cPoint(1, 1));
}

UnitPtr WalkRig::add(const wchar_t* type, const cPoint& cell, const Engine::cVector2& offset) {
  const UnitPtr unit = level.add(type, 0, cell);
  // Set again after adding, since level.add takes the cell but no offset.
  unit->setCell(cell, offset);
  return unit;
}

UnitPtr WalkRig::addTool(const UnitPtr& hero) {
  // Takes over the hero's in-cell offset too, so both start at the same point.
  const UnitPtr tool = add(L"Tool", hero->getCell(), hero->getCellOffset());
  hero->attachUnit(tool);
  return tool;
}

PathPtr WalkRig::path(std::initializer_list<cPoint> cells) { return boost::make_shared<std::vector<cPoint>>(cells); }

Engine::cVector2 WalkRig::position(const UnitPtr& unit) const { return game.getUnitPosition(unit); }

int WalkRig::run(ActionItem& item, int limit) {
  int updates = 0;
  // The state is checked before each update, so an item that isn't running answers 0. An answer
  // equal to limit doesn't tell whether the item ended on that last update.
  while (item.isRunning() && updates < limit) {
    item.update();
    ++updates;
  }
  return updates;
}

} // namespace test
