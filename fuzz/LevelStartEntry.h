#pragma once
// The level-file fuzz target's entry, shared with the test that replays its
// seeds (tests/game/model/LevelStartSeedsTest.cpp): the data files its
// configuration is built from, and the fresh start's steps over one input.
// The target stays silent on refusals to stay fast; the replay test reads the
// texts this entry answers and so shows which check each seed reaches.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "engine/core/String.h"
#include "engine/core/XmlHashedElement.h"
#include "engine/core/XmlLoader.h"
#include "engine/ui/View.h"
#include "game/model/Game.h"

namespace fuzz {

// (path under the data root, text) of a configuration with every kind of unit.
inline std::vector<std::pair<std::string, std::string>> levelStartFiles() {
  return {
      {"Game/Game.xml", "<Game><GoldSilverDeltaParam>0.2</GoldSilverDeltaParam></Game>"},
      {"Units/StartPoint.xml",
       "<StartPoint><Parking><R pos1=\"1 0\"/><R pos1=\"2 0\"/><R pos1=\"3 0\"/></Parking></StartPoint>"},
      {"Resources/Resources.xml", "<Resources><R Name=\"Money\"/><R Name=\"Steel\"/><R Name=\"Brick\"/></Resources>"},
      {"Units/Units.xml",
       "<Units>"
       "<Unit Name=\"Base\" Category=\"base\"><Upgrades><L FreeCell=\"0\"/><L FreeCell=\"0\"/><L FreeCell=\"0\"/>"
       "</Upgrades></Unit>"
       "<Unit Name=\"hero\" Category=\"hero\"/>"
       "<Unit Name=\"Mill\" Category=\"mill\" Attach=\"Axe\"><Upgrades><L FreeCell=\"0\"/><L FreeCell=\"1\"/>"
       "</Upgrades></Unit>"
       "<Unit Name=\"Pile\" Category=\"resource\"><Upgrades><L><ResOut><R Name=\"Brick\" Count=\"0\"/>"
       "</ResOut></L><L/></Upgrades></Unit>"
       "<Unit Name=\"Goat\" Category=\"animal\"/><Unit Name=\"Tree\" Category=\"ambient\"/>"
       "<Unit Name=\"Axe\" Category=\"attach\"/><Unit Name=\"Road\" Category=\"road\"/>"
       "<Unit Name=\"BarrierFlood\" Category=\"barrier\"/>"
       "<Unit Name=\"FakeFireBarrier\" Category=\"barrier\"><Upgrades><L/></Upgrades></Unit>"
       "<Unit Name=\"FakeDamagedUnit\" Category=\"barrier\"><Upgrades><L/></Upgrades></Unit>"
       "</Units>"},
  };
}

// Runs the fresh start's steps over the bytes as a level file, on game. Answers
// "" when the level was set up, else the refusal: the parser's error or the text
// of a data error (narrow, engine strings among them, or wide, as the game's
// entry reports them). Anything else thrown passes on: a fault to be found.
inline std::string startLevelFrom(Game& game, const uint8_t* data, size_t size) {
  try {
    // The build itself throws too: a "copy" of a missing or foreign file.
    auto document = boost::make_shared<Engine::cXmlHashedElement>();
    std::string error;
    if (!Engine::buildDocument(*document, reinterpret_cast<const char*>(data), size, error)) {
      return "not a document: " + error;
    }
    game.loadLevelXML(document);
    game.registerUnitType(0);
    game.loadBuildings(document, 1);
    game.getLayoutGrid().invalidate();
    game.initLevelView();
    game.spawnHeroes();
    game.getFreeCellOverlay()->show();
    return "";
  } catch (const char* text) {
    return text != nullptr && *text != '\0' ? text : "(empty data error)";
  } catch (const std::string& text) {
    return text.empty() ? "(empty data error)" : text;
  } catch (const std::wstring& text) {
    return text.empty() ? "(empty data error)" : Engine::toNarrow(text);
  }
}

} // namespace fuzz
