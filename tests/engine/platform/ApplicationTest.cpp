// The application over fakes (window, graphics, input, clock) and a data root
// made by the test: service order at start-up and shutdown, the window and its
// procedure's rules, the two full-screen switches, the message loop, the
// fatal-error report (message box sent to stderr), and the single instance
// across two processes.
#include "engine/platform/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/FileSystem.h"
#include "engine/core/Settings.h"
#include "engine/core/String.h"
#include "engine/platform/Input.h"
#include "engine/platform/LastError.h"
#include "engine/platform/Logic.h"
#include "engine/platform/ProcessHelpers.h"
#include "engine/platform/Sound.h"
#include "engine/platform/StartRefusal.h"
#include "engine/platform/DataFileRefusal.h"
#include "engine/platform/WindowIcon.h"
#include "host/FakeClock.h"
#include "host/FakeWindow.h"
#include "host/ScriptedInputBackend.h"
#include "host/SdlEventInjector.h"
#include "host/Sys.h"
#include "support/ApplicationRig.h"
#include "support/ChildProcess.h"
#include "support/Display.h"
#include "support/ErrorLog.h"
#include "engine/platform/D3DGraphics.h"
#include "support/FoundationServices.h"
#include "support/ScopedDataHome.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

using Engine::cApplication;
using Engine::cApplicationParams;
using host::WinMsg;
using host::WinMsgType;

class Application : public testing::Test {
protected:
  void SetUp() override { test::errorLogText(); }   // "error" goes to a test folder

  void TearDown() override {
    app.reset();
    EXPECT_EQ(test::liveServices(), "");
    EXPECT_EQ(cApplication::getInstance(), nullptr);
  }

  // Starts an application over the rig's fakes.
  void start(const std::string& graphicsAttributes = "",
             cApplicationParams params = test::ApplicationRig::params()) {
    rig.writeData(graphicsAttributes);
    startWith(params);
  }
  void startWith(cApplicationParams& params) {
    app.reset(cApplication::create(params, rig.backends(clock)));
    ASSERT_NE(app, nullptr);
  }
  // Starts an application on the real SDL window, with SDL input fed by the
  // window's pump; the rest are the rig's fakes.
  host::Window& startOnTheRealWindow() {
    rig.writeData();
    Engine::cApplication::Backends backends = rig.backends(clock);
    backends.makeWindow = nullptr;
    backends.makeInput = nullptr;
    cApplicationParams params = test::ApplicationRig::params();
    app.reset(cApplication::create(params, backends));
    return *app->getWindow();
  }

  test::ScopedEnv dataRootOverride{"QUILLMOOR_DATA_ROOT", std::nullopt};
  test::ScopedEnv noFrameLimit{cApplication::FRAME_LIMIT_VARIABLE, std::nullopt};
  test::ScopedEnv audio{"SDL_AUDIODRIVER", std::string("dummy")};
  test::ScopedDataHome home;
  test::TempDir folder;
  test::ApplicationRig rig{folder.path(), "Quillmoor.bin"};
  host::FakeClock clock{0};
  std::unique_ptr<cApplication> app;
};

TEST_F(Application, CreatesTheServicesInOrderAndDeletesThemInReverse) {
  std::vector<std::string> seen;
  rig.onMake = [&](const std::string& what) { seen.push_back(what + ": " + test::liveServices()); };
  cApplicationParams params = test::ApplicationRig::params();
  params.noSound = false;
  start("", params);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "window: files resources constants settings",
                      "graphics: files resources constants settings",
                      "input: files resources constants settings graphics",
                  }));
  EXPECT_EQ(test::liveServices(),
            "files resources constants settings graphics input timer sound logic strings");
  EXPECT_EQ(Engine::cFileSystem::getInstance()->getRoot(), Engine::toWide(rig.dataRoot()));
  EXPECT_EQ(cApplication::getInstance(), app.get());

  // The graphics device goes after everything built on it, and before the stores.
  std::string atGraphicsEnd;
  rig.onGraphicsDeleted = [&] { atGraphicsEnd = test::liveServices(); };
  Engine::cSound::getInstance()->setMusicVolume(37);
  app.reset();
  EXPECT_EQ(atGraphicsEnd, "files resources constants settings graphics");
  // The sound service wrote its volumes before the settings store was saved.
  const std::wstring settings =
      test::readUtf16File(home.dataFolder(test::kRigAppDirectory) + "sys/settings.xml");
  EXPECT_NE(settings.find(L"Music=\"37\""), std::wstring::npos) << Engine::toNarrow(settings);
}

TEST_F(Application, WithoutSoundNoSoundServiceExists) {
  start();
  EXPECT_EQ(Engine::cSound::getInstance(), nullptr);
  // The window procedure's sound rows pass over the missing service.
  EXPECT_FALSE(app->windowProc({WinMsgType::Activate, 0, false}));
  EXPECT_TRUE(Engine::cLogic::getInstance()->isPaused());
}

TEST_F(Application, WindowIsCreatedHiddenWithTitleIconAndCursorFromTheConstants) {
  cApplicationParams params = test::ApplicationRig::params();
  rig.writeData("ShowSysCursor=\"0\"");
  startWith(params);
  ASSERT_NE(rig.window, nullptr);
  EXPECT_EQ(app->getWindow(), rig.window);
  EXPECT_EQ(params.window, static_cast<void*>(rig.window));
  // The graphics device places and shows the window afterwards.
  const std::vector<std::string>& calls = rig.window->calls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
            (std::vector<std::string>{"create Quillmoor hidden", "icon 32x32", "cursor 0"}));
  EXPECT_EQ(rig.window->icon(), Engine::windowIconPixels());
  EXPECT_EQ(app->getClassName(), L"zandrel_quillmoor.bin");

}

TEST_F(Application, ShowsTheSystemCursorByDefault) {
  start();
  EXPECT_TRUE(rig.window->cursorVisible());
}

TEST_F(Application, ClassNameIsTheLowerCasedExecutableName) {
  struct Case {
    const char* name;
    std::string executable;
    std::wstring className;
  } cases[] = {
      {"plain", "Quillmoor.bin", L"zandrel_quillmoor.bin"},
      {"mixed case and spaces", "Quill Moor.EXE", L"zandrel_quill moor.exe"},
      {"accented letters", "\xC3\x89t\xC3\xA9.bin", L"zandrel_\u00e9t\u00e9.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ApplicationRig named(folder.path(), c.executable);
    named.writeData();
    cApplicationParams params = test::ApplicationRig::params();
    std::unique_ptr<cApplication> made(cApplication::create(params, named.backends(clock)));
    EXPECT_EQ(made->getClassName(), c.className);
  }

  // No folder part: no name from the executable; the window's title names the class.
  test::ScopedEnv root("QUILLMOOR_DATA_ROOT", rig.dataRoot());
  test::ApplicationRig bare(folder.path(), "x");
  bare.writeData();
  Engine::cApplication::Backends backends = bare.backends(clock);
  backends.executablePath = "quillmoor";
  cApplicationParams params = test::ApplicationRig::params();
  params.singleInstance = true;
  std::unique_ptr<cApplication> made(cApplication::create(params, backends));
  EXPECT_EQ(made->getClassName(), L"Quillmoor");
}

TEST_F(Application, AdoptedWindowIsNotCreatedButIsDestroyedAtShutdown) {
  host::FakeWindow own;
  ASSERT_TRUE(own.create(L"the caller's", true));
  own.clearCalls();
  rig.writeData();
  cApplicationParams params = test::ApplicationRig::params();
  params.window = &own;
  bool windowMade = false;
  rig.onMake = [&](const std::string& what) { windowMade |= what == "window"; };
  startWith(params);
  EXPECT_FALSE(windowMade);
  EXPECT_EQ(app->getWindow(), &own);
  app.reset();
  EXPECT_FALSE(own.exists());
  ASSERT_FALSE(own.calls().empty());
  EXPECT_EQ(own.calls().back(), "destroy");
  for (const std::string& call : own.calls()) EXPECT_NE(call.rfind("create", 0), 0u) << call;
}

// No display is the player's to mend, not a fault of the game: it is thrown as
// a start refusal, whose text the report shows alone.
TEST_F(Application, WindowThatCannotBeMadeThrowsTheSystemsText) {
  struct Case {
    const char* name;
    std::function<void(host::FakeWindow&)> spoil;
    std::string expected;
    bool refusal;
  } cases[] = {
      {"creation", [](host::FakeWindow& w) { w.failCreate("SDL_CreateWindow: no matching visual"); },
       "The game's window could not be made: SDL_CreateWindow: no matching visual", false},
      {"no display", [](host::FakeWindow& w) { w.failCreate("No display: start the game from a desktop.", true); },
       "No display: start the game from a desktop.", true},
      {"icon", [](host::FakeWindow& w) { w.failIcon("SDL: no memory for the icon"); },
       "The game's window could not be given its icon: SDL: no memory for the icon", false},
  };
  rig.writeData();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rig.prepareWindow = c.spoil;
    bool graphicsMade = false;
    rig.onMake = [&](const std::string& what) { graphicsMade |= what == "graphics"; };
    cApplicationParams params = test::ApplicationRig::params();
    try {
      app.reset(cApplication::create(params, rig.backends(clock)));
      ADD_FAILURE() << "the application started without a window";
    } catch (const Engine::cString<std::string>& text) {
      EXPECT_FALSE(c.refusal);
      EXPECT_EQ(text, c.expected);
    } catch (const Engine::cStartRefusal& refusal) {
      EXPECT_TRUE(c.refusal);
      EXPECT_EQ(refusal.what(), c.expected);
    }
    // Nothing went on to the graphics device, and the half-built application
    // is gone; what it built before stays until the process ends.
    EXPECT_FALSE(graphicsMade);
    EXPECT_EQ(cApplication::getInstance(), nullptr);
    EXPECT_EQ(test::liveServices(), "files resources constants settings");
    test::deleteLeftoverServices();
  }
}

// The frame core's, the sound service's and the input devices' states that
// the window procedure changes.
struct States {
  bool paused;
  bool minimised;
  bool soundPaused;
  bool acquired;
  bool operator==(const States& o) const {
    return paused == o.paused && minimised == o.minimised && soundPaused == o.soundPaused &&
           acquired == o.acquired;
  }
};

std::ostream& operator<<(std::ostream& out, const States& s) {
  return out << "{paused " << s.paused << ", minimised " << s.minimised << ", sound paused "
             << s.soundPaused << ", acquired " << s.acquired << "}";
}

TEST_F(Application, WindowProcedurePausesAndMinimisesAsTheWindowComesAndGoes) {
  cApplicationParams params = test::ApplicationRig::params();
  params.noSound = false;
  start("", params);
  Engine::cLogic& logic = *Engine::cLogic::getInstance();
  Engine::cSound& sound = *Engine::cSound::getInstance();
  Engine::cInput& input = *Engine::cInput::getInstance();
  auto states = [&] {
    return States{logic.isPaused(), logic.isMinimised(), sound.isPaused(),
                  rig.devices->isAcquired(host::InputBackend::Device::Keyboard)};
  };
  auto setStates = [&](const States& s) {
    logic.setPaused(s.paused);
    logic.setMinimised(s.minimised);
    sound.setPaused(s.soundPaused);
    if (s.acquired)
      input.acquire();
    else
      input.unacquire();
  };
  const States running{false, false, false, true};
  const States away{true, true, true, false};
  using host::SysCommand;
  struct Case {
    const char* name;
    WinMsg msg;
    bool windowMinimised;
    States before;
    States after;
  } cases[] = {
      {"deactivated", {WinMsgType::Activate, 0, false}, false, running, {true, false, true, false}},
      {"activated", {WinMsgType::Activate, 1, false}, false, away, running},
      {"activated by a click", {WinMsgType::Activate, 2, false}, false, away, running},
      {"activated while minimised", {WinMsgType::Activate, 1, true}, true, away, away},
      {"other activation parameter", {WinMsgType::Activate, 3, false}, false, running, running},
      {"application activated while minimised", {WinMsgType::ActivateApp, 1, false}, true, running,
       {true, true, true, true}},
      {"application activated", {WinMsgType::ActivateApp, 1, false}, false, away, running},
      {"application deactivated", {WinMsgType::ActivateApp, 0, false}, false, running,
       {true, false, true, false}},
      {"minimise command", {WinMsgType::SysCommand, uint32_t(SysCommand::Minimize), false}, true,
       running, {false, true, true, true}},
      {"restore command", {WinMsgType::SysCommand, uint32_t(SysCommand::Restore), false}, false,
       away, {true, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setStates(c.before);
    ASSERT_EQ(states(), c.before);
    rig.window->setMinimised(c.windowMinimised);
    EXPECT_FALSE(app->windowProc(c.msg));
    EXPECT_EQ(states(), c.after);
  }
}

TEST_F(Application, KeysAndCharactersReachTheInputQueues) {
  start();
  Engine::cInput& input = *Engine::cInput::getInstance();
  std::vector<uint32_t> keys;
  std::u16string chars;
  auto k = input.connectKeyDown([&](uint32_t vk) { keys.push_back(vk); });
  auto c = input.connectChar([&](char16_t ch) { chars.push_back(ch); });
  EXPECT_TRUE(app->windowProc({WinMsgType::KeyDown, 0x41, false}));
  EXPECT_TRUE(app->windowProc({WinMsgType::Char, 0xE9, false}));
  input.poll();
  EXPECT_EQ(keys, std::vector<uint32_t>{0x41});
  EXPECT_EQ(chars, u"\u00e9");
  k.disconnect();
  c.disconnect();
}

TEST_F(Application, ClosingTheWindowEndsTheLoop) {
  start();
  cApplication* application = app.get();
  std::vector<std::string> journal;
  int frames = 0;
  Engine::cLogic::getInstance()->setFrameCallback([&] {
    ++frames;
    if (frames == 2) rig.window->close();
    if (frames > 100) Engine::cLogic::getInstance()->quit();   // never hangs
  });
  application->run();
  EXPECT_EQ(frames, 2);
  EXPECT_FALSE(rig.window->exists());
}

// onInit and onExit write here.
std::vector<std::string>* loopJournal = nullptr;

bool noteInit(void* userData) {
  loopJournal->push_back(std::string("init ") + static_cast<const char*>(userData));
  return true;
}

bool noteExit(void* userData) {
  loopJournal->push_back(std::string("exit ") + static_cast<const char*>(userData));
  return false;
}

TEST_F(Application, MessageLoopDispatchesEveryWaitingMessageBeforeEachFrame) {
  std::vector<std::string> journal;
  loopJournal = &journal;
  char userData[] = "level.xml";
  cApplicationParams params = test::ApplicationRig::params();
  params.onInit = noteInit;
  params.onExit = noteExit;
  params.userData = userData;
  start("", params);
  Engine::cInput& input = *Engine::cInput::getInstance();
  auto keys = input.connectKeyDown([&](uint32_t vk) { journal.push_back("key " + std::to_string(vk)); });
  int frames = 0;
  Engine::cLogic::getInstance()->setFrameCallback([&] {
    ++frames;
    journal.push_back("frame " + std::to_string(frames));
    if (frames == 1) {
      rig.window->queue({WinMsgType::KeyDown, 0x41, false});
      rig.window->queue({WinMsgType::KeyDown, 0x42, false});
    }
    if (frames == 3) Engine::cLogic::getInstance()->quit();
  });
  app->run();
  EXPECT_EQ(journal, (std::vector<std::string>{"init level.xml", "frame 1", "key 65", "key 66",
                                               "frame 2", "frame 3", "exit level.xml"}));
  keys.disconnect();
  loopJournal = nullptr;
}

TEST_F(Application, FrameLimitEndsTheLoopAfterThatManyFramesWithTheWindowStillThere) {
  struct Case {
    const char* name;
    std::optional<std::string> limit;
    int frames;   // 6: no limit, the frame callback quits at the sixth
  } cases[] = {
      {"three", std::string("3"), 3},
      {"one", std::string("1"), 1},
      {"unset", std::nullopt, 6},
      {"empty", std::string(""), 6},
      {"zero", std::string("0"), 6},
      {"negative", std::string("-3"), 6},
      {"trailing letters", std::string("3x"), 6},
      {"leading space", std::string(" 3"), 6},
      {"beyond 32 bits", std::string("4294967299"), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScopedEnv limit(cApplication::FRAME_LIMIT_VARIABLE, c.limit);
    std::vector<std::string> journal;
    loopJournal = &journal;
    char userData[] = "limit";
    cApplicationParams params = test::ApplicationRig::params();
    params.onExit = noteExit;
    params.userData = userData;
    start("", params);
    int frames = 0;
    Engine::cLogic::getInstance()->setFrameCallback([&] {
      if (++frames == 6) Engine::cLogic::getInstance()->quit();
    });
    app->run();
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(journal, std::vector<std::string>{"exit limit"});
    // Ended by the limit, the loop leaves the window to the application's end.
    EXPECT_EQ(rig.window->exists(), c.frames < 6);
    app.reset();
    loopJournal = nullptr;
  }
}

TEST_F(Application, CallbacksAnswerTrueWhenThereAreNone) {
  start();
  EXPECT_TRUE(app->onInit());
  EXPECT_TRUE(app->onExit());
  EXPECT_EQ(app->getInstanceHandle(), 0);
}

TEST_F(Application, AltEnterSwitchesFullScreenUnlessOnlyWindowedIsSet) {
  struct Case {
    const char* name;
    bool onlyWindowed;
    bool fullscreen;
    bool fullscreenAfter;
    bool requested;
  } cases[] = {
      {"window to full screen", false, false, true, true},
      {"full screen to window", false, true, false, true},
      {"only windowed leaves full screen", true, true, false, true},
      {"only windowed stays in a window", true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.onlyWindowed ? "only_windowed=\"1\"" : "only_windowed=\"0\"");
    Engine::cSettings& settings = *Engine::cSettings::getInstance();
    settings.setBool(L"graphics", L"fullscreen", c.fullscreen);
    EXPECT_FALSE(app->windowProc({WinMsgType::SysKeyDown, 0x41, false}));   // Alt+A: nothing
    EXPECT_FALSE(rig.graphics->isModeChangeRequested());
    // Taken (true) in every case: Alt+Enter is never an Enter.
    EXPECT_TRUE(app->windowProc({WinMsgType::SysKeyDown, host::vk::Return, false}));
    bool fullscreen = !c.fullscreenAfter;
    settings.getBool(L"graphics", L"fullscreen", fullscreen);
    EXPECT_EQ(fullscreen, c.fullscreenAfter);
    EXPECT_EQ(rig.graphics->isModeChangeRequested(), c.requested);
    app.reset();
  }
}

TEST_F(Application, MaximiseAsksForFullScreenWhenItIsAllowed) {
  struct Case {
    const char* name;
    bool onlyWindowed;
    bool fullscreen;
    bool fullscreenAfter;
    bool requested;
  } cases[] = {
      {"window goes full screen", false, false, true, true},
      {"already full screen", false, true, true, false},
      {"only windowed", true, false, false, false},
      {"only windowed, settings say full screen", true, true, true, false},
  };
  const WinMsg maximise{WinMsgType::SysCommand, uint32_t(host::SysCommand::Maximize), false};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cApplicationParams params = test::ApplicationRig::params();
    params.noSound = false;
    start(c.onlyWindowed ? "only_windowed=\"1\"" : "", params);
    Engine::cSettings& settings = *Engine::cSettings::getInstance();
    settings.setBool(L"graphics", L"fullscreen", c.fullscreen);
    Engine::cLogic::getInstance()->setMinimised(true);
    Engine::cSound::getInstance()->setPaused(true);
    EXPECT_FALSE(app->windowProc(maximise));
    EXPECT_FALSE(Engine::cLogic::getInstance()->isMinimised());
    EXPECT_FALSE(Engine::cSound::getInstance()->isPaused());
    bool fullscreen = !c.fullscreenAfter;
    settings.getBool(L"graphics", L"fullscreen", fullscreen);
    EXPECT_EQ(fullscreen, c.fullscreenAfter);
    EXPECT_EQ(rig.graphics->isModeChangeRequested(), c.requested);
    app.reset();
  }

  // A minimised window is restored first.
  start();
  Engine::cSettings::getInstance()->setBool(L"graphics", L"fullscreen", false);
  rig.window->setMinimised(true);
  rig.window->clearCalls();
  app->windowProc(maximise);
  EXPECT_EQ(rig.window->calls(), std::vector<std::string>{"restore"});
  EXPECT_TRUE(rig.graphics->isModeChangeRequested());
}

TEST_F(Application, SecondApplicationIsRefused) {
  start();
  cApplicationParams params = test::ApplicationRig::params();
  try {
    cApplication::create(params, rig.backends(clock));
    ADD_FAILURE() << "a second application was built";
  } catch (const std::string& text) {
    EXPECT_EQ(text, "Object already exist.");
  }
  EXPECT_EQ(cApplication::getInstance(), app.get());
}

TEST_F(Application, RealWindowCarriesTheSystemsEventsToTheEngine) {
  QM_REQUIRE_DISPLAY();
  host::Window& window = startOnTheRealWindow();
  EXPECT_TRUE(window.exists());
  window.pump();   // what the system sent on its own

  // Windows of other tests on the same display take the focus at any time; the
  // checks that depend on it are made only when no activation came but ours.
  int activations = 0;
  window.setHandler([&](const WinMsg& msg) {
    if (msg.type == WinMsgType::Activate || msg.type == WinMsgType::ActivateApp) ++activations;
    return app->windowProc(msg);
  });
  Engine::cInput& input = *Engine::cInput::getInstance();
  std::vector<std::string> got;
  auto key = input.connectKey(Engine::INPUT_KEY_PRESSED + 0x1E, [&] { got.push_back("key A"); });
  auto down = input.connectKeyDown([&](uint32_t vk) { got.push_back("down " + std::to_string(vk)); });
  auto chars = input.connectChar([&](char16_t ch) { got.push_back("char " + std::to_string(ch)); });

  // Activation reaches the input devices through the window's raw events:
  // they can be acquired only while the window has the focus.
  host::SdlEventInjector inject(window);
  inject.windowEvent(host::SdlEventInjector::WindowEvent::FocusGained);
  inject.keyDown(host::hid::A);
  inject.text("a");
  inject.keyDown(host::hid::Backspace);
  EXPECT_TRUE(window.pump());
  input.poll();
  const bool onlyOurs = activations == 2;
  if (onlyOurs) { EXPECT_EQ(std::count(got.begin(), got.end(), "key A"), 1); }
  got.erase(std::remove(got.begin(), got.end(), "key A"), got.end());
  // Every character arrives once, and every key press as a key-down.
  EXPECT_EQ(got, (std::vector<std::string>{"char 97", "char 8", "down 65", "down 8"}));

  activations = 0;
  inject.keyDown(host::hid::Return, host::SdlEventInjector::ModAlt);
  inject.windowEvent(host::SdlEventInjector::WindowEvent::FocusLost);
  EXPECT_TRUE(window.pump());
  EXPECT_TRUE(rig.graphics->isModeChangeRequested());
  bool fullscreen = false;
  Engine::cSettings::getInstance()->getBool(L"graphics", L"fullscreen", fullscreen);
  EXPECT_TRUE(fullscreen);
  if (activations == 2) { EXPECT_TRUE(Engine::cLogic::getInstance()->isPaused()); }

  // Closing the window ends the message loop.
  inject.windowEvent(host::SdlEventInjector::WindowEvent::Close);
  int frames = 0;
  Engine::cLogic::getInstance()->setFrameCallback([&] {
    if (++frames > 100) Engine::cLogic::getInstance()->quit();
  });
  app->run();
  EXPECT_EQ(frames, 0);
  EXPECT_FALSE(window.exists());
  key.disconnect();
  down.disconnect();
  chars.disconnect();
}

// Alt+Enter is the window's own key: it switches the display once, however
// long it is held, and no screen hears of it (no Enter pressed or released, no
// key-down, no character, no "any input") whichever key comes up first; Alt's
// own press and release are keys as ever. Enter alone and AltGr+Enter (Ctrl+Alt,
// or the mode key) keep their Enter.
TEST_F(Application, AltEnterSwitchesTheDisplayAndReachesNoScreen) {
  QM_REQUIRE_DISPLAY();
  host::Window& window = startOnTheRealWindow();
  window.pump();
  // The application's own, which outlives the pointer while it is deleted.
  cApplication* application = app.get();
  // Shared: the handler outlives this body while the application is deleted.
  const auto activations = std::make_shared<int>(0);
  const auto active = std::make_shared<bool>(false);  // as the last activation left it
  window.setHandler([application, activations, active](const WinMsg& msg) {
    if (msg.type == WinMsgType::Activate) *active = msg.param != 0;
    if (msg.type == WinMsgType::ActivateApp) *active = msg.param == 1;
    if (msg.type == WinMsgType::Activate || msg.type == WinMsgType::ActivateApp) ++*activations;
    return application->windowProc(msg);
  });
  Engine::cInput& input = *Engine::cInput::getInstance();
  std::vector<std::string> got;
  std::vector<boost::signals2::scoped_connection> connections;
  const auto record = [&](int code, const std::string& name) {
    connections.emplace_back(input.connectKey(code, [&got, name] { got.push_back(name); }));
  };
  record(Engine::INPUT_KEY_PRESSED + Engine::KEY_ENTER, "enter down");
  record(Engine::KEY_ENTER, "enter up");
  record(Engine::INPUT_KEY_PRESSED + Engine::KEY_NUMPAD_ENTER, "keypad enter down");
  record(Engine::KEY_NUMPAD_ENTER, "keypad enter up");
  record(Engine::INPUT_KEY_PRESSED + 0x38, "alt down");
  record(0x38, "alt up");
  record(Engine::INPUT_ANY, "any");
  connections.emplace_back(input.connectKeyDown([&](uint32_t vk) { got.push_back("down " + std::to_string(vk)); }));
  connections.emplace_back(input.connectChar([&](char16_t ch) { got.push_back("char " + std::to_string(ch)); }));

  using host::SdlEventInjector;
  using host::hid::LeftAlt;
  using host::hid::Return;
  host::SdlEventInjector inject(window);
  const uint16_t alt = SdlEventInjector::ModAlt;
  const std::vector<std::string> altStroke = {"alt down", "any", "alt up", "any"};
  struct Case {
    const char* name;
    std::function<void()> keys;
    std::vector<std::string> heard;
    bool switched;
  };
  const Case cases[] = {
      {"enter alone", [&] { inject.keyDown(Return); inject.keyUp(Return); },
       {"char 13", "down 13", "enter down", "any", "enter up", "any"}, false},
      {"alt+enter, enter let go first",
       [&] {
         inject.keyDown(LeftAlt, alt);
         inject.keyDown(Return, alt);
         inject.keyUp(Return, alt);
         inject.keyUp(LeftAlt);
       },
       altStroke, true},
      {"alt+enter, alt let go first",
       [&] {
         inject.keyDown(LeftAlt, alt);
         inject.keyDown(Return, alt);
         inject.keyUp(LeftAlt);
         inject.keyUp(Return);
       },
       altStroke, true},
      {"alt+enter held: its repeats, with alt and after it, switch nothing more",
       [&] {
         inject.keyDown(LeftAlt, alt);
         inject.keyDown(Return, alt);
         inject.keyDown(Return, alt, true);
         inject.keyUp(LeftAlt);
         inject.keyDown(Return, 0, true);
         inject.keyUp(Return);
       },
       altStroke, true},
      {"alt+keypad enter",
       [&] {
         inject.keyDown(LeftAlt, alt);
         inject.keyDown(host::hid::KeypadEnter, alt);
         inject.keyUp(host::hid::KeypadEnter, alt);
         inject.keyUp(LeftAlt);
       },
       altStroke, true},
      {"ctrl+alt+enter (altgr) keeps its enter",
       [&] {
         inject.keyDown(Return, SdlEventInjector::ModCtrl | alt);
         inject.keyUp(Return, SdlEventInjector::ModCtrl | alt);
       },
       {"down 13", "enter down", "any", "enter up", "any"}, false},
      {"altgr as the mode key keeps its enter",
       [&] {
         inject.keyDown(Return, SdlEventInjector::ModAltGr);
         inject.keyUp(Return, SdlEventInjector::ModAltGr);
       },
       {"char 13", "down 13", "enter down", "any", "enter up", "any"}, false},
      {"enter pressed alone, alt pressed while it is held: its repeats switch nothing",
       [&] {
         inject.keyDown(Return);
         inject.keyDown(LeftAlt, alt);
         inject.keyDown(Return, alt, true);
         inject.keyUp(Return, alt);
         inject.keyUp(LeftAlt);
       },
       {"char 13", "down 13", "enter down", "any", "alt down", "any", "enter up", "any", "alt up", "any"}, false},
  };
  Engine::cSettings& settings = *Engine::cSettings::getInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Windows of other tests on the same display may take the focus, and with
    // it the keys: a case is tried again when the window was not active when
    // its keys came (a focus lost in the same pump as the one injected here)
    // or another activation came meanwhile.
    bool clean = false;
    for (int attempt = 0; attempt < 20 && !clean; ++attempt) {
      settings.setBool(L"graphics", L"fullscreen", false);
      inject.windowEvent(SdlEventInjector::WindowEvent::FocusGained);
      EXPECT_TRUE(window.pump());
      input.poll();
      got.clear();
      *activations = 0;
      const bool activeAtTheKeys = *active;
      c.keys();
      EXPECT_TRUE(window.pump());
      input.poll();
      clean = activeAtTheKeys && *activations == 0;
    }
    ASSERT_TRUE(clean) << "other windows took the focus every time";
    EXPECT_EQ(got, c.heard);
    bool fullscreen = false;
    settings.getBool(L"graphics", L"fullscreen", fullscreen);
    EXPECT_EQ(fullscreen, c.switched) << "switched an even number of times, or none";
  }
}

// --- The fatal-error report -------------------------------------------------

class FatalError : public testing::Test {
protected:
  void SetUp() override {
    test::errorLogText();
    Engine::lastErrorMessage() = "earlier failure";
  }
  void TearDown() override { Engine::lastErrorMessage().clear(); }
  test::ScopedEnv headless{"QUILLMOOR_HEADLESS", std::string("1")};
};

// A start refusal (no display) gets no restart line: a restart would meet it
// again; nor does a refused data file, which gets the line of what helps.
TEST_F(FatalError, ReportOfTheCaughtExceptionAddsTheRestartLineAndAnswersOne) {
  const std::string restart = std::string("\n") + Engine::RESTART_LINE;
  const std::string longText(10000, 'x');
  struct Case {
    const char* name;
    std::function<void()> raise;
    std::string expected;
  } cases[] = {
      {"text pointer", [] { throw "Can't open file \"sys/a.xml\""; },
       "Can't open file \"sys/a.xml\"" + restart},
      {"text pointer longer than any fixed buffer", [&] { throw longText.c_str(); }, longText + restart},
      {"engine string", [] { throw Engine::cString<std::string>("Wrong resource type."); },
       "Wrong resource type." + restart},
      {"standard string", [] { throw std::string("app_directory not defined."); },
       "app_directory not defined." + restart},
      {"wide standard string", [] { throw std::wstring(L"Неизвестное состояние: burn"); },
       "Неизвестное состояние: burn" + restart},
      {"wide engine string", [] { throw Engine::cString<std::wstring>(L"upgrades count: 3"); },
       "upgrades count: 3" + restart},
      {"anything else keeps the last-error text", [] { throw 42; }, "earlier failure" + restart},
      {"start refusal", [] { throw Engine::cStartRefusal("No display to show the game on."); },
       "No display to show the game on."},
      // A restart would read the same file: the line says what helps.
      {"refused data file", [] { throw Engine::cDataFileRefusal("Levels/n3.xml: building 2 shares the cell (3, 3)"); },
       std::string("Levels/n3.xml: building 2 shares the cell (3, 3)\n") + Engine::DAMAGED_DATA_LINE},
  };
  // Lines of earlier runs of the test in this process are not counted.
  const size_t loggedBefore = test::errorLogLines("app_directory not defined.");
  const size_t longBefore = test::errorLogLines(longText);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::lastErrorMessage() = "earlier failure";
    testing::internal::CaptureStderr();
    int code = 0;
    try {
      c.raise();
    } catch (...) {
      code = Engine::reportFatalException();
    }
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Engine::lastErrorMessage(), c.expected);
    EXPECT_EQ(shown, "Error: " + c.expected + "\n");
  }
  EXPECT_EQ(test::errorLogLines("app_directory not defined."), loggedBefore + 1);
  EXPECT_EQ(test::errorLogLines(longText), longBefore + 1);
}

// The player reads what failed, not in which function; the log keeps that.
// Which names go is ErrorReport's table; here, that the report takes them out.
TEST_F(FatalError, ReportShowsNoFunctionNamesAndLogsThem) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  } cases[] = {
      {"a method", "cUnit::setGoal(): goal is not 0", "goal is not 0"},
      {"on a later line and after a semicolon", "Level n1.xml refused\nGame::addUnit(): type 3; cTutorial::showTip(): x",
       "Level n1.xml refused\ntype 3; x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::lastErrorMessage() = c.text;
    const size_t logged = test::errorLogLines(c.text.substr(0, c.text.find('\n')));
    testing::internal::CaptureStderr();
    Engine::showFatalError(c.text.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: " + c.shown + "\n");
    EXPECT_EQ(test::errorLogLines(c.text.substr(0, c.text.find('\n'))), logged + 1);
  }
}

TEST_F(FatalError, ReportShowsTheTextItWasGivenWhenThereIsNoLastError) {
  Engine::lastErrorMessage().clear();
  testing::internal::CaptureStderr();
  Engine::showFatalError("the report's own text");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: the report's own text\n");
}

TEST_F(Application, FatalErrorReportEndsThePumpingOfTheWindow) {
  test::ScopedEnv headless("QUILLMOOR_HEADLESS", std::string("1"));
  start();
  rig.window->queue({WinMsgType::KeyDown, 0x41, false});
  rig.window->clearCalls();
  testing::internal::CaptureStderr();
  Engine::showFatalError("boom");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(rig.window->calls(), std::vector<std::string>{"postQuit"});
  // The quit has been taken; the window pumps again.
  EXPECT_TRUE(rig.window->pump());
  Engine::lastErrorMessage().clear();
}

TEST(ApplicationDeathTest, FatalErrorIsShownEvenWhenTheLogCannotBeOpened) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::ScopedEnv headless("QUILLMOOR_HEADLESS", std::string("1"));
  // A fresh process, in which the "error" channel is opened for the first time
  // in a folder that does not exist.
  EXPECT_EXIT(
      {
        Engine::setLogFolder(L"/nonexistent/quillmoor-logs");
        Engine::lastErrorMessage() = "disk gone\nRestart the game please.";
        Engine::showFatalError(Engine::lastErrorMessage().c_str());
        std::exit(0);
      },
      testing::ExitedWithCode(0), "Error: disk gone");
}

// --- The single instance, across processes -------------------------------------

// A copy of the probe program with its standard output on a pipe.
class Probe : public test::ChildProcess {
public:
  explicit Probe(const std::vector<std::string>& args) : ChildProcess(QM_SINGLE_INSTANCE_PROBE, args) {}
};

TEST_F(Application, SecondCopyBringsTheFirstForwardAndExitsWithZero) {
  // A name of its own, so that test runs side by side do not meet.
  const std::string exe = "Probe-" + std::to_string(getpid()) + ".bin";
  rig.writeData();
  struct Case {
    const char* mode;
    const char* expected;
  } cases[] = {{"", "raised raise"}, {"minimised", "raised restore"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.mode ? c.mode : "shown");
    Probe first({folder.path(), exe, c.mode});
    ASSERT_EQ(first.readLine(), "ready");
    Probe second({folder.path(), exe});
    EXPECT_EQ(second.wait(), 0);
    EXPECT_EQ(second.readLine(1000), "");
    EXPECT_EQ(first.readLine(), c.expected);
    EXPECT_EQ(first.wait(), 0);
  }
  // Once the first copy has ended, the next one is a first copy again.
  Probe again({folder.path(), exe, "quit"});
  EXPECT_EQ(again.readLine(), "ready");
  EXPECT_EQ(again.wait(), 0);
}

} // namespace
