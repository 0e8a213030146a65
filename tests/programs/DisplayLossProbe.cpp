// The game's entry on the real window and devices, for the tests of a display
// that goes away under the game. Usage:
//   display_loss_probe <mode>
// Modes: "level" creates the player "Ann" at the intro's first frame, plays
// level 0 for her, passes its briefing by keys and prints "level running" and
// "folder <per-user data folder>" once the level's clock runs; then it plays on.
// "level-fatal" does the same, then throws: the fatal report shows its box.
// "level-exit" does the same, then calls exit(0) with the level in play.
// "start" prints "started" at the intro's first frame and quits.
// "start-until-lost" prints "started" there too and then runs frames until
// its window is lost (the game ends with the display-loss status) or, as a
// hang guard, it has spent a minute of processor time on them (a starved
// machine stretches the wall clock, not that): it then prints "window never
// lost" and quits.
// "level-destroy" plays the level as "level" does, but ends the briefing
// through its state rather than by keys (the key path is no part of what it
// measures); in the frame after "level running" it destroys its own window
// from a connection of its own, as another program would, and prints
// "destroyed". "level-switch-destroy" does the same with Alt+Enter's display
// switch asked for first in that frame, as the pump asks for it: the window
// goes while the switch waits for the frame's render. "level-switch-resize-
// destroy" asks for the switch so too, but destroys the window at its resize,
// which SDL reports from inside the switch. With each, the saver prints
// "noticed after <n> us; full screen <0|1>": the process's processor time
// from the destroy to the loss's end, and whether the window was switched.
// Game time runs on a fake clock, so frames follow each other at once. The
// data root is QUILLMOOR_DATA_ROOT; standard error goes to standard output.
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/FileSystem.h"
#include "engine/core/Profiles.h"
#include "engine/core/String.h"
#include "game/model/Game.h"
#include "game/scene/Briefing.h"
#include "game/states/BriefState.h"
#include "game/states/GameEngine.h"
#include "game/states/GameEntry.h"
#include "game/states/IntroState.h"
#include "game/states/PlayState.h"
#include "host/XHandles.h"
#include "host/DisplayLoss.h"
#include "host/FakeClock.h"
#include "host/SdlEventInjector.h"
#include "host/Window.h"

// After the project's headers: Xlib's macros (None, Status) would break them.
#include <SDL.h>
#include <X11/Xlib.h>

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The process's processor time in microseconds.
long long processCpuUs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Destroys the game's window from a connection of the probe's own: to the
// server that is another client's destroy. False when it could not.
bool destroyFromOutside(const host::Window& window) {
  const unsigned long xWindow = host::xHandlesOf(window.nativeHandle()).window;
  if (xWindow == 0) return false;
  Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) return false;
  XDestroyWindow(other, xWindow);
  XSync(other, False);
  XCloseDisplay(other);
  return true;
}

class Script {
public:
  explicit Script(std::string mode) : mode_(std::move(mode)) {}

  void next() {
    CGameEngine& engine = CGameEngine::instance();
    ++frame_;
    if (frame_ == 1) {
      injector_ = std::make_unique<host::SdlEventInjector>(*engine.getApplication()->getWindow());
      // Input is taken only while the window has the focus.
      injector_->windowEvent(host::SdlEventInjector::WindowEvent::FocusGained);
      if (mode_ == "start") {
        say("started");
        engine.quit();
        return;
      }
      if (mode_ == "start-until-lost") {
        say("started");
        started_ = std::clock();
        return;
      }
      new Engine::cProfiles(L"Ann");
      Engine::cProfiles::setProp<int>(L"CurrentLevel", 0);
      engine.changeState(&CPlayState::instance());
      return;
    }
    if (mode_ == "start-until-lost") {
      // Another client's destroy reaches the server some time after the map;
      // the window's pump ends the game once it has.
      if (std::clock() - started_ > 60 * CLOCKS_PER_SEC) {
        say("window never lost");
        engine.quit();
      }
      return;
    }
    if (running_) {
      if (destroys() && frame_ == runningFrame_ + 1) destroyAround(engine);
      return;
    }
    Game* game = getGame();
    if (game == nullptr) return;
    const cBriefing* briefing = BriefState::instance()->getView();
    if (briefing != nullptr && briefing->isVisible() && destroys()) {
      if (briefing->isWaiting() || briefing->isFinished()) BriefState::instance()->onBriefingEnd();
      return;
    }
    if (briefing != nullptr && briefing->isVisible()) {
      if ((briefing->isWaiting() || briefing->isFinished()) && frame_ % 4 == 0) injector_->keyDown(host::hid::Space);
      if ((briefing->isWaiting() || briefing->isFinished()) && frame_ % 4 == 2) injector_->keyUp(host::hid::Space);
      return;
    }
    if (game->getElapsed() <= 0.0f) return;
    running_ = true;
    say("level running");
    say("folder " + Engine::toNarrow(Engine::getFileSystem()->getDataFolder()));
    if (mode_ == "level-fatal") throw "The probe's level broke.";
    if (mode_ == "level-exit") std::exit(0);
    runningFrame_ = frame_;
  }

private:
  bool destroys() const { return mode_ == "level-destroy" || switches(); }
  bool switches() const { return mode_ == "level-switch-destroy" || mode_ == "level-switch-resize-destroy"; }

  // Runs after the frame's update, before its render.
  void destroyAround(CGameEngine& engine) {
    const bool atResize = mode_ == "level-switch-resize-destroy";
    if (atResize) SDL_AddEventWatch(destroyAtResize, this);
    if (switches()) engine.getApplication()->toggleFullscreen();
    if (!atResize) destroyNow(engine);
  }

  static int destroyAtResize(void* self, SDL_Event* event) {
    auto* script = static_cast<Script*>(self);
    if (!script->destroyed_ && event->type == SDL_WINDOWEVENT &&
        (event->window.event == SDL_WINDOWEVENT_RESIZED || event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
      script->destroyNow(CGameEngine::instance());
    return 1;
  }

  void destroyNow(CGameEngine& engine) {
    destroyed_ = true;
    host::setDisplayLossSaver([&engine, destroyed = processCpuUs()] {
      const bool switched = engine.getApplication()->getWindow()->isFullscreenDesktop();
      say("noticed after " + std::to_string(processCpuUs() - destroyed) + " us; full screen " +
          std::to_string(switched ? 1 : 0));
      engine.leaveWithoutDisplay();
    });
    if (!destroyFromOutside(*engine.getApplication()->getWindow())) {
      say("the window could not be destroyed");
      engine.quit();
      return;
    }
    say("destroyed");
  }

  std::string mode_;
  std::unique_ptr<host::SdlEventInjector> injector_;
  int frame_ = 0;
  bool running_ = false;
  int runningFrame_ = 0;
  bool destroyed_ = false;
  std::clock_t started_ = 0;
};

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <level|level-fatal|level-exit|level-destroy|level-switch-destroy|level-switch-resize-destroy|start|start-until-lost>\n", argv[0]);
    return 2;
  }
  dup2(1, 2);
  Script script(argv[1]);
  host::FakeClock clock{0};
  Engine::cApplication::Backends backends;
  backends.clock = &clock;
  cFirstStates first;
  first.intro = CIntroState::instance();
  first.play = &CPlayState::instance();
  const int code = runGame(L"", first, std::move(backends), [&script] { script.next(); });
  say("returned " + std::to_string(code));
  return code;
}
