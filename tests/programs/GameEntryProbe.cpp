// The game's entry steps as a program of their own, over the rig's fake window
// and devices, with two recording first states. Usage:
//   game_entry_probe <program folder> <mode> [command line]
// Modes: "quit" (the first state quits at its first Update), "throw-text",
// "throw-engine", "throw-std", "throw-wide", "throw-other" (its Init throws
// that kind), "duplicate-sound" (GameSounds.xml declares an id twice),
// "throw-in-resumed-level" (its Init writes the user file "resumed.sav", notes
// it as the save the level in play was resumed from, and throws a text). The
// play state also says what a fresh start plays; the data root holds one level
// file, "Levels/Custom.xml".
// Standard error goes to standard output, so a test reads one pipe in order.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/FileSystem.h"
#include "engine/core/Profiles.h"
#include "engine/core/ReplacingFileStream.h"
#include "engine/core/String.h"
#include "engine/platform/LastError.h"
#include "engine/platform/ProcessHelpers.h"
#include "game/scene/GameSounds.h"
#include "game/states/GameEngine.h"
#include "game/states/GameEntry.h"
#include "game/states/GameState.h"
#include "game/states/PlayState.h"
#include "game/states/PlayedLevel.h"
#include "host/Clock.h"
#include "support/ApplicationRig.h"
#include "support/SoundFixtures.h"
#include "support/TempDir.h"

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

class ProbeState : public CGameState {
public:
  ProbeState(std::string name, std::string mode) : name_(std::move(name)), mode_(std::move(mode)) {}

  void Init() override {
    CGameEngine& engine = CGameEngine::instance();
    say(name_ + " Init level=" + Engine::toNarrow(engine.getLevelPath()) +
        " CurrentLevel=" + std::to_string(Engine::cProfiles::getProp<int>(L"CurrentLevel")) +
        " sounds=" + (getGameSounds() != nullptr ? "1" : "0") + " player=" +
        (Engine::getProfiles() != nullptr ? Engine::toNarrow(Engine::getProfiles()->getCurrentUser()) : "none"));
    if (name_ == "play") {
      // What the play state's fresh start would play, as the entry left it.
      const cPlayedLevel::Level& level = cPlayedLevel::instance().startFresh();
      say("plays " + Engine::toNarrow(level.file) + " number=" + std::to_string(level.number) +
          " recorded=" + (level.recorded ? "1" : "0") +
          " CurrentLevel=" + std::to_string(Engine::cProfiles::getProp<int>(L"CurrentLevel")));
    }
    if (mode_ == "throw-text") throw "level file is broken";
    if (mode_ == "throw-engine") throw Engine::cString<std::string>("Aim not found.");
    if (mode_ == "throw-std") throw std::string("Unknown sound id: fanfare");
    if (mode_ == "throw-wide") throw std::wstring(L"Неизвестное состояние вида: burn");
    if (mode_ == "throw-in-resumed-level") {
      std::unique_ptr<Engine::cReplacingFileStream> save(Engine::getFileSystem()->createUserFile("resumed.sav", true));
      save->write("save", 4);
      if (!save->commit()) say("resumed.sav not written");
      CPlayState::noteResumedSave("resumed.sav");
      throw "the level broke";
    }
    if (mode_ == "throw-other") {
      Engine::lastErrorMessage() = "Graphics device lost.";
      throw 42;
    }
  }
  void Cleanup() override { say(name_ + " Cleanup"); }
  void Pause() override {}
  void Resume() override {}
  void Update(CGameEngine& engine) override {
    say(name_ + " Update");
    engine.quit();
  }

private:
  std::string name_;
  std::string mode_;
};

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <program folder> <mode> [command line]\n", argv[0]);
    return 2;
  }
  dup2(1, 2);
  const std::string folder = argv[1];
  const std::string mode = argv[2];
  Engine::setLogFolder(Engine::toWide(folder));
  test::ApplicationRig rig(folder, "GameEntryProbe-" + std::to_string(getpid()) + ".bin");
  rig.writeData();
  test::TempDir::writeFile(rig.dataRoot() + "sfx/click.wav", test::squareWav(44100, 0.1, 8000));
  test::TempDir::writeFile(rig.dataRoot() + "Levels/Custom.xml", "<Level/>");
  test::TempDir::writeFile(rig.dataRoot() + "GameSounds.xml",
                           mode == "duplicate-sound"
                               ? "<S><a id='click' path='sfx/click.wav'/><b id='click' path='sfx/click.wav'/></S>"
                               : "<S><a id='click' path='sfx/click.wav'/></S>");
  ProbeState intro("intro", mode);
  ProbeState play("play", mode);
  CGameEngine::instance().addReleaseHook([] { say("release hook"); });
  char* args[] = {argv[0], argc > 3 ? argv[3] : nullptr};
  const int code = runGame(commandLineFromArgs(argc > 3 ? 2 : 1, args), cFirstStates{&intro, &play},
                           rig.backends(host::systemClock()));
  say("returned " + std::to_string(code));
  return code;
}
