// The generated data tree read by the real application (fake window, recording
// device, scripted input, sound on SDL's dummy driver) with QUILLMOOR_DATA_ROOT
// naming it, the engine's services started in the application's order: every
// document, picture, atlas frame, font, mesh, animation, sound and particle
// layout loads; the configuration and the sound table build; both levels start
// fresh under the stand-in play state with real textures; level 0 is won by
// scripted input alone, and left half-way it resumes from its save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/String.h"
#include "engine/core/XmlNode.h"
#include "engine/platform/Atlas.h"
#include "engine/platform/Logic.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Sound.h"
#include "engine/platform/Timer.h"
#include "engine/ui/Pyro.h"
#include "engine/ui/View.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/scene/GameSounds.h"
#include "game/scene/TooltipManager.h"
#include "game/scene/Tutorial.h"
#include "game/scene/UnitViewDescCache.h"
#include "game/states/GameEngine.h"
#include "game/states/BriefState.h"
#include "game/states/LoadScreen.h"
#include "game/states/ModalTutorState.h"
#include "game/states/ModalTutorStateView.h"
#include "game/states/PlayState.h"
#include "game/states/LevelNodeButton.h"
#include "game/states/Map.h"
#include "game/states/MapState.h"
#include "engine/core/Profiles.h"
#include "engine/ui/ProgressFloat.h"
#include "engine/ui/TextAnimButton.h"
#include "game/scene/Briefing.h"
#include "game/scene/LevelFinishPanel.h"
#include "game/scene/MiniBriefing.h"
#include "game/scene/TutorTipView.h"
#include "engine/ui/MultiText.h"
#include "game/scene/StatusPanel.h"
#include "game/states/DialogState.h"
#include "host/FakeClock.h"
#include "host/FakeWindow.h"
#include "host/ScriptedInputBackend.h"
#include "support/ApplicationRig.h"
#include "support/ScopedDataHome.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "tools/game/ShippedTree.h"

namespace {

const std::string kTree = QM_DATA_TREE;

// The tree's files with the extension, "/"-separated, relative to the root.
std::vector<std::string> filesEndingIn(const std::string& extension) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kTree)) {
    const std::string relative = std::filesystem::relative(entry.path(), kTree).generic_string();
    if (entry.is_regular_file() && relative[0] != '.' && entry.path().extension() == extension) {
      paths.push_back(relative);
    }
  }
  return paths;
}

// The application's sound system, noting each sound played once (the finish
// panel's fanfare among them) before it plays it.
class NotingSound : public Engine::cSound {
public:
  void playSoundOnce(const Engine::SoundResourcePtr& sound) override {
    played.push_back(sound);
    Engine::cSound::playSoundOnce(sound);
  }
  std::vector<Engine::SoundResourcePtr> played;
};

class GameDataApplication : public testing::Test {
protected:
  void SetUp() override {
    engine.init(0, L"", rig.backends(clock));
    ASSERT_NE(engine.getApplication(), nullptr);
    resources = Engine::getResourceManager();
    ASSERT_NE(resources, nullptr);
  }
  void TearDown() override {
    GameConfig::install(nullptr);
    if (engine.getApplication() != nullptr) engine.shutdown();
    CGameEngine::setTearingDown(false);
    Engine::cView::processDeferredDeletes();
  }

  // The engine loop for count frames of 16 ms game time each, the game's
  // update as the frame callback. Drawing is what costs here (the recording
  // device hashes every texture each draw reads), and the script reads state,
  // not pixels: only every DRAW_EVERY-th frame is drawn, so each screen's draw
  // paths still run.
  void frames(int count) {
    Engine::cLogic::getInstance()->setFrameCallback([this] {
      engine.update();
      if (++frameNumber % DRAW_EVERY != 0) Engine::cTimer::getInstance()->setRenderFlag(false);
    });
    test::ScopedEnv limit{Engine::cApplication::FRAME_LIMIT_VARIABLE, std::to_string(count)};
    engine.getApplication()->run();
  }
  static constexpr int DRAW_EVERY = 20;
  // Places the cursor over the drawing-space point (the window's client area
  // shows the 1024 x 768 drawing space) and clicks the left button.
  void clickAt(const Engine::cVector2& point) {
    const host::Rect client = rig.window->clientRectOnDesktop();
    rig.window->setCursorPosition({client.x + static_cast<int>(point.x * client.width / 1024.0f),
                                   client.y + static_cast<int>(point.y * client.height / 768.0f)});
    rig.devices->moveMouse(1, 0);
    frames(1);
    rig.devices->mouseButton(0, true);
    frames(1);
    rig.devices->mouseButton(0, false);
    frames(1);
  }
  void pressKey(uint8_t dik) {
    rig.devices->key(dik, true);
    frames(1);
    rig.devices->key(dik, false);
    frames(1);
  }
  // Space strokes, each once the briefing waits for a key or has played to
  // its end, until it is gone.
  void passBriefingByKeys() {
    const auto briefing = [] { return BriefState::instance()->getView()->isVisible(); };
    const auto waitsForKey = [] {
      const cBriefing* view = BriefState::instance()->getView();
      return view->isWaiting() || view->isFinished();
    };
    for (int stroke = 0; stroke < 20 && briefing(); ++stroke) {
      for (int frame = 0; frame < 60 * 30 && !waitsForKey(); ++frame) frames(1);
      pressKey(0x39);
    }
    ASSERT_FALSE(briefing()) << "the briefing ends";
  }
  bool modalTipShown() const {
    const cModalTutorStateView* view = ModalTutorState::instance()->getView();
    return view != nullptr && view->isVisible() && engine.getStateCount() > 1;
  }
  bool finishShown() const {
    auto panel = CDialogState<cLevelFinishPanel>::instance()->getDialog();
    return panel && panel->isVisible();
  }
  // Runs up to count frames, closing each modal tip that comes up by its OK;
  // stops at the first frame after which done answers true.
  template <typename Done>
  bool playUntil(int count, const std::map<std::string, Engine::cVector2>& points, Done done) {
    for (int i = 0; i < count; ++i) {
      if (done()) return true;
      if (modalTipShown()) clickAt(points.at("modal_tip.ok"));
      frames(1);
    }
    return done();
  }
  static bool textTipShown(const std::wstring& text) {
    const auto& live = cMiniBriefing::getLive();
    return std::any_of(live.begin(), live.end(), [&](const cMiniBriefing* popup) {
      return popup->isVisible() && popup->getText().getText() == text;
    });
  }
  static bool hudShown() { return ::getStatusPanel() != nullptr && ::getStatusPanel()->isVisible(); }

  test::ScopedEnv dataRoot{"QUILLMOOR_DATA_ROOT", kTree};
  test::ScopedEnv noFrameLimit{Engine::cApplication::FRAME_LIMIT_VARIABLE, std::nullopt};
  test::ScopedEnv audio{"SDL_AUDIODRIVER", std::string("dummy")};
  test::ScopedDataHome home;
  test::TempDir folder;
  test::ApplicationRig rig{folder.path(), "GameData-" + std::to_string(getpid()) + ".bin"};
  host::FakeClock clock{0};
  CGameEngine& engine = CGameEngine::instance();
  int frameNumber = 0;
  Engine::cResourceManager* resources = nullptr;
};

TEST_F(GameDataApplication, EveryFileLoadsThroughTheResourceManager) {
  ASSERT_NE(Engine::cSound::getInstance(), nullptr);
  ASSERT_FALSE(Engine::cSound::getInstance()->isDisabled()) << "the samples must really be decoded";
  for (const std::string& path : filesEndingIn(".xml")) {
    if (path.rfind("sys/", 0) == 0) continue;  // the settings and constants stores read those
    EXPECT_TRUE(resources->getDocument(path, true)) << path;
  }
  for (const std::string& path : filesEndingIn(".atlas")) {
    SCOPED_TRACE(path);
    auto atlas = resources->getAtlas(path);
    ASSERT_TRUE(atlas);
    for (const auto& frame : atlas->getFrames()) {
      EXPECT_TRUE(resources->getTexture(path + ":" + frame.first)) << frame.first;
    }
  }
  for (const char* extension : {".png", ".jpg"}) {
    for (const std::string& path : filesEndingIn(extension)) {
      auto texture = resources->getTexture(path);
      EXPECT_TRUE(texture && texture->getAtlas()) << path;
    }
  }
  for (const std::string& path : filesEndingIn(".fnt")) EXPECT_TRUE(resources->getFont(path)) << path;
  for (const std::string& path : filesEndingIn(".mesh")) EXPECT_TRUE(resources->getMesh(path)) << path;
  for (const std::string& path : filesEndingIn(".anim")) EXPECT_TRUE(resources->getAnimation(path)) << path;
  for (const std::string& path : filesEndingIn(".wav")) EXPECT_TRUE(resources->getSound(path)) << path;
  // Particle layouts start their effect files in the application's kit.
  const std::pair<const char*, const wchar_t*> layouts[] = {
      {"Effects/Fall.xml", L"BaseDust"},      {"Effects/SaveAnimalEffect.xml", nullptr},
      {"Effects/CompleteTaskEffect.xml", nullptr}, {"Effects/CompleteSubTaskEffect.xml", nullptr},
      {"Effects/BonusEffect.xml", nullptr},   {"Effects/BonusEffectGold.xml", nullptr},
      {"Effects/FinishLevelSaluts.xml", L"Effect"}, {"UI/PanelStatus.xml", L"PyroEffect"}};
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.first);
    Engine::XmlNodePtr node = resources->getDocument(layout.first, true);
    if (layout.second != nullptr) {
      ASSERT_TRUE(node->getChild(layout.second, node));
    }
    Engine::cPyro pyro;
    pyro.loadXML(node);
    EXPECT_NE(pyro.getEffect(), nullptr);
  }
}

// Twice, with the engine shut down and started again between: the state
// objects live for the process, the views of the overlays over the level go
// with each engine run and must be made anew.
TEST_F(GameDataApplication, PlayStateLoadsLevelZeroThroughTheEngineLoop) {
  GameConfig config;
  GameConfig::install(&config);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("engine run " + std::to_string(run));
    if (run > 0) {
      engine.shutdown();
      CGameEngine::setTearingDown(false);
      Engine::cView::processDeferredDeletes();
      engine.init(0, L"", rig.backends(clock));
      ASSERT_NE(engine.getApplication(), nullptr);
      resources = Engine::getResourceManager();
    }
    cGameSounds sounds;
    Engine::cProfiles::setProp<int>(L"CurrentLevel", 0);
    engine.setLevelPath(L"");
    engine.setContinueGame(false);
    engine.changeState(&CPlayState::instance());
    // The load screen over the shipped "UI/Load.xml" and "res_log.xml": four idle
    // frames, the level on the fifth, twelve entries in four batches.
    const cLoadScreen* screen = cLoadScreen::getInstance();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getTotal(), 12u);
    EXPECT_EQ(screen->getBackViews().size(), 5u) << "two pictures, a text, a multi-line text, a particle effect";
    EXPECT_FLOAT_EQ(screen->getProgress().getMaxValue(), 100.0f);
    test::ScopedEnv frames{Engine::cApplication::FRAME_LIMIT_VARIABLE, std::string("12")};
    engine.run();
    EXPECT_EQ(cLoadScreen::getInstance(), nullptr);
    EXPECT_TRUE(CPlayState::instance().isLevelRunning());
    ASSERT_NE(getGame(), nullptr);
    EXPECT_EQ(engine.getStateCount(), 2u) << "level 0's briefing";
    ASSERT_NE(BriefState::instance()->getView(), nullptr);
    EXPECT_TRUE(BriefState::instance()->getView()->isVisible());
    ASSERT_NE(ModalTutorState::instance()->getView(), nullptr);
    EXPECT_TRUE(ModalTutorState::instance()->getView()->getOkButton().getVisibleFlag());
    for (const char* entry : {"units/hero.xml", "units/rocks.xml", "units/icons/money.jpg"}) {
      EXPECT_TRUE(resources->isKept(entry)) << entry;
    }
  }
}

// The whole level through the engine loop and the player's input only: the
// briefing passed by key strokes, the tips closed by their OK, the coins and the rocks
// clicked, the finish panel closed by its OK; the profile then has the result. The
// level's two tips come in their order: the coins' text on time, then the
// rocks' pointer tip once the coins are in the stock.
TEST_F(GameDataApplication, LevelZeroIsWonByClicksAndItsResultIsInTheProfile) {
  const auto points = test::shippedPositions();
  for (const char* name : {"level0.coins", "level0.rocks", "modal_tip.ok", "level_finish.ok"}) {
    ASSERT_TRUE(points.count(name)) << name;
  }
  // Before the sound table takes the sound system.
  delete Engine::cSound::getInstance();
  auto* sound = new NotingSound();
  GameConfig config;
  GameConfig::install(&config);
  cGameSounds sounds;
  Engine::cProfiles profiles(L"Ann");  // results and saves go to a player's profile
  Engine::cProfiles::setProp<int>(L"CurrentLevel", 0);
  engine.setLevelPath(L"");
  engine.setContinueGame(false);
  engine.changeState(&CPlayState::instance());
  frames(12);
  ASSERT_EQ(cLoadScreen::getInstance(), nullptr);
  ASSERT_EQ(engine.getStateCount(), 2u);
  ASSERT_TRUE(BriefState::instance()->getView()->isVisible());
  ASSERT_NO_FATAL_FAILURE(passBriefingByKeys());
  ASSERT_TRUE(playUntil(60, points, [] { return hudShown(); })) << "the HUD";
  ASSERT_NE(getGame(), nullptr);
  clickAt(points.at("level0.coins"));
  // The coins' timed tip at its second of tutorial time, as a text popup.
  cTutorial& tutorial = cTutorial::instance();
  ASSERT_TRUE(playUntil(90, points, [] { return textTipShown(L"Click the coins to collect them"); }))
      << "tutorial time " << tutorial.getTime() << ", pointer tip up " << bool(tutorial.getTipUnit());
  EXPECT_NEAR(tutorial.getTime(), 1.0f, 0.02f);
  // The coins bring the stock up to the rocks' price (20); only then can the
  // rocks be served, and their pointer tip comes at the next look.
  ASSERT_TRUE(playUntil(60 * 30, points, [] { return getGame()->getStock().getAmount(0) >= 20; }))
      << "money " << getGame()->getStock().getAmount(0);
  ASSERT_TRUE(playUntil(30, points, [&] { return bool(tutorial.getTipUnit()); })) << "the rocks' pointer tip";
  EXPECT_EQ(tutorial.getTipUnit()->getTypeName(), L"Rocks");
  EXPECT_TRUE(tutorial.getTipView().isVisible());
  clickAt(points.at("level0.rocks"));
  EXPECT_FALSE(tutorial.getTipUnit()) << "the click on the rocks ends the pointer tip";
  ASSERT_TRUE(playUntil(60 * 60, points, [&] { return finishShown(); }))
      << "after " << getGame()->getElapsed() << " s with money " << getGame()->getStock().getAmount(0);
  EXPECT_TRUE(CPlayState::instance().isLevelOver());
  const int medal = ::getStatusPanel()->getMedal();
  EXPECT_EQ(medal, 0) << "won in " << getGame()->getElapsed() << " s";
  EXPECT_NE(std::find(sound->played.begin(), sound->played.end(), sounds.getSound("gold_fanfars")),
            sound->played.end())
      << "the finish panel's fanfare";
  clickAt(points.at("level_finish.ok"));
  frames(5);
  EXPECT_EQ(getGame(), nullptr);
  EXPECT_EQ(Engine::cProfiles::getProp<int>(L"Level0"), 0);
  EXPECT_EQ(Engine::cProfiles::getProp<int>(L"CurrentLevel"), 1);
  EXPECT_EQ(engine.getCompletedLevel(), 0);
  EXPECT_FALSE(config.savedGameExists());
}

// Leaving in the middle of the level for the map keeps it in the save; the
// next start with the continue flag resumes it, its time (the save keeps whole
// seconds) and money, with no briefing.
TEST_F(GameDataApplication, LevelLeftForTheMapResumesFromItsSaveWithoutABriefing) {
  const auto points = test::shippedPositions();
  GameConfig config;
  GameConfig::install(&config);
  cGameSounds sounds;
  Engine::cProfiles profiles(L"Ann");  // results and saves go to a player's profile
  Engine::cProfiles::setProp<int>(L"CurrentLevel", 0);
  engine.setLevelPath(L"");
  engine.setContinueGame(false);
  engine.changeState(&CPlayState::instance());
  frames(12);
  ASSERT_NE(BriefState::instance()->getView(), nullptr) << "one game per test process";
  pressKey(1);  // Escape skips the briefing
  ASSERT_FALSE(BriefState::instance()->getView()->isVisible());
  ASSERT_TRUE(playUntil(60, points, [] { return hudShown(); }));
  clickAt(points.at("level0.coins"));
  ASSERT_NE(getGame(), nullptr);
  const int32_t startMoney = getGame()->getStock().getAmount(0);
  ASSERT_TRUE(playUntil(60 * 30, points, [&] { return getGame()->getStock().getAmount(0) > startMoney; }))
      << "the coins reach the stock";
  const float elapsed = getGame()->getElapsed();
  const int32_t money = getGame()->getStock().getAmount(0);
  engine.setFromMainMenu(false);  // as the in-game menu's Map leaves: no continue question at once
  engine.changeState(CMapState::instance());
  frames(2);
  EXPECT_EQ(getGame(), nullptr);
  EXPECT_TRUE(config.savedGameExists());
  // The shipped map: four levels on each of pages 0 and 1, level 0 selected
  // under the node effect.
  const cMap* map = CMapState::instance()->getMap();
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->getNodes(0).size(), 4u);
  EXPECT_EQ(map->getNodes(1).size(), 4u);
  EXPECT_TRUE(map->getNodes(2).empty());
  EXPECT_NE(map->getNodeEffect(), nullptr);
  EXPECT_NE(map->getNodes(0)[0]->getEffect(), nullptr);
  EXPECT_EQ(map->getNodes(0)[1]->getEffect(), nullptr);

  engine.setContinueGame(true);
  engine.changeState(&CPlayState::instance());
  // The first frame with the level: at most one frame of it has run.
  ASSERT_TRUE(playUntil(60, points, [] { return getGame() != nullptr; }));
  EXPECT_GE(getGame()->getElapsed(), std::ceil(elapsed));
  EXPECT_LE(getGame()->getElapsed(), std::ceil(elapsed) + 0.017f);
  EXPECT_EQ(getGame()->getStock().getAmount(0), money);
  frames(10);
  EXPECT_EQ(engine.getStateCount(), 1u) << "no briefing";
  EXPECT_FALSE(BriefState::instance()->getView() != nullptr && BriefState::instance()->getView()->isVisible());
  EXPECT_EQ(Engine::cProfiles::getProp<int>(L"CurrentLevel"), 0);
  engine.changeState(CMapState::instance());  // before the profile store goes
}

TEST_F(GameDataApplication, ConfigurationSoundsAndBothLevelsStart) {
  GameConfig config;
  GameConfig::install(&config);
  EXPECT_EQ(config.MapSize, cPoint(33, 25)) << "the settings store's 1024 x 768";
  cGameSounds sounds;
  Engine::XmlNodeList declared;
  resources->getDocument("GameSounds.xml", true)->getChildren(declared);
  EXPECT_EQ(declared.size(), 24u);
  for (const Engine::XmlNodePtr& entry : declared) {
    const std::string id = Engine::toNarrow(entry->getAttribute(L"id"));
    EXPECT_TRUE(sounds.getSound(id)) << id;
  }
  CGameEngine::instance().setLevelPath(L"");
  const size_t unitCounts[] = {4, 15};  // the buildings and the base's heroes
  for (int level : {0, 1}) {
    SCOPED_TRACE(level);
    cTutorial::instance().reset();
    CPlayState::instance().makeRootView();
    CPlayState::instance().getLevelView()->show();
    {
      Game game;
      game.startLevel(level);
      game.initLevelView();
      game.spawnHeroes();
      EXPECT_EQ(game.getUnitsByType().size(), unitCounts[level]);
      ASSERT_TRUE(game.getBase());
      EXPECT_NE(game.getBase()->getView(), nullptr);
    }
    Engine::cView::processDeferredDeletes();
    UnitViewDescCache::instance().clear();
    CPlayState::instance().releaseRootView();
    Engine::cView::processDeferredDeletes();
    cTutorial::instance().reset();
    cTutorial::instance().releaseView();
    TooltipManager::releaseViews();
  }
}

} // namespace
