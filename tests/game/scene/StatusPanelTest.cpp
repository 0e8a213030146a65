// The heads-up panel over a small level and a test layout: the medal and its
// indicators, the clock, the category slots with their effects, the counters
// and their flashes, the aim buttons' arrows and the layout errors.
#include "game/scene/StatusPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/FileSystem.h"
#include "engine/core/String.h"
#include "engine/platform/DataFileRefusal.h"
#include "engine/core/TextUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonPrototype.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/ProgressFloat.h"
#include "engine/ui/Pyro.h"
#include "engine/ui/Text.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/TutorialTip.h"
#include "game/scene/ArrowHint.h"
#include "game/scene/GoalArrow.h"
#include "game/scene/TutorTipView.h"
#include "game/scene/Tutorial.h"
#include "host/FakeClock.h"
#include "support/ErrorLog.h"
#include "support/FakeFrameSource.h"
#include "support/ParticleGraphics.h"
#include "support/StepTimer.h"
#include "support/game/LevelRig.h"
#include "support/game/StatusPanelLayout.h"

namespace {

using Engine::cVector2;

// House has three upgrade levels and a view matrix with a row for each, so a house can be raised
// from 0 to 1, the level house() sets as its target. The arrow and tip files are for the
// held-button test, which raises goal arrows and shows a tutorial tip.
test::GameDataFiles statusLevelFiles() {
  test::GameDataFiles files;
  files.resources = "<Resources><R Name=\"Money\"/><R Name=\"Steel\"/></Resources>";
  files.units = "<Units><Unit Name=\"House\" Category=\"mill\"><Upgrades><L/><L/><L/></Upgrades></Unit></Units>";
  files.extra.emplace_back("Units/House.xml",
                           "<D upgradeButtonOffset=\"-1000 -1000\"><ViewStates><S Name=\"idle\" size=\"1 1\"/></ViewStates>"
                           "<UpStatesMatrix><R idle=\"idle\"/><R idle=\"idle\"/><R idle=\"idle\"/></UpStatesMatrix></D>");
  files.extra.emplace_back("UI/GoalArrow.xml", "<Arrow Visible=\"1\" PointerPeriod=\"1\"/>");
  files.extra.emplace_back("UI/ModalTutorView.xml", "<Tip/>");
  files.extra.emplace_back("Common/upgradeIndicators.xml", "<I><P/><P/><P/></I>");
  return test::withLevelLayouts(files);
}

// A flash the particle kit plays for half a second: one emitter, no texture.
const char* const kFlashEffect = "<effect version=\"1\"><emitter name=\"flash\" rate=\"20\" life=\"0.1\"/></effect>";
// Half a second is two frames of the fixture's 0.25 s timer. The same attribute text goes into the
// layout's resource flash and into both completion effect files, so it has to stay a plain
// attribute list that fits inside an opening tag.
const std::string kFiniteFlash = "pyro_file=\"Effects/flash.ptfx\" LiveTime=\"0.5\"";

// The layout with its resource flash given these attributes.
std::string withFlash(std::string layout, const std::string& flash) {
  // This has to match the attribute in the test layout character for character. A layout without
  // it comes back unchanged, which the error cases rely on, since their tiny layouts have no flash
  // at all.
  const std::string refused = "pyro_file=\"Effects/none.pyro\"";
  const size_t at = layout.find(refused);
  if (at != std::string::npos) layout.replace(at, refused.size(), flash);
  return layout;
}

// A missing view and a view of another class both end in the placeholder text, because
// dynamic_cast of a null pointer gives null. A wrong tag therefore shows up as a readable mismatch
// in the expectation instead of a crash.
std::wstring textOf(Engine::cControl* control) {
  if (auto* text = dynamic_cast<Engine::cText*>(control)) return text->getText();
  if (auto* text = dynamic_cast<Engine::cMultiText*>(control)) return text->getText();
  return L"<no text>";
}

// Holds a started level and at most one panel at a time. A test sets the target times first, where
// they matter, then calls make(), adds houses, lets the game build its aims and has the panel take
// them over. The panel is owned through a raw pointer, so a test that deletes it must also set the
// pointer to null.
class StatusPanelTest : public testing::Test {
protected:
  StatusPanelTest() : level(statusLevelFiles()), game(level.start()) {
    test::errorLogText();
    level.levelView->enable();
  }
  // The order matters. Goal arrows have the panel as their parent, so they go before it; the
  // deferred deletes then run while the level and the graphics still exist, since members are
  // destroyed after this body. The effect file cache is static and would carry the flash file over
  // into the next test. Deleting a null panel, as after a failed load, does nothing.
  ~StatusPanelTest() override {
    cGoalArrow::removeAll();
    delete panel;
    Engine::cView::processDeferredDeletes();
    Engine::cPyro::clearEffectFileCache();
  }

  // The panel over layout, its resource flash and both completion effects
  // given the attributes flash.
  // After the panel's frame: the clock reads the game's time and the medal's
  // indicators show what can still be won.
  void expectClockAndMedal(cStatusPanel& made, int medal) {
    made.update();
    EXPECT_EQ(medal, made.getMedal());
    // The clock rounds up to whole seconds: at 1.25 s elapsed it reads 00:02, and at exactly 1 s
    // it still reads 00:01.
    EXPECT_EQ(Engine::formatTime(std::ceil(game.getElapsed())), textOf(made.findSubView(L"TimeText")));
    // Gold (0) shows both target times, silver (1) shows the silver one alone, and 2 shows
    // neither, because nothing can be won any more.
    EXPECT_EQ(medal == 0, made.findSubView(L"PerfectGoldTimeText")->getVisibleFlag());
    EXPECT_EQ(medal < 2, made.findSubView(L"PerfectSilverTimeText")->getVisibleFlag());
  }

  // Writes the layout, the particle file and the two completion effects before the constructor
  // runs, since that is where they are read. Calling it again while a panel is alive would make
  // the constructor throw, so a test that wants a second panel deletes the first one.
  cStatusPanel& make(const std::string& layout = test::statusPanelLayout(), const std::string& flash = kFiniteFlash) {
    test::writeStatusPanelLayout(withFlash(layout, flash));
    Engine::writeTextFile("Effects/flash.ptfx", Engine::toWide(kFlashEffect));
    for (const char* file : {"Effects/CompleteTaskEffect.xml", "Effects/CompleteSubTaskEffect.xml"}) {
      Engine::writeTextFile(file, L"<Effect " + Engine::toWide(flash) + L"/>");
    }
    // If the constructor throws, the assignment doesn't happen and panel stays null, so the
    // fixture's destructor has nothing to delete.
    panel = new cStatusPanel(level.levelView);
    return *panel;
  }

  // A house whose aim (reach level 1) is in category, done or not.
  UnitPtr house(const std::string& category, bool done = false) {
    // The houses stand in row 2 at columns 1, 3, 5 and so on, and the counter runs on for the
    // whole test, so no two share a cell. A done house starts at level 1, which already meets its
    // target; an open one starts at 0.
    const UnitPtr unit = level.add(L"House", done ? 1 : 0, cPoint(1 + static_cast<int>(houses++) * 2, 2));
    unit->setTargetType(1);
    unit->setTargetLevel(1);
    unit->setGoalCategory(category);
    return unit;
  }

  // The pyro children of the panel beyond its three prototypes.
  int flashes() const {
    // The prototypes are pyros and children of the panel too, so they are left out by pointer.
    // What remains are the copies made for gains and finished aims, whether visible or not. The
    // panel must exist when this is called.
    int count = 0;
    for (Engine::cView* child : panel->getChildren()) {
      auto* pyro = dynamic_cast<Engine::cPyro*>(child);
      count += pyro != nullptr && pyro != panel->getResourceFlash() && pyro != panel->getCompleteTaskEffect() &&
               pyro != panel->getCompleteSubTaskEffect();
    }
    return count;
  }

  // Loads a level description with nothing but the two target times, in seconds. The tests call it
  // before make(), so that the panel finds the times in place.
  void setTimes(float gold, float silver) {
    game.loadLevelXML(test::parseXml("<Level><MetaData GoldTime=\"" + std::to_string(gold) + "\" SilverTime=\"" +
                                     std::to_string(silver) + "\"/></Level>"));
  }

  // Members are built in this order: the level must exist before game can refer to what
  // level.start() returned, and the clock before the timer that holds it. Moving a line here
  // changes what the constructor's initialisers can use.
  test::LevelRig level;
  Game& game;
  test::ParticleGraphics graphics;  // the flashes' particle library
  host::FakeClock clock;
  // One game.update() moves the game on by this step, so four make a second. Quarter seconds add
  // up exactly in a float, which lets a test land precisely on a target time.
  test::StepTimer timer{clock, 0.25f};
  cStatusPanel* panel = nullptr;
  unsigned houses = 0;
};

} // namespace

TEST_F(StatusPanelTest, LoadsItsLayoutAndIsTheOnlyOne) {
  cStatusPanel& made = make();
  EXPECT_EQ(&made, getStatusPanel());
  EXPECT_TRUE(made.getVisibleFlag());
  EXPECT_EQ(3u, made.getAimSlots().size());
  EXPECT_EQ(cVector2(10, 100), made.getFirstAimOffset());
  EXPECT_EQ(L"Ex", made.getGoalCategories().at("x"));
  EXPECT_EQ(L"Why", made.getGoalCategories().at("y")) << "a repeated id keeps the last text";
  // The colour in the layout is written in hexadecimal bytes and read as fractions: 0x40 is 64 /
  // 255, about 0.251, and 0x80 is 128 / 255, about 0.502.
  EXPECT_NEAR(0x40 / 255.0, made.getSilverColor().r, 1e-6);
  EXPECT_NEAR(0x80 / 255.0, made.getSilverColor().a, 1e-6);
  // The refusal arrives as a plain character pointer, unlike the layout errors further down, which
  // are string objects. A handler for those would not catch it.
  try {
    cStatusPanel second(level.levelView);
    FAIL() << "a second panel";
  } catch (const char* error) {
    EXPECT_STREQ("Object already exist.", error);
  }
  EXPECT_EQ(&made, getStatusPanel());
  // Deleting the panel must also take it out of the global lookup. The pointer is cleared so that
  // the fixture's destructor doesn't delete it a second time.
  delete panel;
  panel = nullptr;
  EXPECT_EQ(nullptr, getStatusPanel());
}

TEST_F(StatusPanelTest, LayoutErrorsNameWhatIsMissing) {
  struct Case {
    const char* name;
    std::string layout;
    const char* error;
    // False leaves the kind of error unchecked; it doesn't demand that the error is something
    // else. The expectation below runs only for true.
    bool refused;  // as a data file (the text names it)
  };
  const Case cases[] = {
      {"no Aim", "<Panel><Resources Class=\"form\" Tag=\"Resources\"/></Panel>", "Aim not found.", false},
      // The game's data is damaged: a restart would meet it again.
      {"no Resources", "<Panel><Aim/></Panel>", "Resources not found in UI/PanelStatus.xml.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from a text that no case expects makes a load that throws nothing fail in the
    // comparison.
    std::string error = "no error";
    bool refused = false;
    // Handlers are tried in order, so the refusal comes first: if the plain string handler could
    // also take a refusal, it would win from there and refused would stay false.
    try {
      make(c.layout);
    } catch (const Engine::cDataFileRefusal& refusal) {
      error = refusal;
      refused = true;
    } catch (const Engine::cString<std::string>& text) {
      error = text;
    }
    EXPECT_EQ(c.error, error);
    if (c.refused) EXPECT_TRUE(refused) << "not refused as a data file";
    EXPECT_EQ(nullptr, getStatusPanel()) << "a failed panel is not the panel";
  }
}

TEST_F(StatusPanelTest, MedalFollowsTheTargetTimes) {
  setTimes(1.0f, 2.0f);
  ASSERT_FLOAT_EQ(2.0f, game.getSilverTime());
  cStatusPanel& made = make();
  made.enable();
  // Before the panel's first frame there is no medal yet, which -1 stands for; 0 would already
  // mean gold.
  EXPECT_EQ(-1, made.getMedal());
  auto* bar = dynamic_cast<Engine::cProgressFloat*>(made.findSubView(L"TimeProgress"));
  Engine::cControl* silverText = made.findSubView(L"PerfectSilverTimeText");
  struct Step {
    int frames;  // of 0.25 s before the panel's frame
    int medal;
  };
  // elapsed 0, 1 (= gold), 1.25, 2 (= silver), 2.25
  const Step steps[] = {{0, 0}, {4, 0}, {1, 1}, {3, 1}, {1, 2}};
  for (const Step& step : steps) {
    for (int i = 0; i < step.frames; ++i) game.update();
    SCOPED_TRACE(game.getElapsed());
    expectClockAndMedal(made, step.medal);
    // The bar runs down from the silver time: at 1.25 s it holds 2 - 1.25 = 0.75. Once silver is
    // lost its value isn't checked.
    if (step.medal < 2) {
      EXPECT_FLOAT_EQ(2.0f - game.getElapsed(), bar->getValue());
    }
  }
  EXPECT_FLOAT_EQ(2.0f, bar->getMaxValue());
  EXPECT_EQ(L"00:02", textOf(silverText));
}

// The clock the player reads and the medal agree at the gold and silver times:
// a clock showing the gold time still has gold, one second more has not.
TEST_F(StatusPanelTest, ClockAndMedalAgreeAroundTheTargetTimes) {
  setTimes(16.0f, 20.0f);
  cStatusPanel& made = make();
  made.enable();
  const struct {
    float elapsed;
    const wchar_t* clock;
    int medal;
  } cases[] = {
      {0.0f, L"00:00", 0},  {15.4f, L"00:16", 0}, {16.0f, L"00:16", 0}, {16.4f, L"00:17", 1},
      {19.9f, L"00:20", 1}, {20.0f, L"00:20", 1}, {20.1f, L"00:21", 2},
  };
  for (const auto& c : cases) {
    // The step is set to just what is missing to the next moment, for example 15.4 from 0 and then
    // about 0.6 to reach 16. The first case needs no step, so the game isn't updated for it.
    timer.step = c.elapsed - game.getElapsed();
    if (timer.step > 0.0f) game.update();
    SCOPED_TRACE(game.getElapsed());
    made.update();
    const std::wstring clock = textOf(made.findSubView(L"TimeText"));
    EXPECT_EQ(c.clock, clock);
    EXPECT_EQ(c.medal, made.getMedal());
    // What the player compares: the clock against the times the panel shows.
    const int byClock = clock <= L"00:16" ? 0 : clock <= L"00:20" ? 1 : 2;
    EXPECT_EQ(byClock, made.getMedal());
  }
  EXPECT_EQ(L"00:20", textOf(made.findSubView(L"PerfectSilverTimeText")));
}

// A layout may give the clock without its bar: the clock and the medal's
// indicators follow the time all the same.
TEST_F(StatusPanelTest, ClockWithoutItsBarFollowsTheTimeAndTheMedal) {
  std::string layout = test::statusPanelLayout();
  const std::string bar = "<Bar Class=\"progressfloat\" Tag=\"TimeProgress\" position=\"200 20\" size=\"100 10\"/>";
  // The search text has to match the layout exactly; if it doesn't, stop here, as erasing at npos
  // would throw.
  ASSERT_NE(std::string::npos, layout.find(bar));
  layout.erase(layout.find(bar), bar.size());
  setTimes(1.0f, 2.0f);
  cStatusPanel& made = make(layout);
  made.enable();
  ASSERT_EQ(nullptr, made.findSubView(L"TimeProgress"));
  Engine::cControl* goldPicture = made.findSubView(L"PerfectGoldPicture");
  // Remembered before the first frame, since with a bar the medal update would move this picture
  // along it.
  const cVector2 laidOut = goldPicture->getPosition();
  // elapsed 0, 1.25 (past gold), 2.25 (past silver)
  const struct {
    int frames;
    int medal;
  } steps[] = {{0, 0}, {5, 1}, {4, 2}};
  for (const auto& step : steps) {
    for (int i = 0; i < step.frames; ++i) game.update();
    SCOPED_TRACE(game.getElapsed());
    expectClockAndMedal(made, step.medal);
    EXPECT_EQ(laidOut, goldPicture->getPosition()) << "no bar to place the gold indicator on";
  }
}

TEST_F(StatusPanelTest, GoldIndicatorStandsWhereTheBarReachesTheGoldTime) {
  setTimes(30.0f, 120.0f);
  cStatusPanel& made = make();
  // Called directly, without enabling the panel or running a frame, so the medal and the
  // indicators come from this call alone.
  made.updateMedal();
  ASSERT_EQ(0, made.getMedal());
  // The bar is centred at x = 200 and 100 wide, so it spans 150 to 250. A quarter of the silver
  // time is left of the gold mark, which puts the mark at 150 + 25; its y is the bar's own.
  Engine::cControl* goldText = made.findSubView(L"PerfectGoldTimeText");
  // 200 + 100 / 2 - (1 - 30 / 120) x 100
  EXPECT_EQ(cVector2(175, 20), goldText->getPosition());
  EXPECT_EQ(cVector2(175, 20), made.findSubView(L"PerfectGoldPicture")->getPosition());
  EXPECT_EQ(L"00:30", textOf(goldText));
  EXPECT_NEAR(0x10 / 255.0, goldText->getColor().r, 1e-6);
  EXPECT_EQ(cVector2(300, 30), made.findSubView(L"PerfectSilverTimeText")->getPosition());
}

TEST_F(StatusPanelTest, ClockWritesOnlyWhenTheTimeChanged) {
  cStatusPanel& made = make();
  Engine::cControl* clockText = made.findSubView(L"TimeText");
  made.updateTime();  // the first always writes
  EXPECT_EQ(L"00:00", textOf(clockText));
  // The marker makes a write visible: if updateTime() wrote the unchanged 00:00 again, the marker
  // would be gone.
  dynamic_cast<Engine::cText*>(clockText)->setText(L"mark");
  made.updateTime();
  EXPECT_EQ(L"mark", textOf(clockText));
  // A disabled panel's frame leaves the clock alone.
  game.update();
  // The game has moved on to 0.25 s, so an enabled panel would now write 00:01.
  made.disable();
  made.update();
  EXPECT_EQ(L"mark", textOf(clockText));
}

TEST_F(StatusPanelTest, SlotsFollowTheCategoriesInByteOrder) {
  cStatusPanel& made = make();
  house("y");
  const UnitPtr x1 = house("x");
  const UnitPtr x2 = house("x");
  house("z", true);
  // Two steps in this order: the game collects the aims from its units, then the panel sorts them
  // into slots. Reversed, the panel would fill its slots from the aims as they were before these
  // houses.
  game.buildAims();
  made.updateAims();
  EXPECT_EQ((std::vector<std::string>{"x", "y", "z"}), made.getSlotCategories());
  EXPECT_EQ(0, flashes()) << "the first fill plays nothing";
  const struct {
    const wchar_t* desc;
    const wchar_t* open;
    bool ready;
  } expected[] = {{L"Ex", L"2", false}, {L"Why", L"1", false}, {L"", L"0", true}};
  // The houses were added as y, x, x, z, yet x comes first. Slots stand 40 apart, at y = 100, 140
  // and 180, and each button carries its slot index. The count is written even though its text
  // stays hidden, and Ready appears at a count of 0, as for z.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Engine::cForm* slot = made.getAimSlots()[static_cast<size_t>(i)];
    EXPECT_TRUE(slot->getVisibleFlag());
    EXPECT_EQ(cVector2(10.0f, 100 + 40.0f * static_cast<float>(i)), slot->getPosition());
    EXPECT_EQ(i, slot->findSubView(L"AimButton")->getUserValue());
    EXPECT_EQ(expected[i].desc, textOf(slot->findSubView(L"Desc")));
    EXPECT_EQ(expected[i].open, textOf(slot->findSubView(L"Text")));
    EXPECT_FALSE(slot->findSubView(L"Text")->getVisibleFlag());
    EXPECT_EQ(expected[i].ready, slot->findSubView(L"Ready")->getVisibleFlag());
  }
  EXPECT_EQ(1u, made.getGoalCategories().count("z")) << "an unknown id joins the map";

  // 2 -> 1: the sub-task effect at Ready; 1 -> 0: the task effect, Ready shown.
  x1->setLevel(1, USTATE_IDLE);
  // The panel isn't called here: the game's own update of the aims has to reach it and set off the
  // flash.
  game.updateAims();
  Engine::cForm* slot = made.getAimSlots()[0];
  int count = 0;
  for (Engine::cView* child : made.getChildren()) {
    auto* pyro = dynamic_cast<Engine::cPyro*>(child);
    // Hidden pyros are skipped, which leaves out the resource flash prototype; the two completion
    // prototypes are left out by pointer.
    if (pyro == nullptr || pyro->getVisibleFlag() == false) continue;
    if (pyro == made.getCompleteSubTaskEffect() || pyro == made.getCompleteTaskEffect()) continue;
    ++count;
    EXPECT_EQ(slot->findSubView(L"Ready")->getPosition(), pyro->getPosition());
    EXPECT_FLOAT_EQ(slot->findSubView(L"Text")->getDeep() + 1.0f, pyro->getDeep());
  }
  EXPECT_EQ(1, count);
  x2->setLevel(1, USTATE_IDLE);
  game.updateAims();
  // No frame has run since the first flash, so it is still there beside the new one.
  EXPECT_EQ(2, flashes());
  EXPECT_TRUE(slot->findSubView(L"Ready")->getVisibleFlag());
}

// A category names the picture its slot's button shows, whichever slot the
// level's categories put it in; the button keeps it through its states.
TEST_F(StatusPanelTest, EachSlotShowsItsCategorysPicture) {
  test::FakeFrameSource frames;
  const Engine::TextureFramePtr plain = frames.add("plain.png");
  const Engine::TextureFramePtr fire = frames.add("fire.png");
  const Engine::TextureFramePtr build = frames.add("build.png");
  std::string layout = test::statusPanelLayout();
  const std::string categories = "<GoalCategories>";
  // Puts the opening tag back with two entries after it, so the categories the layout already has
  // are kept.
  layout.replace(layout.find(categories), categories.size(),
                 categories + "<G id=\"fire\" text=\"Put out the fire\" Picture=\"fire.png\"/>"
                              "<G id=\"build\" text=\"Build it up\" Picture=\"build.png\"/>");
  const std::string button = "Tag=\"AimButton\"";
  const std::string pictured = "Picture=\"plain.png\" " + button;
  // The replacement ends with the text being searched for, so the search goes on behind it.
  // Starting again at the same place would find the same button forever.
  for (size_t at = layout.find(button); at != std::string::npos; at = layout.find(button, at + pictured.size())) {
    layout.replace(at, button.size(), pictured);
  }
  cStatusPanel& made = make(layout);
  EXPECT_EQ(made.getGoalPictures().at("fire"), "fire.png");
  house("fire");
  house("build");
  house("other");
  game.buildAims();
  made.updateAims();
  // The slots follow the names and not the order of the entries, where fire came before build. So
  // a picture taken by position would land on the wrong button.
  ASSERT_EQ((std::vector<std::string>{"build", "fire", "other"}), made.getSlotCategories());
  const auto buttonOf = [&](size_t slot) {
    return dynamic_cast<Engine::cButton*>(made.getAimSlots()[slot]->findSubView(L"AimButton"));
  };
  ASSERT_NE(buttonOf(0), nullptr);
  EXPECT_EQ(buttonOf(0)->getFrame(), build);
  EXPECT_EQ(buttonOf(1)->getFrame(), fire);
  EXPECT_EQ(buttonOf(2)->getFrame(), plain) << "a category without a picture keeps the layout's";
  buttonOf(1)->setState(Engine::cButtonPrototype::STATE_PRESSED);
  buttonOf(1)->setState(Engine::cButtonPrototype::STATE_NORMAL);
  EXPECT_EQ(buttonOf(1)->getFrame(), fire);
}

TEST_F(StatusPanelTest, MoreCategoriesThanSlotsShowAsManyAsFit) {
  const std::string tooMany =
      "cStatusPanel::updateAims(): 4 goal categories, but UI/PanelStatus.xml has 3 aim slots; the rest are not shown.";
  // The log may already hold this line, so the check is on the increase by one and not on the
  // total.
  const size_t tooManyBefore = test::errorLogLines(tooMany);
  cStatusPanel& made = make();
  for (const char* category : {"d", "c", "b", "a"}) house(category);
  game.buildAims();
  made.updateAims();
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), made.getSlotCategories());
  EXPECT_EQ(tooManyBefore + 1, test::errorLogLines(tooMany));
  // An aim without category leaves everything as it is.
  house("");
  game.buildAims();
  made.updateAims();
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), made.getSlotCategories());
}

TEST_F(StatusPanelTest, SlotsWithoutTheirViewsAreSkipped) {
  // A slot whose AimButton is no button, and a slot with nothing, first.
  std::string layout = test::statusPanelLayout();
  const std::string aim = "AimStep=\"0 40\">";
  // Both damaged slots go in front, so categories a and b are assigned to them and c to the first
  // complete one. Put at the end, they would not be reached by three categories.
  layout.insert(layout.find(aim) + aim.size(), "<Slot><B Class=\"pic\" Tag=\"AimButton\"/></Slot><Slot/>");
  cStatusPanel& made = make(layout);
  house("a");
  house("b");
  house("c");
  game.buildAims();
  made.updateAims();
  ASSERT_EQ(3u, made.getSlotCategories().size());
  // The slot without any views is still shown and still counts as holding its category.
  EXPECT_TRUE(made.getAimSlots()[1]->getVisibleFlag());
}

TEST_F(StatusPanelTest, CountersShowTheStockAndFlash) {
  cStatusPanel& made = make();
  Engine::cForm* counters = dynamic_cast<Engine::cForm*>(made.findSubView(L"Resources"));
  ASSERT_NE(nullptr, counters);
  // Amounts are kept by resource id, so the ids are looked up by name and don't depend on the
  // order in the resources file.
  const int money = level.config.getResourceNames().getId(L"Money");
  const int steel = level.config.getResourceNames().getId(L"Steel");
  cGameResources income;
  income.insert(money, 30);
  income.insert(steel, 4);
  game.addResources(income);
  made.updateResources();
  EXPECT_EQ(L"30", textOf(counters->findSubView(L"MoneyCount")));
  made.playResourceEffects(income);
  ASSERT_EQ(1, flashes()) << "Steel has no counter";
  for (Engine::cView* child : made.getChildren()) {
    auto* pyro = dynamic_cast<Engine::cPyro*>(child);
    if (pyro != nullptr && pyro->getVisibleFlag() && pyro != made.getCompleteTaskEffect() &&
        pyro != made.getCompleteSubTaskEffect()) {
      EXPECT_EQ(counters->findSubView(L"MoneyCount")->getPosition(), pyro->getPosition());
    }
  }
  // Clearing removes the Money entry altogether, which isn't the same as an amount of 0: with no
  // entry there is nothing to write.
  game.getStock().clear();
  made.updateResources();
  EXPECT_EQ(L"30", textOf(counters->findSubView(L"MoneyCount"))) << "no entry: the text stays";
}

// A flash that never ends by itself is never deleted: each gain or finished aim
// would add a child to the panel until the level ends.
TEST_F(StatusPanelTest, OnlyFlashesThatEndByThemselvesAreCopied) {
  // Three copies are two gains plus one finished aim. In the other cases the same three events
  // must leave no copy, whichever attribute keeps the flash from ending or loading.
  const struct {
    const char* name;
    std::string flash;
    int copies;
  } cases[] = {
      {"half a second", kFiniteFlash, 3},
      {"a file the kit refuses", "pyro_file=\"Effects/none.pyro\" LiveTime=\"0.5\"", 0},
      {"no life", "pyro_file=\"Effects/flash.ptfx\"", 0},
      {"a negative life", "pyro_file=\"Effects/flash.ptfx\" LiveTime=\"-1\"", 0},
      {"looping", kFiniteFlash + " Loop=\"1\"", 0},
      {"renewing itself", kFiniteFlash + " Recreate=\"1\"", 0},
  };
  const int money = level.config.getResourceNames().getId(L"Money");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const UnitPtr open = house("x");  // the houses of the cases before are done
    // The aims are built before the panel exists, so its first fill takes the open house as the
    // starting count of 1. Raising the house then brings the count to 0 and asks for the task
    // effect.
    game.buildAims();
    cStatusPanel& made = make(test::statusPanelLayout(), c.flash);
    made.updateAims();
    cGameResources income;
    income.insert(money, 5);
    made.playResourceEffects(income);
    made.playResourceEffects(income);
    open->setLevel(1, USTATE_IDLE);
    game.updateAims();
    EXPECT_EQ(c.copies, flashes()) << "two gains and an aim done";
    // A copy of the list, because updating a flash may change the panel's children while the loop
    // runs. The finished flashes are really deleted after the loop, by the deferred deletes.
    const std::vector<Engine::cView*> children(made.getChildren().begin(), made.getChildren().end());
    for (int frame = 0; frame < 4; ++frame) {  // a second
      for (Engine::cView* child : children) child->update();
    }
    Engine::cView::processDeferredDeletes();
    EXPECT_EQ(0, flashes()) << "every flash is gone once its life is over";
    delete panel;
    panel = nullptr;
  }
}

TEST_F(StatusPanelTest, HeldCategoryPointsArrowsAtItsOpenAims) {
  cStatusPanel& made = make();
  const UnitPtr open = house("x");
  house("x", true);
  house("y");
  game.buildAims();
  made.updateAims();
  auto* button = dynamic_cast<Engine::cButtonPrototype*>(made.getAimSlots()[0]->findSubView(L"AimButton"));
  ASSERT_NE(nullptr, button);
  // The signal is raised by hand with the button as its sender, as if the player held it. Of the
  // three aims, one is in x and open, one in x but done, and one in y, so a single arrow is due.
  button->pressSignal(button);
  ASSERT_EQ(1u, cGoalArrow::getArrows().size());
  const cGoalArrow* arrow = cGoalArrow::getArrows().begin()->second;
  EXPECT_EQ(open, arrow->getTarget()->Unit.lock());
  EXPECT_EQ(game.getUnitViewPosition(open), arrow->getAnchor());
  // The arrow hangs on the panel, which is why the fixture removes all arrows before deleting it.
  EXPECT_EQ(&made, arrow->getParent());
  button->releaseSignal(button);
  EXPECT_TRUE(cGoalArrow::getArrows().empty());

  // Under a pointer tip a press makes no goal arrow; it answers as a click the
  // tip holds back: the obstacle arrow where the tip points.
  TutorialTip tip(open);
  tip.tipType = 2;
  ASSERT_TRUE(cTutorial::instance().showTip(&tip));
  cArrowHint* obstacle = game.getObstacleArrow();
  // Hidden first, so that finding it visible afterwards proves that this press raised it.
  obstacle->hide();
  button->pressSignal(button);
  EXPECT_TRUE(cGoalArrow::getArrows().empty());
  EXPECT_TRUE(obstacle->getVisibleFlag());
  EXPECT_EQ(cTutorial::instance().getTipView().getPoint(), obstacle->getAnchor());
  // The tutorial is a single shared object and the tip is a local variable, so the tip is taken
  // down before it goes out of scope.
  cTutorial::instance().hideTip();
}
