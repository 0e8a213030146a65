// Frame time of a level in play: the game's entry (runGame) in-process on the
// generated data with level 1 named on the command line, in a real 1024 x 768
// SDL window with OpenGL, driven by SDL input at the data's ".positions"
// points: the briefing passed by keys, tips closed, orders given at the
// bridge, the money, the steel and the burning house; then 600 frames timed
// across the level's quake: median and 90th percentile of the frame (each
// present waits for its pixels), of its CPU time (updates and batch
// submission: everything but the present) and the draw calls per frame.
// Afterwards the draw calls of the in-game menu, the main menu, the map and
// the options. Game time runs on the fake clock, so frames follow each other
// as fast as they are made. One game per process. Needs a display (Xvfb); run
// it outside tools/test.sh's environment so that llvmpipe keeps its threads:
// build/bench/bench_levelframebench (compare bench_fillratebench).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/String.h"
#include "engine/platform/D3DGraphics.h"
#include "engine/platform/Timer.h"
#include "game/model/Game.h"
#include "game/model/Unit.h"
#include "game/scene/Briefing.h"
#include "game/scene/StatusPanel.h"
#include "game/scene/Tutorial.h"
#include "game/states/BriefState.h"
#include "game/states/DialogState.h"
#include "game/states/FirstUser.h"
#include "game/states/GameEngine.h"
#include "game/states/GameEntry.h"
#include "game/states/GameMenu.h"
#include "game/states/IntroState.h"
#include "game/states/MainMenuState.h"
#include "game/states/MainScreen.h"
#include "game/states/Map.h"
#include "game/states/MapState.h"
#include "game/states/ModalTutorState.h"
#include "game/states/ModalTutorStateView.h"
#include "game/states/Options.h"
#include "game/states/PlayState.h"
#include "game/states/YesNoPanel.h"
#include "host/FakeClock.h"
#include "host/SdlEventInjector.h"
#include "tests/support/game/FrameScript.h"

namespace {

constexpr int kTimedFrames = 600;
constexpr int kScreenSettleFrames = 30;  // fades and slides end before a screen is counted
constexpr int kScreenCountedFrames = 10;

double nowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The graphics object with a stopwatch on each frame: beginFrame presents the
// previous frame (and opens this one), endFrame submits what the frame drew.
class TimedGraphics : public Engine::cD3DGraphics {
public:
  struct Frame {
    double beginStart = 0.0;  // ms, before the previous frame's present
    double beginEnd = 0.0;    // after it
    uint32_t drawCalls = 0;
  };
  using cD3DGraphics::cD3DGraphics;

  void beginFrame() override {
    const double start = nowMs();
    cD3DGraphics::beginFrame();
    // llvmpipe rasterizes behind the swap: without the wait a frame's pixels
    // would land, as a stall, on some later frame.
    glFinish();
    if (recording) frames.push_back({start, nowMs(), 0});
  }
  void endFrame() override {
    cD3DGraphics::endFrame();
    lastDrawCalls = device().drawCallsSincePresent();
    if (recording && !frames.empty()) frames.back().drawCalls = lastDrawCalls;
  }

  // What the last frame's batch list is made of: where its calls come from.
  std::string describeBatches() const {
    size_t sprites = 0, plain = 0, particles = 0, meshes = 0, returns = 0;
    std::set<const host::gfx::Texture*> seen;
    for (const Engine::cBatch& batch : spriteBatch().batches()) {
      if (batch.particles != nullptr) {
        ++particles;
      } else if (batch.mesh != nullptr) {
        ++meshes;
      } else if (!batch.texture) {
        ++sprites;
        ++plain;
      } else {
        ++sprites;
        if (!seen.insert(batch.texture.get()).second) ++returns;
      }
    }
    char text[200];
    std::snprintf(text, sizeof text,
                  "%zu sprite runs on %zu textures (%zu colour-only, %zu back on a texture used before), "
                  "%zu effects, %zu meshes",
                  sprites, seen.size(), plain, returns, particles, meshes);
    return text;
  }

  bool recording = false;
  std::vector<Frame> frames;
  uint32_t lastDrawCalls = 0;
};
TimedGraphics* graphics = nullptr;

double percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * double(values.size() - 1) + 0.5));
  return values[at];
}

struct ScreenCount {
  std::string name;
  uint32_t median = 0;
  uint32_t max = 0;
  std::string batches;  // of the last counted frame
};

// The run's script: steps polled once per frame after the game's update while
// no queued input is pending, each within a bound of frames.
class Script : public test::FrameScript {
public:
  explicit Script(Points points) : test::FrameScript(std::move(points)) {
    refocusBeforeMoves(true);
    build();
  }

  void next() {
    CGameEngine& engine = CGameEngine::instance();
    if (!injector_) {
      injector_ = std::make_unique<host::SdlEventInjector>(*engine.getApplication()->getWindow());
      // Input is taken only while the window has the focus.
      injector_->windowEvent(host::SdlEventInjector::WindowEvent::FocusGained);
      attach(*injector_);
    }
    // Every frame is drawn: the timer would skip one in about twenty-five.
    Engine::cTimer::getInstance()->setRenderFlag(true);
    ++frame_;
    const size_t before = stepIndex();
    const Outcome outcome = advance();
    if (stepIndex() != before) retryFrames_ = 0;
    if (outcome == Outcome::Running) return;
    if (outcome == Outcome::Stuck) {
      failed = currentStep();
      std::fprintf(stderr, "stuck at \"%s\": %u states, modal tip %d, pointer tip %d (blocking %d)\n", failed.c_str(),
                   engine.getStateCount(), modalTipShown(), bool(cTutorial::instance().getTipUnit()),
                   cTutorial::instance().isBlocking());
    }
    engine.quit();
  }

  std::string failed;
  std::vector<double> frameMs, cpuMs, drawCalls;
  std::vector<ScreenCount> screens;
  int burningBefore = -1, burningAfter = -1;
  int moneyBefore = -1, moneyAfter = -1;
  float secondsBefore = 0.0f, gameSeconds = 0.0f;
  bool ordersHeldBack = false;

private:
  static bool modalTipShown() {
    const cModalTutorStateView* view = ModalTutorState::instance()->getView();
    return view != nullptr && view->isVisible() && CGameEngine::instance().getStateCount() > 1;
  }
  static bool briefingShown() {
    const cBriefing* view = BriefState::instance()->getView();
    return view != nullptr && view->isVisible();
  }
  // A step that closes each modal tip by its OK until done answers true.
  void playStep(std::string name, int bound, std::function<bool()> done) {
    step(std::move(name), bound, [this, done] {
      if (modalTipShown()) {
        // By its OK; a click lost while the tip still opens is followed by Escape.
        if (modalTries_++ % 2 == 0) click("modal_tip.ok");
        else stroke(host::hid::Escape);
        return false;
      }
      return done();
    });
  }
  template <typename Panel>
  static bool dialogShown() {
    auto dialog = CDialogState<Panel>::instance()->getDialog();
    return CGameEngine::instance().hasState(CDialogState<Panel>::instance()) && dialog && dialog->isVisible();
  }
  // Clicks the point whenever ready answers true (at most every second) until
  // done does: a click that lands while a screen still fades in is lost.
  void clickUntil(const std::string& name, const std::string& point, std::function<bool()> done,
                  std::function<bool()> ready = [] { return true; }) {
    step(name, 60 * 10, [this, point, done, ready] {
      if (done()) return true;
      if (ready() && retryFrames_++ % 60 == 0) click(point);
      return false;
    });
  }
  static int burning() {
    int count = 0;
    for (const auto& entry : getGame()->getUnitsByType()) count += entry.second->isBurning() ? 1 : 0;
    return count;
  }
  // Once shown says the screen is up: it settles, then its frames' draw calls are kept.
  void countScreen(const std::string& name, std::function<bool()> shown) {
    step(name + " shown", 60 * 20, shown);
    step(name + " counted", kScreenSettleFrames + kScreenCountedFrames + 5, [this, name] {
      if (++screenFrames_ <= kScreenSettleFrames) return false;
      screenDraws_.push_back(graphics->lastDrawCalls);
      if (screenDraws_.size() < size_t(kScreenCountedFrames)) return false;
      std::vector<uint32_t> sorted = screenDraws_;
      std::sort(sorted.begin(), sorted.end());
      screens.push_back({name, sorted[sorted.size() / 2], sorted.back(), graphics->describeBatches()});
      screenDraws_.clear();
      screenFrames_ = 0;
      return true;
    });
  }

  void build() {
    step("level 1 briefing", 60 * 60, [] { return getGame() != nullptr && briefingShown(); });
    step("briefing passed by keys", 60 * 120, [this] {
      if (!briefingShown()) return true;
      const cBriefing* view = BriefState::instance()->getView();
      if (view->isWaiting() || view->isFinished()) stroke(host::hid::Space);
      return false;
    });
    playStep("HUD", 600, [] { return ::getStatusPanel() != nullptr && ::getStatusPanel()->isVisible(); });
    // The heroes land at the base first (its modal tip is closed on the way).
    playStep("heroes landed", 60 * 20, [] { return getGame()->getElapsed() >= 6.0f; });
    // Orders: heroes to the bridge, the money, the steel and the burning
    // house; tips that come up meanwhile are closed. The level goes on by
    // itself as well: the house burns, money falls, and the quake at 45 s
    // shakes every standing unit, which the timed frames cover.
    for (const char* order : {"level1.road", "level1.money", "level1.steel", "level1.house"}) {
      step(std::string("order ") + order, 60, [this, order] {
        click(order);
        return true;
      });
      playStep(std::string("after ") + order, 60, [this] { return ++retryFrames_ >= 30; });
    }
    playStep("before the quake", 60 * 60, [] { return getGame()->getElapsed() >= 38.0f; });
    playStep("timing starts", 60, [this] {
      burningBefore = burning();
      moneyBefore = getGame()->getStock().getAmount(0);
      secondsBefore = getGame()->getElapsed();
      graphics->frames.clear();
      graphics->recording = true;
      return true;
    });
    playStep("600 frames timed", kTimedFrames + 600, [this] {
      if (graphics->frames.size() < size_t(kTimedFrames) + 1) return false;
      graphics->recording = false;
      const auto& frames = graphics->frames;
      for (size_t i = 0; i + 1 < frames.size(); ++i) {
        const double period = frames[i + 1].beginEnd - frames[i].beginEnd;
        const double present = frames[i + 1].beginEnd - frames[i + 1].beginStart;
        frameMs.push_back(period);
        cpuMs.push_back(period - present);
        drawCalls.push_back(frames[i].drawCalls);
      }
      burningAfter = burning();
      moneyAfter = getGame()->getStock().getAmount(0);
      gameSeconds = getGame()->getElapsed();
      ordersHeldBack = cTutorial::instance().getTipUnit() && cTutorial::instance().isBlocking();
      return true;
    });
    countScreen("level", [] { return !modalTipShown() && getGame() != nullptr; });
    const auto yes = [this] {
      if (!dialogShown<cYesNoPanel>()) return false;
      click("yes_no.yes");
      return true;
    };
    step("Escape", 60 * 10, [this] {
      if (dialogShown<cGameMenu>()) return true;
      if (retryFrames_++ % 60 == 0) stroke(host::hid::Escape);
      return false;
    });
    countScreen("in-game menu", [] { return dialogShown<cGameMenu>(); });
    clickUntil("in-game menu, Main menu", "game_menu.main_menu", [] { return dialogShown<cYesNoPanel>(); },
               [] { return dialogShown<cGameMenu>() && !dialogShown<cOptions>(); });
    step("leave question, Yes", 60 * 5, yes);
    const auto mainMenuReady = [] {
      const auto& screen = CMainMenuState::instance()->getMainScreen();
      return CGameEngine::instance().getStateCount() == 1 && CGameEngine::instance().hasState(CMainMenuState::instance()) &&
             screen && screen->isVisible() && screen->getPlayButton().isEnabled();
    };
    // A fresh per-user folder: the main menu may first ask for the player's name.
    step("first player named", 60 * 20, [this, mainMenuReady] {
      if (mainMenuReady()) return true;
      if (!dialogShown<cFirstUser>()) return false;
      later([this] { injector_->text("Bench"); });
      idle(1);
      stroke(host::hid::Return);
      return true;
    });
    countScreen("main menu", mainMenuReady);
    clickUntil("main menu, Play", "main.play", [] { return CGameEngine::instance().hasState(CMapState::instance()); },
               mainMenuReady);
    countScreen("map", [] {
      const cMap* map = CMapState::instance()->getMap();
      return CGameEngine::instance().getStateCount() == 1 && CGameEngine::instance().hasState(CMapState::instance()) &&
             map != nullptr && map->isIdle();
    });
    clickUntil("map, Main menu", "map.main_menu", mainMenuReady);
    clickUntil("main menu, Options", "main.options", [] { return dialogShown<cOptions>(); }, mainMenuReady);
    countScreen("options", [] { return dialogShown<cOptions>(); });
  }

  std::unique_ptr<host::SdlEventInjector> injector_;
  int frame_ = 0;
  int orderFrames_ = 0;
  int screenFrames_ = 0;
  int retryFrames_ = 0;
  int modalTries_ = 0;
  std::vector<uint32_t> screenDraws_;
};

void BM_LevelFrame(benchmark::State& state) {
  const std::string root = QM_DATA_TREE;
  char home[] = "/tmp/quillmoor-levelframe-XXXXXX";
  if (mkdtemp(home) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  setenv("XDG_DATA_HOME", home, 1);
  setenv("QUILLMOOR_DATA_ROOT", root.c_str(), 1);
  setenv("QUILLMOOR_HEADLESS", "1", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  unsetenv("QUILLMOOR_FRAME_LIMIT");
  unsetenv(STARTUP_RUN_VARIABLE);

  Script script(test::FrameScript::readPositions(root));
  host::FakeClock clock{0};
  Engine::cApplication::Backends backends;
  backends.clock = &clock;
  backends.makeGraphics = [](const Engine::cApplicationParams& params) -> Engine::cGraphics* {
    graphics = new TimedGraphics(params);
    return graphics;
  };
  cFirstStates first;
  first.intro = CIntroState::instance();
  first.play = &CPlayState::instance();
  int code = -1;
  for (auto _ : state) {
    code = runGame(Engine::toWide(root + "Levels/n1.xml"), first, std::move(backends), [&script] {
      CGameEngine::instance().update();
      script.next();
    });
  }
  const std::string remove = std::string("rm -rf '") + home + "'";
  if (std::system(remove.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", home);
  if (code != 0 || !script.failed.empty() || script.frameMs.empty()) {
    state.SkipWithError(("the run did not finish: stuck at \"" + script.failed + "\"").c_str());
    return;
  }
  const double median = percentile(script.frameMs, 0.5);
  state.SetIterationTime(median * 1e-3);
  state.counters["frame_p50_ms"] = median;
  state.counters["frame_p90_ms"] = percentile(script.frameMs, 0.9);
  state.counters["cpu_p50_ms"] = percentile(script.cpuMs, 0.5);
  state.counters["cpu_p90_ms"] = percentile(script.cpuMs, 0.9);
  state.counters["draws_p50"] = percentile(script.drawCalls, 0.5);
  state.counters["draws_max"] = percentile(script.drawCalls, 1.0);
  std::printf("level 1, %d frames from %.1f to %.1f s of game time: burning units %d -> %d, money %d -> %d%s\n",
              int(script.frameMs.size()), double(script.secondsBefore), double(script.gameSeconds),
              script.burningBefore, script.burningAfter, script.moneyBefore, script.moneyAfter,
              script.ordersHeldBack ? " (orders held back by a blocking tutorial tip)" : "");
  std::printf("draw calls per frame (median / max over %d frames; goal: level 10, menu screens 5):\n",
              kScreenCountedFrames);
  for (const ScreenCount& screen : script.screens) {
    std::printf("  %-14s %3u / %3u%s\n", screen.name.c_str(), screen.median, screen.max,
                screen.max > (screen.name == "level" ? 10u : 5u) ? "  over the goal" : "");
    std::printf("  %-14s (%s)\n", "", screen.batches.c_str());
  }
}
BENCHMARK(BM_LevelFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
