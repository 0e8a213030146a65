// The state stack: the order of Init, Cleanup, Pause and Resume for every
// change, push and pop, the tear-down flag around each Cleanup, the profile
// save of a change, and shutdown's order over a real application: states,
// release hooks, the views they let go, then the services.
#include "game/states/GameEngine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileSystem.h"
#include "engine/core/Profiles.h"
#include "engine/platform/NullAtlas.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/View.h"
#include "game/states/GameState.h"
#include "host/FakeClock.h"
#include "host/FakeWindow.h"
#include "host/Utf.h"
#include "support/ApplicationRig.h"
#include "support/ErrorLog.h"
#include "support/FoundationServices.h"
#include "support/ImageFixtures.h"
#include "support/ScopedDataHome.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

using Journal = std::vector<std::string>;

// Writes each call, with "down" when the tear-down flag was raised then.
class RecordingState : public CGameState {
public:
  RecordingState(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}

  void Init() override { note("Init"); }
  void Cleanup() override {
    note("Cleanup");
    if (onCleanup) onCleanup();
  }
  void Pause() override { note("Pause"); }
  void Resume() override { note("Resume"); }
  void Update(CGameEngine& engine) override {
    note("Update");
    updatedBy = &engine;
  }

  std::function<void()> onCleanup;
  CGameEngine* updatedBy = nullptr;

private:
  void note(const std::string& call) {
    journal_.push_back(name_ + " " + call + (CGameEngine::isTearingDown() ? " down" : ""));
  }

  std::string name_;
  Journal& journal_;
};

// A view that writes its deletion, and whether the services still stood.
class JournalView : public Engine::cView {
public:
  JournalView(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}
  ~JournalView() override {
    journal_.push_back("delete " + name_ + (Engine::getResourceManager() != nullptr ? " services up" : ""));
  }

private:
  std::string name_;
  Journal& journal_;
};

class GameEngine : public testing::Test {
protected:
  void TearDown() override {
    while (engine.getStateCount() > 0) engine.popState();
    CGameEngine::setTearingDown(false);
    Engine::cView::processDeferredDeletes();
  }

  CGameEngine& engine = CGameEngine::instance();
  Journal journal;
  RecordingState a{"A", journal}, b{"B", journal}, c{"C", journal}, d{"D", journal};
};

TEST_F(GameEngine, StackOperationsCallTheStatesInOrder) {
  const struct {
    const char* name;
    std::function<void()> steps;
    Journal expected;
    unsigned count;
  } cases[] = {
      {"change replaces the top",
       [&] { engine.changeState(&a), engine.changeState(&b); },
       {"A Init", "A Cleanup down", "B Init"}, 1},
      {"push pauses, pop cleans up and resumes",
       [&] { engine.changeState(&a), engine.pushState(&b), engine.popState(); },
       {"A Init", "A Pause", "B Init", "B Cleanup down", "A Resume"}, 1},
      {"change over a dialog replaces only the dialog",
       [&] { engine.changeState(&a), engine.pushState(&d), engine.changeState(&c); },
       {"A Init", "A Pause", "D Init", "D Cleanup down", "C Init"}, 2},
      {"pop of the last state resumes nothing",
       [&] { engine.changeState(&a), engine.popState(); },
       {"A Init", "A Cleanup down"}, 0},
      {"push and pop on an empty stack",
       [&] { engine.popState(), engine.pushState(&a); },
       {"A Init"}, 1},
      {"update runs the top only, and nothing on an empty stack",
       [&] { engine.update(), engine.changeState(&a), engine.pushState(&b), engine.update(); },
       {"A Init", "A Pause", "B Init", "B Update"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    c.steps();
    EXPECT_EQ(journal, c.expected);
    EXPECT_EQ(engine.getStateCount(), c.count);
    EXPECT_FALSE(CGameEngine::isTearingDown());
    while (engine.getStateCount() > 0) engine.popState();
  }
  EXPECT_EQ(b.updatedBy, &engine);
}

TEST_F(GameEngine, CleanupInsideADeletionPassKeepsTheFlagRaised) {
  CGameEngine::setTearingDown(true);
  engine.changeState(&a);
  engine.changeState(&b);
  EXPECT_TRUE(CGameEngine::isTearingDown());
  EXPECT_EQ(journal, (Journal{"A Init down", "A Cleanup down", "B Init down"}));
}

TEST_F(GameEngine, AccessorsStartAsTheGameExpectsAndChain) {
  EXPECT_EQ(engine.getCompletedLevel(), -1);
  EXPECT_FALSE(engine.getContinueGame());
  EXPECT_FALSE(engine.getFromMainMenu());
  EXPECT_EQ(engine.getLevelPath(), L"");
  EXPECT_EQ(&engine.setCompletedLevel(3).setContinueGame(true).setFromMainMenu(false).setLevelPath(L"levels/n7.xml"),
            &engine);
  EXPECT_EQ(engine.getCompletedLevel(), 3);
  EXPECT_TRUE(engine.getContinueGame());
  EXPECT_FALSE(engine.getFromMainMenu());
  EXPECT_EQ(engine.getLevelPath(), L"levels/n7.xml");
  engine.setFromMainMenu(true);
  EXPECT_TRUE(engine.takeFromMainMenu());
  EXPECT_FALSE(engine.takeFromMainMenu()) << "taken once";
  engine.setFromMainMenu(true).setContinueGame(true).setCompletedLevel(3);
  // One reset puts back what a run starts with.
  engine.resetCrossState();
  EXPECT_EQ(engine.getCompletedLevel(), -1);
  EXPECT_FALSE(engine.getContinueGame());
  EXPECT_FALSE(engine.getFromMainMenu());
  EXPECT_EQ(engine.getLevelPath(), L"");
}

// A profile store over a data root of its own.
class GameEngineProfiles : public GameEngine {
protected:
  void SetUp() override {
    test::errorLogText();
    test::writeConstants(root.path());
    services = std::make_unique<test::FoundationServices>(root.path());
  }
  void TearDown() override {
    GameEngine::TearDown();
    profiles.reset();
    services.reset();
    Engine::cProfiles::clearProps();
  }

  // What the current player's property file on disk says.
  std::wstring savedProps() {
    return test::readUtf16File(home.dataFolder() + Engine::cProfiles::getProfilesFolder() +
                               profiles->getCurrentId() + ".xml");
  }

  test::ScopedDataHome home;
  test::TempDir root;
  std::unique_ptr<test::FoundationServices> services;
  std::unique_ptr<Engine::cProfiles> profiles;
};

TEST_F(GameEngineProfiles, EveryChangeSavesTheProfilesWhenAStoreExistsAndNoPopDoes) {
  // Before the first player there is no store: a change still works.
  engine.changeState(&a);
  profiles = std::make_unique<Engine::cProfiles>(L"Ann");
  Engine::cProfiles::setProp(L"Marker", 1);
  engine.changeState(&b);
  EXPECT_NE(savedProps().find(L"Name=\"Marker\" Val=\"1\""), std::wstring::npos) << savedProps();

  Engine::cProfiles::setProp(L"Marker", 2);
  engine.pushState(&c);
  engine.popState();
  EXPECT_NE(savedProps().find(L"Val=\"1\""), std::wstring::npos) << savedProps();
  engine.changeState(&d);
  EXPECT_NE(savedProps().find(L"Name=\"Marker\" Val=\"2\""), std::wstring::npos) << savedProps();
}

// The whole engine under the game engine, over the rig's fake window and devices.
class GameEngineApplication : public GameEngine {
protected:
  void SetUp() override {
    test::errorLogText();
    rig.writeData();
    test::TempDir::writeFile(rig.dataRoot() + "ui/pic.png",
                             std::string(reinterpret_cast<const char*>(png.data()), png.size()));
    rig.onGraphicsDeleted = [this] { journal.push_back("graphics deleted"); };
  }
  void TearDown() override {
    if (engine.getApplication() != nullptr) engine.shutdown();
    GameEngine::TearDown();
  }

  struct SignalledRun {
    int frames = -1;                  // frames the state saw
    std::vector<std::string> window;  // what the window was asked to do
  };
  // Runs the engine with a state that raises signal in its first frame, then
  // shuts it down.
  SignalledRun runRaisingInTheFirstFrame(int signal) {
    SignalledRun result;
    engine.init(0, L"", rig.backends(clock));
    // Without a handler of the program's own the signal would end the test's
    // process (the default) or be lost (ignored).
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    EXPECT_TRUE(now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN) << "no handler of the program's";
    if (now.sa_handler == SIG_DFL || now.sa_handler == SIG_IGN) return result;
    struct Signaller : RecordingState {
      using RecordingState::RecordingState;
      void Update(CGameEngine& e) override {
        RecordingState::Update(e);
        if (++updates == 1) std::raise(signal);
        if (updates > 5) e.quit();  // the signal was missed
      }
      int signal = 0;
      int updates = 0;
    } signaller{"S", journal};
    signaller.signal = signal;
    engine.changeState(&signaller);
    engine.run();
    EXPECT_FALSE(engine.isRunning());
    result.frames = signaller.updates;
    if (rig.window != nullptr) result.window = rig.window->calls();  // the application owns the window
    engine.shutdown();
    return result;
  }

  const test::Bytes png = test::makePng(2, 2, {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF});
  test::ScopedEnv dataRootOverride{"QUILLMOOR_DATA_ROOT", std::nullopt};
  test::ScopedEnv noFrameLimit{Engine::cApplication::FRAME_LIMIT_VARIABLE, std::nullopt};
  test::ScopedEnv audio{"SDL_AUDIODRIVER", std::string("dummy")};
  test::ScopedDataHome home;
  test::TempDir folder;
  test::ApplicationRig rig{folder.path(), "GameEngine-" + std::to_string(getpid()) + ".bin"};
  host::FakeClock clock{0};
};

TEST_F(GameEngineApplication, ShutdownReleasesEveryOwnerWhileTheServicesStand) {
  engine.init(0, L"", rig.backends(clock));
  ASSERT_NE(engine.getApplication(), nullptr);
  EXPECT_TRUE(engine.isRunning());

  // A state whose Cleanup lets its view go, as dialog states do.
  auto stateView = boost::shared_ptr<Engine::cView>(new JournalView("state view", journal),
                                                    &Engine::cView::deferredDeleter);
  a.onCleanup = [&] { stateView.reset(); };
  // An owner that lives to the process's end, holding a view and a texture.
  auto ownerView = boost::shared_ptr<Engine::cView>(new JournalView("owner view", journal),
                                                    &Engine::cView::deferredDeleter);
  auto texture = Engine::getResourceManager()->getTexture("ui/pic.png");
  ASSERT_TRUE(texture);
  engine.addReleaseHook([&] {
    journal.push_back("first hook");
  });
  engine.addReleaseHook([&] {
    journal.push_back(std::string("owner hook") + (CGameEngine::isTearingDown() ? " down" : ""));
    ownerView.reset();
    texture.reset();
  });
  engine.changeState(&a);
  engine.pushState(&b);
  journal.clear();

  engine.shutdown();
  // The deletion pass takes the two views in address order.
  ASSERT_EQ(journal.size(), 7u);
  std::sort(journal.begin() + 4, journal.begin() + 6);
  EXPECT_EQ(journal, (Journal{"B Cleanup down", "A Cleanup down", "owner hook down", "first hook",
                              "delete owner view services up", "delete state view services up",
                              "graphics deleted"}));
  EXPECT_EQ(engine.getApplication(), nullptr);
  EXPECT_EQ(engine.getStateCount(), 0u);
  EXPECT_FALSE(engine.isRunning());
  EXPECT_TRUE(CGameEngine::isTearingDown());
  EXPECT_EQ(test::liveServices(), "");
}

// What the player set after the last state change (a map page, a chosen level)
// is written when the program ends, and the store says nobody is playing.
TEST_F(GameEngineApplication, ShutdownSavesAndClosesTheProfileStore) {
  engine.init(0, L"", rig.backends(clock));
  new Engine::cProfiles(L"Ann");
  engine.changeState(&a);
  Engine::cProfiles::setProp(L"Marker", 7);
  const std::string folder = home.dataFolder(test::kRigAppDirectory) + Engine::cProfiles::getProfilesFolder();
  const std::string props = folder + Engine::getProfiles()->getCurrentId() + ".xml";
  engine.shutdown();
  EXPECT_EQ(Engine::getProfiles(), nullptr);
  EXPECT_NE(test::readUtf16File(props).find(L"Name=\"Marker\" Val=\"7\""), std::wstring::npos)
      << test::readUtf16File(props);
  EXPECT_NE(test::readUtf16File(folder + "profiles.xml").find(L"NowPlaying=\"0\""), std::wstring::npos)
      << test::readUtf16File(folder + "profiles.xml");
  Engine::cProfiles::clearProps();
}

// A lost display (host/DisplayLoss.h) still writes what a quit writes: every
// state is left from the top, and the profile store is saved and closed.
// Nothing of the application goes: the process ends right after.
TEST_F(GameEngineApplication, LeavingWithoutDisplayLeavesEveryStateAndClosesTheProfileStore) {
  engine.init(0, L"", rig.backends(clock));
  new Engine::cProfiles(L"Ann");
  engine.changeState(&a);
  engine.pushState(&b);
  Engine::cProfiles::setProp(L"Marker", 7);
  const std::string folder = home.dataFolder(test::kRigAppDirectory) + Engine::cProfiles::getProfilesFolder();
  const std::string props = folder + Engine::getProfiles()->getCurrentId() + ".xml";
  journal.clear();
  engine.leaveWithoutDisplay();
  EXPECT_EQ(journal, (Journal{"B Cleanup down", "A Cleanup down"}));
  EXPECT_EQ(engine.getStateCount(), 0u);
  EXPECT_EQ(Engine::getProfiles(), nullptr);
  EXPECT_NE(test::readUtf16File(props).find(L"Name=\"Marker\" Val=\"7\""), std::wstring::npos)
      << test::readUtf16File(props);
  EXPECT_NE(test::readUtf16File(folder + "profiles.xml").find(L"NowPlaying=\"0\""), std::wstring::npos)
      << test::readUtf16File(folder + "profiles.xml");
  EXPECT_NE(engine.getApplication(), nullptr);
  EXPECT_NE(test::liveServices(), "");
  Engine::cProfiles::clearProps();
}

TEST_F(GameEngineApplication, RunCallsTheTopStateEachFrameUntilQuit) {
  engine.init(0, L"", rig.backends(clock));
  int updates = 0;
  struct Quitter : RecordingState {
    using RecordingState::RecordingState;
    void Update(CGameEngine& e) override {
      RecordingState::Update(e);
      if (++*count == 3) e.quit();
    }
    int* count = nullptr;
  } quitter{"Q", journal};
  quitter.count = &updates;
  engine.changeState(&quitter);
  engine.run();
  EXPECT_EQ(updates, 3);
  EXPECT_FALSE(engine.isRunning());
  engine.shutdown();
  EXPECT_EQ(journal.back(), "graphics deleted");
  EXPECT_EQ(journal[journal.size() - 2], "Q Cleanup down");
}

// A logout's SIGTERM or a terminal's SIGINT ends the run before the next frame,
// through the window's close as its close button does (Close, Destroy, the
// posted quit), so the program leaves by its normal exit.
TEST_F(GameEngineApplication, TermSignalEndsTheRunAsClosingTheWindowDoes) {
  const SignalledRun run = runRaisingInTheFirstFrame(SIGTERM);
  EXPECT_EQ(run.frames, 1);
  const auto close = std::find(run.window.begin(), run.window.end(), "close");
  EXPECT_NE(close, run.window.end()) << "the window was closed";
  EXPECT_NE(std::find(close, run.window.end(), "postQuit"), run.window.end()) << "and its Destroy posted the quit";
  EXPECT_EQ(journal.back(), "graphics deleted");
}

TEST_F(GameEngineApplication, InterruptSignalEndsTheRunAsClosingTheWindowDoes) {
  const SignalledRun run = runRaisingInTheFirstFrame(SIGINT);
  EXPECT_EQ(run.frames, 1);
  EXPECT_NE(std::find(run.window.begin(), run.window.end(), "close"), run.window.end()) << "the window was closed";
}

} // namespace
