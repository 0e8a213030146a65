#pragma once
// The level-save fuzz target's entry, shared with the test that replays its
// seeds (tests/game/model/LevelResumeSeedsTest.cpp): the data files its
// configuration is built from, and the resume's steps over one input. The
// target stays silent on refusals to stay fast; the replay test reads the
// texts this entry answers and so shows which check each seed reaches.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/FileSystem.h"
#include "engine/core/ReplacingFileStream.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/SaveFormatError.h"

namespace fuzz {

// (path under the data root, text) of a configuration and two level files.
inline std::vector<std::pair<std::string, std::string>> levelResumeFiles() {
  return {
      {"Game/Game.xml", "<Game><LevelsCount>2</LevelsCount></Game>"},
      {"Units/StartPoint.xml", "<StartPoint><Parking><R pos1=\"1 0\"/><R pos1=\"2 0\"/></Parking></StartPoint>"},
      {"Resources/Resources.xml", "<Resources><R Name=\"Money\"/><R Name=\"Steel\"/></Resources>"},
      {"Units/Units.xml",
       "<Units>"
       "<Unit Name=\"Base\" Category=\"base\"><Upgrades><L/><L/></Upgrades></Unit>"
       "<Unit Name=\"hero\" Category=\"hero\"/>"
       "<Unit Name=\"Mill\" Category=\"mill\"><Upgrades><L FreeCell=\"0\"/><L FreeCell=\"1\"/>"
       "</Upgrades></Unit>"
       "<Unit Name=\"BarrierFlood\" Category=\"barrier\"/>"
       "<Unit Name=\"FakeFireBarrier\" Category=\"barrier\"><Upgrades><L/></Upgrades></Unit>"
       "</Units>"},
      {"Levels/n0.xml", "<Level><CheatPoints><P Pos=\"3 3\"/></CheatPoints></Level>"},
      {"Levels/n1.xml", "<Level FieldOffset=\"5 5\"/>"},
  };
}

// Writes the bytes as the current player's level save, resumes the level on
// game and saves it again. Answers "" when the level resumed, else the
// refusal's text (the save is then moved aside, as the game does). Anything
// else thrown passes on: a fault to be found. The save cannot be written: "".
inline std::string resumeLevelFrom(Game& game, const uint8_t* data, size_t size) {
  const std::string path = getGameConfig().getSavePath();
  {
    std::unique_ptr<Engine::cReplacingFileStream> file(Engine::getFileSystem()->createUserFile(path, true));
    if (size > 0) file->write(data, static_cast<unsigned>(size));
    if (!file->commit()) return "";
  }
  try {
    game.loadSavedLevel();
    game.saveLevel();
    return "";
  } catch (const cSaveFormatError& refusal) {
    return refusal.empty() ? "(empty refusal)" : std::string(refusal);
  }
}

} // namespace fuzz
