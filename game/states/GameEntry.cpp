// The entry steps; see GameEntry.h.
#include "game/states/GameEntry.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/ErrorReport.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Profiles.h"
#include "engine/core/String.h"
#include "engine/platform/Logic.h"
#include "engine/platform/Timer.h"
#include "game/model/Game.h"
#include "game/scene/GameSounds.h"
#include "game/states/GameEngine.h"
#include "game/states/MainMenuState.h"
#include "game/states/PlayState.h"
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

// A numbered level named on the command line is played as the map starts it for
// the per-user folder's current player: the result, the next level and a save
// left behind are that player's. Another file, or a folder without a player,
// is played without a profile store, and nothing is written for it.
void startAsCurrentPlayer(int level) {
  if (level < 0 || Engine::getProfiles() != nullptr) return;
  const std::wstring user = Engine::cProfiles::readCurrentUser();
  if (user.empty()) return;
  new Engine::cProfiles(user);
  Engine::cProfiles::setProp<int>(L"CurrentLevel", level);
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
                     "\" does not name a file inside the data folder; playing level 0.");
    return std::wstring();
  }
  return rest;
}

int numberedLevel(const std::wstring& levelPath) {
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
  // "n05" or "n007" names another file than the map's level 5 or 7.
  return lowerAsciiLetters(::getLevelPath(level)) == levelPath ? level : -1;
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
    engine.setContinueGame(false);
    if (commandLine.empty()) {
      engine.setLevelPath(std::wstring());
      engine.changeState(first.intro);
    } else {
      const std::wstring level = levelPathFromCommandLine(commandLine, Engine::getFileSystem()->getRoot());
      engine.setLevelPath(level);
      startAsCurrentPlayer(numberedLevel(level));
      engine.changeState(first.play);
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
