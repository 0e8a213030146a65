// The entry steps; see GameEntry.h.
#include "game/states/GameEntry.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/ErrorReport.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Profiles.h"
#include "engine/core/String.h"
#include "engine/platform/Logic.h"
#include "engine/platform/Timer.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/scene/GameSounds.h"
#include "game/states/GameEngine.h"
#include "game/states/MainMenuState.h"
#include "game/states/Map.h"
#include "game/states/PlayState.h"
#include "game/states/PlayedLevel.h"
#include "host/SdlEventInjector.h"
#include "host/Sys.h"

namespace {

// The file index folds only A-Z, so that is all the kept path folds.
std::wstring lowerAsciiLetters(std::wstring text) {
  for (wchar_t& ch : text) {
    if (ch >= L'A' && ch <= L'Z') ch = static_cast<wchar_t>(ch - L'A' + L'a');
  }
  return text;
}

// True when every "/"-separated part of rest names a folder or file below the root.
bool staysInsideRoot(const std::wstring& rest) {
  size_t start = 0;
  while (true) {
    const size_t end = rest.find(L'/', start);
    const std::wstring part = rest.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (part.empty() || part == L"." || part == L"..") return false;
    if (end == std::wstring::npos) return true;
    start = end + 1;
  }
}

// A level named on the command line is played in the per-user folder's
// current player's company: the map after it is theirs, with their store.
// Nothing happens without a player.
void loadCurrentPlayer() {
  if (Engine::getProfiles() != nullptr) return;
  const std::wstring user = Engine::cProfiles::readCurrentUser();
  if (!user.empty()) new Engine::cProfiles(user);
}

// What is played instead, as the player numbers levels (from 1) and by its file.
std::string firstLevelInstead() { return "playing level 1 (" + Engine::toNarrow(::getLevelPath(0)) + ") instead"; }

// The map's first level in place of a file that cannot be played, said on
// stderr: nothing is written for it, and the finish panel tells the same reason.
cPlayedLevel::Level levelZeroFor(const std::wstring& commandLine, cPlayedLevel::Unrecorded why) {
  const char* said = why == cPlayedLevel::Unrecorded::OutsideData ? "is not inside the data folder" : "was not found";
  std::fprintf(stderr, "Level file \"%s\" %s; %s.\n", Engine::toNarrow(commandLine).c_str(), said,
               firstLevelInstead().c_str());
  std::fflush(stderr);
  return cPlayedLevel::Level{::getLevelPath(0), 0, false, cPlayedLevel::Way::CommandLine, why};
}

// Draws this frame now, where the frame core would draw it right after the
// callback, and stamps it on stderr as "Startup <what> frame <n> at <ns>" (the
// monotonic clock, which the start-up benchmark compares with its spawn time).
void drawAndStamp(const char* what, int frame) {
  Engine::cLogic* logic = Engine::cLogic::getInstance();
  Engine::cTimer* timer = Engine::cTimer::getInstance();
  if (logic == nullptr || timer == nullptr) return;
  logic->render();
  timer->setRenderFlag(false);
  const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch()).count();
  std::fprintf(stderr, "Startup %s frame %d at %lld\n", what, frame, ns);
  std::fflush(stderr);
}

// The start-up run of STARTUP_RUN_VARIABLE: after each frame's update, the
// first frame is drawn and stamped, frames 2 to 4 each push one key stroke
// (one per logo card; the third ends the intro), and the first frame with the
// main menu on the stack is drawn, stamped and ends the program.
std::function<void()> startupRun(CGameEngine& engine) {
  auto frame = std::make_shared<int>(0);
  auto injector = std::make_shared<std::unique_ptr<host::SdlEventInjector>>();
  return [&engine, frame, injector] {
    const int n = ++*frame;
    if (n == 1) {
      host::Window* window = engine.getApplication() != nullptr ? engine.getApplication()->getWindow() : nullptr;
      if (window != nullptr) {
        injector->reset(new host::SdlEventInjector(*window));
        // Input is taken only while the window has the focus.
        (*injector)->windowEvent(host::SdlEventInjector::WindowEvent::FocusGained);
      }
      drawAndStamp("first", n);
    } else if (n <= 4 && *injector) {
      (*injector)->keyDown(host::hid::Space);
      (*injector)->keyUp(host::hid::Space);
    }
    if (engine.hasState(CMainMenuState::instance())) {
      drawAndStamp("menu", n);
      engine.quit();
    }
  };
}

} // namespace

std::wstring commandLineFromArgs(int argc, char** argv) {
  if (argc < 2 || argv[1] == nullptr || argv[1][0] == '\0') return std::wstring();
  // A shell hands a level over as typed: a relative path is made whole from the
  // current folder, as the data root it is compared with is.
  std::error_code failed;
  const std::filesystem::path whole = std::filesystem::absolute(argv[1], failed);
  return Engine::toWide(failed ? std::string(argv[1]) : whole.lexically_normal().string());
}

std::wstring levelPathFromCommandLine(const std::wstring& commandLine, const std::wstring& root) {
  std::wstring path = commandLine;
  for (wchar_t& ch : path) {
    if (ch == L'\\') ch = L'/';
  }
  Engine::cString<std::wstring> lowerRoot(root);
  Engine::cString<std::wstring> lowerPath(path);
  lowerRoot.toLower();
  lowerPath.toLower();
  // toLower keeps the length, so the root's length cuts the path as given.
  if (lowerPath.compare(0, lowerRoot.size(), lowerRoot) != 0) return std::wstring();
  const std::wstring rest = lowerAsciiLetters(path.substr(lowerRoot.size()));
  if (!staysInsideRoot(rest)) {
    Engine::logError("Level path \"" + Engine::toNarrow(commandLine) +
                     "\" does not name a file inside the data folder; " + firstLevelInstead() + ".");
    return std::wstring();
  }
  return rest;
}

int numberedLevel(const std::wstring& levelPath, int levelCount) {
  const std::wstring prefix = L"levels/n";
  const std::wstring suffix = L".xml";
  if (levelPath.size() <= prefix.size() + suffix.size() || levelPath.compare(0, prefix.size(), prefix) != 0 ||
      levelPath.compare(levelPath.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return -1;
  }
  const std::wstring digits = levelPath.substr(prefix.size(), levelPath.size() - prefix.size() - suffix.size());
  // Six digits are far more levels than a game has, and no overflow.
  if (digits.size() > 6 || digits.find_first_not_of(L"0123456789") != std::wstring::npos) return -1;
  const int level = std::stoi(digits);
  // "n05" or "n007" names another file than the map's level 5 or 7; a number
  // the map does not reach names a test level of the data root.
  if (level >= levelCount) return -1;
  return lowerAsciiLetters(::getLevelPath(level)) == levelPath ? level : -1;
}

cPlayedLevel::Level commandLineLevel(const std::wstring& commandLine, const std::wstring& levelPath) {
  using Unrecorded = cPlayedLevel::Unrecorded;
  if (levelPath.empty()) return levelZeroFor(commandLine, Unrecorded::OutsideData);
  const Engine::cFileSystem* files = Engine::getFileSystem();
  if (files == nullptr || !files->exists(Engine::toNarrow(levelPath))) {
    return levelZeroFor(commandLine, Unrecorded::NotFound);
  }
  cPlayedLevel::Level level{levelPath, -1, false, cPlayedLevel::Way::CommandLine, Unrecorded::NotOnMap};
  // Only a name of the map's pattern needs the game's configuration.
  if (numberedLevel(levelPath, std::numeric_limits<int>::max()) < 0) return level;
  level.number = numberedLevel(levelPath, getGameConfig().LevelsCount);
  if (level.number < 0) return level;
  // It counts for the player as the map would start it: a level their map
  // offers them. A save of theirs (of this level or another) would need the
  // map's questions; the level is played then without touching it.
  if (getGameConfig().findSavePath().empty()) {
    level.why = Unrecorded::NoPlayer;
  } else if (!cMap::isLevelOpen(level.number)) {
    level.why = Unrecorded::Locked;
  } else if (getGameConfig().savedGameExists()) {
    level.why = Unrecorded::SavedGame;
  } else {
    level.why = Unrecorded::None;
  }
  level.recorded = level.why == Unrecorded::None;
  return level;
}

void startFromCommandLine(const std::wstring& commandLine, CGameState* play) {
  CGameEngine& engine = CGameEngine::instance();
  const std::wstring level = levelPathFromCommandLine(commandLine, Engine::getFileSystem()->getRoot());
  engine.setLevelPath(level);
  loadCurrentPlayer();
  cPlayedLevel::instance().nameOnCommandLine(commandLineLevel(commandLine, level));
  engine.changeState(play);
}

int runGame(const std::wstring& commandLine, const cFirstStates& first,
            Engine::cApplication::Backends backends, std::function<void()> afterUpdate) {
  // Before the window: the driver's per-frame buffers come from that heap.
  host::keepFreedMemory();
  try {
    CGameEngine& engine = CGameEngine::instance();
    engine.init(0, commandLine, std::move(backends));
    // Lives to the end of the process; its sounds go before the application.
    new cGameSounds();
    engine.addReleaseHook([] {
      if (cGameSounds* sounds = getGameSounds()) sounds->release();
    });
    Engine::cProfiles::setProp<int>(L"CurrentLevel", 0);
    engine.resetCrossState();
    cPlayedLevel::instance().reset();
    if (commandLine.empty()) {
      engine.setLevelPath(std::wstring());
      engine.changeState(first.intro);
    } else {
      startFromCommandLine(commandLine, first.play);
    }
    const char* startup = std::getenv(STARTUP_RUN_VARIABLE);
    if (!afterUpdate && startup != nullptr && *startup != '\0') afterUpdate = startupRun(engine);
    engine.run(std::move(afterUpdate));
    engine.shutdown();
    return 0;
  } catch (...) {
    // Before the report, which may wait for the player: a resumed level would
    // meet the same error on every Continue.
    CPlayState::setAsideResumedSave();
    const int code = Engine::reportFatalException();
    // Exit-time destructors would reach into services the failure left half
    // built or half torn down.
    std::fflush(nullptr);
    std::_Exit(code);
  }
}
