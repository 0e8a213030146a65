// The won level's panel as its dialog state shows it, over a recording sound
// system and the stand-in status panel's medal: fanfare, prize slot, caption
// and bonus effects per medal; the line of a level whose result is not kept,
// by its reason; the "Prizes" list of five, one and no entries; closing by OK
// and by Escape; one panel at a time; a layout without a
// required control.
#include "game/scene/LevelFinishPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileSystem.h"
#include "engine/core/String.h"
#include "engine/platform/DataFileRefusal.h"
#include "engine/platform/Sound.h"
#include "engine/ui/ButtonPrototype.h"
#include "engine/ui/Text.h"
#include "game/model/Game.h"
#include "game/scene/GameSounds.h"
#include "game/scene/PathPyro.h"
#include "game/scene/StatusPanel.h"
#include "game/states/DialogState.h"
#include "game/states/GameEngine.h"
#include "game/states/PlayedLevel.h"
#include "support/ScopedEnv.h"
#include "support/SoundFixtures.h"
#include "support/UiInputRig.h"
#include "support/game/LevelRig.h"
#include "support/game/StatusPanelLayout.h"

namespace {

// Notes each one-shot sound instead of playing it, so a test can compare the exact resources and
// their number.
class FanfareRecordingSound : public Engine::cSound {
public:
  void playSoundOnce(const Engine::SoundResourcePtr& sound) override { played.push_back(sound); }
  std::vector<Engine::SoundResourcePtr> played;
};

// An empty state for the bottom of the stack. With it in place a closed dialog leaves a state
// count of 1, which tells one pop from two.
class BaseState : public CGameState {
public:
  void Init() override {}
  void Cleanup() override {}
  void Pause() override {}
  void Resume() override {}
  void Update(CGameEngine&) override {}
};

using FinishState = CDialogState<cLevelFinishPanel>;

// Position decides the medal: entry 0 is gold, 1 silver and 2 no medal. Colours are written alpha
// first, so FFFF0000 is read as red 1, green 0, blue 0, alpha 1.
const char* const kPrizes =
    "<Prizes><P Name=\"Gold\" Color=\"FFFF0000\"/><P Name=\"Silver\" Color=\"FF00FF00\"/>"
    "<P Name=\"None\" Color=\"FF0000FF\"/></Prizes>";

// Callers vary just the prize list and the controls; the effects and sounds stay the same for
// every test.
test::GameDataFiles panelFiles(const std::string& prizes, const std::string& controls) {
  test::GameDataFiles files;
  files.extra.emplace_back("UI/PanelLevelFinish.xml", "<Panel>" + controls + prizes + "</Panel>");
  files.extra.emplace_back("Effects/BonusEffect.xml", "<Pyro pyro_file=\"fire.ptfx\" Speed=\"10\"/>");
  files.extra.emplace_back("Effects/BonusEffectGold.xml", "<Pyro pyro_file=\"fire.ptfx\" Speed=\"20\"/>");
  files.extra.emplace_back("GameSounds.xml",
                           "<Sounds><S id=\"gold_fanfars\" path=\"a.wav\"/><S id=\"silver_fanfars\" path=\"b.wav\"/>"
                           "<S id=\"simple_fanfars\" path=\"c.wav\"/></Sounds>");
  files.extra.emplace_back("fire.ptfx", "<effect version=\"1\"/>");
  for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
    // The letter of the name sets the length, 0.1 for a.wav, 0.2 for b.wav and 0.3 for c.wav, so
    // the three fanfares are different sounds.
    files.extra.emplace_back(name, test::squareWav(44100, 0.1 * (name[0] - 'a' + 1), 4000));
  }
  return files;
}

// The four tagged controls are all required by the panel. The deep value of 40 on PrizeProto is
// the base for the bonus effects, which are expected at 41.
const char* const kControls =
    "<OkButton Class=\"btn\" Tag=\"OkButton\" Visible=\"1\" Enable=\"1\"/>"
    "<PrizeProto Class=\"p\" Tag=\"PrizeProto\" deep=\"40\"/><PrizeText Class=\"t\" Tag=\"PrizeText\"/>"
    "<NotKeptText Class=\"t\" Tag=\"NotKeptText\"/>";

class LevelFinishPanelTest : public testing::Test {
protected:
  // The level's files have to exist before the level starts, and game_ refers to what start()
  // returns, so level_ is declared ahead of game_.
  explicit LevelFinishPanelTest(const std::string& prizes = kPrizes) : level_(test::withLevelLayouts(panelFiles(prizes, kControls))), game_(level_.start()) {
    test::writeStatusPanelLayout();
    sound_ = std::make_unique<FanfareRecordingSound>();
    sounds_ = std::make_unique<cGameSounds>();
    // The dialog state is one shared instance, so its three flags are set for every test and not
    // left to whatever ran before.
    FinishState::instance()->setHideOnPause(false);
    FinishState::instance()->setPopOnClose(true);
    FinishState::instance()->setEscapeCloses(true);
    engine().changeState(&base_);
  }
  // Teardown runs from the top down: states first, then a frame that lets go of the closed
  // dialogs, then the sounds ahead of the sound system, and the status panel while the level view
  // it was built on still exists.
  ~LevelFinishPanelTest() override {
    while (engine().getStateCount() > 0) engine().popState();
    ui_.frame();
    sounds_.reset();
    sound_.reset();
    panel_.reset();
    level_.stop();
  }
  static CGameEngine& engine() { return CGameEngine::instance(); }

  // Pushes the panel's state and opens it, as the play state does.
  // The status panel's medal comes from the level's clock: gold up to 60 s,
  // silver up to 120 s, then none; -1 before the first evaluation.
  cLevelFinishPanel& open(int medal) {
    // Without this reset, the assignment below would build the new status panel while the old one
    // is still alive. A new panel starts at medal -1, which is what open(-1) relies on.
    panel_.reset();
    panel_ = std::make_unique<cStatusPanel>(level_.levelView);
    if (medal >= 0) {
      // Each time lies well inside its medal's band: 30 is below 60, 90 is between 60 and 120, and
      // 200 is past 120.
      const float elapsed = medal == 0 ? 30.0f : medal == 1 ? 90.0f : 200.0f;
      EXPECT_LT(game_.getElapsed(), elapsed) << "the clock only runs forward";
      // The step is the time still missing, so a single update gets there: with the clock at 30
      // and 90 wanted, it is 60. A test that opens several panels must therefore ask for medals in
      // the order 0, 1, 2.
      ui_.timer->step = elapsed - game_.getElapsed();
      game_.update();
      panel_->updateMedal();
    }
    EXPECT_EQ(panel_->getMedal(), medal);
    engine().pushState(FinishState::instance());
    // The dialog is fetched after the push and belongs to the state, so the returned reference is
    // good only until the state is popped; tests take a new one from each call.
    cLevelFinishPanel& panel = *FinishState::instance()->getDialog();
    panel.show();
    return panel;
  }
  // Bonus effects are direct children of the panel and are told from its controls by their type;
  // for any other view the cast gives null and adds nothing.
  size_t bonusEffects(const cLevelFinishPanel& panel) const {
    size_t count = 0;
    for (Engine::cView* child : panel.getChildren()) count += dynamic_cast<cPathPyro*>(child) != nullptr ? 1 : 0;
    return count;
  }

  // Declared first so that the dummy audio driver is chosen before any sound object is made, and
  // restored after all of them are gone.
  test::ScopedEnv driver_{"SDL_AUDIODRIVER", std::string("dummy")};
  test::UiInputRig ui_;
  test::LevelRig level_;
  Game& game_;
  std::unique_ptr<cStatusPanel> panel_;
  std::unique_ptr<FanfareRecordingSound> sound_;
  std::unique_ptr<cGameSounds> sounds_;
  // As the last member this is destroyed first, while the engine holds just a pointer to it; that
  // is why the destructor body pops every state.
  BaseState base_;
};

} // namespace

// A medal not yet evaluated (-1) must give the same result as no medal (2). The rows run in clock
// order, and -1 can stand last because it leaves the clock alone.
TEST_F(LevelFinishPanelTest, MedalChoosesFanfarePrizeCaptionAndBonusEffects) {
  const struct {
    int medal;
    const char* fanfare;
    const wchar_t* caption;
    Engine::cColor color;
    size_t effects;
  } cases[] = {{0, "gold_fanfars", L"Gold", {1, 0, 0, 1}, 2},
               {1, "silver_fanfars", L"Silver", {0, 1, 0, 1}, 2},
               {2, "simple_fanfars", L"None", {0, 0, 1, 1}, 0},
               {-1, "simple_fanfars", L"None", {0, 0, 1, 1}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.medal);
    sound_->played.clear();
    cLevelFinishPanel& panel = open(c.medal);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.isEnabled());
    // Comparing whole lists also fails on a second fanfare or on none.
    EXPECT_EQ(sound_->played, (std::vector<Engine::SoundResourcePtr>{sounds_->getSound(c.fanfare)}));
    EXPECT_TRUE(panel.getPrizeProto()->getVisibleFlag());
    EXPECT_TRUE(panel.getPrizeText()->getVisibleFlag());
    EXPECT_EQ(panel.getPrizeText()->getText(), c.caption);
    const Engine::cColor& color = panel.getPrizeText()->getColor();
    // Alpha is left out of the comparison. The channels are 00 or FF in the file, so they come out
    // as exactly 0 or 1 and need no tolerance.
    EXPECT_EQ(std::vector<float>({color.r, color.g, color.b}), std::vector<float>({c.color.r, c.color.g, c.color.b}));
    ASSERT_EQ(bonusEffects(panel), c.effects);
    for (Engine::cView* child : panel.getChildren()) {
      if (auto* effect = dynamic_cast<cPathPyro*>(child)) { EXPECT_FLOAT_EQ(effect->getDeep(), panel.getPrizeProto()->getDeep() + 1.0f); }
    }
    // The pop and the frame clear the panel away before the next row; a second panel cannot be
    // built while one exists.
    engine().popState();
    ui_.frame();
  }
}

// The played level's record decides the line: none for a recorded level, its
// reason's for any other; a recorded level after one that was not shows none.
TEST_F(LevelFinishPanelTest, UnrecordedLevelSaysWhyItsResultIsNotKept) {
  using Why = cPlayedLevel::Unrecorded;
  const struct {
    const char* name;
    Why why;
    const wchar_t* line;
  } cases[] = {{"recorded", Why::None, nullptr},
               {"no player", Why::NoPlayer, L"Result not kept: no player"},
               {"a saved game", Why::SavedGame, L"Result not kept: saved game"},
               {"a locked level", Why::Locked, L"Result not kept: level locked"},
               {"no map level", Why::NotOnMap, L"Result not kept: not a map level"},
               {"a file not found", Why::NotFound, L"Result not kept: level not found"},
               {"a file outside the data folder", Why::OutsideData, L"Result not kept: level outside data"},
               {"recorded again", Why::None, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A recorded level gets map index 1 and any other gets -1, so index, flag and reason agree in
    // every row.
    const bool recorded = c.why == Why::None;
    cPlayedLevel::instance().nameOnCommandLine(
        {L"Levels/n1.xml", recorded ? 1 : -1, recorded, cPlayedLevel::Way::CommandLine, c.why});
    cPlayedLevel::instance().startFresh();
    // Medal -1 keeps the clock out of this test, which is why each row expects the caption None
    // whatever the reason is.
    cLevelFinishPanel& panel = open(-1);
    EXPECT_EQ(panel.getNotKeptText()->getVisibleFlag(), c.line != nullptr);
    // A hidden line must also be empty; the last row follows six unrecorded levels and would show
    // a text left over from them.
    EXPECT_EQ(panel.getNotKeptText()->getText(), c.line != nullptr ? c.line : L"");
    EXPECT_EQ(panel.getPrizeText()->getText(), L"None") << "the prize as for any level";
    engine().popState();
    ui_.frame();
  }
  // The played level is a shared instance, so it is reset here to keep the last row from reaching
  // later tests.
  cPlayedLevel::instance().reset();
}

TEST_F(LevelFinishPanelTest, OkAndEscapeBothCloseAndPop) {
  cLevelFinishPanel& panel = open(1);
  // The signal is raised directly with the button as its sender, so the test does not depend on
  // where the layout puts the button.
  panel.getOkButton()->clickSignal(panel.getOkButton());
  EXPECT_EQ(engine().getStateCount(), 1u);
  ui_.frame();
  open(2);
  // The key is held for one frame and released for the next, which gives the panel a complete
  // stroke.
  ui_.devices->key(1, true);
  ui_.frame();
  ui_.devices->key(1, false);
  ui_.frame();
  EXPECT_EQ(engine().getStateCount(), 1u);
}

TEST_F(LevelFinishPanelTest, OnePanelAtATime) {
  cLevelFinishPanel& panel = open(0);
  try {
    // The constructor throws, so no destructor runs for this object, and the refusal must leave
    // the registered instance pointing at the first panel.
    cLevelFinishPanel second(nullptr);
    ADD_FAILURE() << "a second panel was built";
  } catch (const std::string& text) {
    EXPECT_EQ(text, "Object already exist.");
  }
  EXPECT_EQ(cLevelFinishPanel::getInstance(), &panel);
}

TEST(LevelFinishPanelPrizesTest, FirstThreeEntriesAreReadAndMissingOnesStayEmpty) {
  const struct {
    const char* prizes;
    std::vector<std::wstring> names;
  } cases[] = {
      {"<Prizes><P Name=\"a\"/><P Name=\"b\"/><P Name=\"c\"/><P Name=\"d\"/><P Name=\"e\"/></Prizes>", {L"a", L"b", L"c"}},
      {"<Prizes><A Name=\"a\" Color=\"FF102030\"/></Prizes>", {L"a", L"", L""}},
      {"", {L"", L"", L""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prizes);
    // Declared before the panel so that the configuration outlives it. No state or level is needed
    // here, since the names are read while the panel is built.
    test::GameConfigRig data(panelFiles(c.prizes, kControls));
    cLevelFinishPanel panel(nullptr);
    std::vector<std::wstring> names;
    for (int i = 0; i < cLevelFinishPanel::PRIZE_COUNT; ++i) names.push_back(panel.getPrizeName(i));
    EXPECT_EQ(names, c.names);
    // Slot 1 has no colour in any row: the first row names it "b" but gives no Color, and the
    // other two have no second entry.
    EXPECT_EQ(panel.getPrizeColor(1).a, 0.0f) << "an empty slot has the colour of all zeros";
  }
}

TEST(LevelFinishPanelLayoutTest, MissingControlNamesItAndTheFile) {
  for (const char* missing : {"OkButton", "PrizeProto", "PrizeText", "NotKeptText"}) {
    SCOPED_TRACE(missing);
    std::string controls = kControls;
    const std::string tag = std::string("Tag=\"") + missing + "\"";
    // Only the tag is renamed; the element stays, so the panel must look controls up by tag.
    // Searching for the quoted attribute keeps the element name, which is the same word, from
    // matching first.
    controls.replace(controls.find(tag), tag.size(), "Tag=\"Other\"");
    // The prize list is left out on purpose: it is optional, so the missing control is the one
    // cause of the error.
    test::GameConfigRig data(panelFiles("", controls));
    try {
      cLevelFinishPanel panel(nullptr);
      ADD_FAILURE() << "no error";
    } catch (const Engine::cDataFileRefusal& error) {  // damaged data: a restart would meet it again
      EXPECT_NE(error.find(missing), std::string::npos) << error;
      EXPECT_NE(error.find("UI/PanelLevelFinish.xml"), std::string::npos) << error;
    }
  }
}
