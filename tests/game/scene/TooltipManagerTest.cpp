// The tooltip manager over a small level with a unit of every kind, its
// layouts written by the test: the selection highlight, the tooltip each unit
// shows and what it is filled with, refused orders and upgrades, and the life
// of a press (refresh, disappearance, sound, tutorial gating, reset).
#include "game/scene/TooltipManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>

#include "engine/core/FileSystem.h"
#include "engine/core/String.h"
#include "engine/platform/DataFileRefusal.h"
#include "engine/core/StringTable.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/ButtonPrototype.h"
#include "engine/ui/Form.h"
#include "engine/ui/LightButton.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/Picture.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/TutorialTip.h"
#include "game/model/UpgradeRecord.h"
#include "game/scene/GameSounds.h"
#include "game/scene/IconText.h"
#include "game/scene/ResourceIconList.h"
#include "game/scene/StatusPanel.h"
#include "game/scene/TooltipView.h"
#include "game/scene/Tutorial.h"
#include "game/scene/UnitView.h"
#include "host/FakeClock.h"
#include "host/Utf.h"
#include "support/FakeGraphics.h"
#include "support/SoundFixtures.h"
#include "support/StepTimer.h"
#include "support/TextRig.h"
#include "support/game/LevelRig.h"
#include "support/game/StatusPanelLayout.h"

namespace {

using Engine::cVector2;
using Tip = TooltipManager::Tip;

// Each name becomes one element of the test layout, and all of them get the same children. A test
// can therefore ask any panel for any text or picture, and a panel that should leave one hidden
// has it there to hide.
const char* const kTipNames[] = {"ProduceTip",   "MillTip",       "PlaceTip",   "UpgradeTip",   "NoWayTip",
                                 "NoBringToTooltipTip", "NoFreeHeroesTip", "NotEnoughTip", "BarrierTip",
                                 "ResourceTip",  "GarbageResTip", "SaveTip",    "BaseTip",      "BonusTip",
                                 "InFireTip",    "DamagedTip"};

// lineAttributes: more attributes of the text line.
std::string tooltipLayout(const std::string& lineAttributes = "") {
  // The tail of an opening tag plus its content: the caller writes the element's name in front and
  // the closing tag behind, so both resource lists share it.
  const std::string list = "Compact=\"0\"><ItemProto Enable=\"1\"><Icon/></ItemProto>";
  std::string xml = "<Tooltip><Strings Income=\"in\" NoWay=\"no way\"/><tooltiptext size=\"200 20\" " +
                    lineAttributes + "/>";
  // The texts given here are markers. A title that still reads "layout" was not set by the
  // manager, and the "w" of WhatNum has to disappear when the bonus tip is filled.
  for (const char* name : kTipNames) {
    xml += std::string("<") + name + "><Panel size=\"100 50\"/><in_res " + list + "</in_res><out_res " + list +
           "</out_res><Texts><T Tag=\"UnitName\" String=\"layout\"/><T Tag=\"in\"/><T Tag=\"out\"/>"
           "<T Tag=\"BonusSpeedHero\"/><T Tag=\"BonusSpeedMan\"/><T Tag=\"BonusSpeedMills\"/>"
           "<T Tag=\"BonusSpeedUpgrades\"/><T Tag=\"Num1\"/><T Tag=\"Num2\"/><T Tag=\"Num3\"/><T Tag=\"Num4\"/>"
           "<T Tag=\"WhatNum\" String=\"w\"/></Texts><Pics><P Tag=\"arrow\"/><P Tag=\"From1\"/><P Tag=\"From2\"/>"
           "<P Tag=\"From3\"/><P Tag=\"From4\"/><P Tag=\"x1\"/><P Tag=\"x2\"/><P Tag=\"x3\"/><P Tag=\"x4\"/>"
           "<P Tag=\"What\"/></Pics></" + name + ">";
  }
  return xml + "</Tooltip>";
}

std::string money(int count) { return "<R Name=\"Money\" Count=\"" + std::to_string(count) + "\"/>"; }

// A small world with a unit type for each branch the manager takes. The amounts differ between
// price, input and output, so that a list filled from the wrong field shows a wrong number.
// lineAttributes is handed on to the layout's text line.
test::GameDataFiles tooltipLevelFiles(const std::string& lineAttributes = "") {
  test::GameDataFiles files;
  // The sound delay is two frames of the fixture's 0.25 s timer, so a test can look at the frame
  // before the sound and the one with it.
  files.game = "<Game><UnitSoundDelay>0.5</UnitSoundDelay></Game>";
  files.startPoint = "<StartPoint><Parking><Row pos1=\"0 0\"/><Row pos1=\"0 1\"/></Parking></StartPoint>";
  files.resources = "<Resources><R Name=\"Money\"/><R Name=\"Steel\"/><R Name=\"Brick\"/><R Name=\"Cement\"/>"
                    "</Resources>";
  const std::string steel = "<R Name=\"Steel\" Count=\"2\"/>";
  // Levels count from 0, so the first L describes a unit not yet built: the mill costs 10 Money
  // there, and 20 at level 1, where it yields 5. Selection picks the highlight set by number,
  // counted from 1: 1 is the first set, 3 has no set in the selections file, and 0 means no
  // highlight. FakeFireBarrier supplies the price shown for a burning unit.
  files.units =
      "<Units>"
      "<Unit Name=\"Mill\" Category=\"mill\"><Upgrades><L Selection=\"1\"><UpIn>" + money(10) + "</UpIn></L>"
      "<L Selection=\"1\"><UpIn>" + money(20) + "</UpIn><ResOut>" + money(5) + "</ResOut></L><L/></Upgrades></Unit>"
      "<Unit Name=\"Forge\" Category=\"plant\"><Upgrades><L><UpIn>" + money(10) + steel + "</UpIn></L><L/></Upgrades>"
      "</Unit>"
      "<Unit Name=\"Plant\" Category=\"plant\"><Upgrades><L Selection=\"2\"><UpIn>" + money(10) + "</UpIn></L>"
      "<L Selection=\"2\"><ResIn>" + steel + "</ResIn><ResOut>" + money(3) + "</ResOut><RepairRes>" + money(4) +
      "</RepairRes></L><L/></Upgrades></Unit>"
      "<Unit Name=\"Shed\" Category=\"plant\"><Upgrades><L Selection=\"3\"/><L Selection=\"0\"/></Upgrades></Unit>"
      "<Unit Name=\"FakeFireBarrier\" Category=\"barrier\"><Upgrades><L><ResIn>" + money(7) + "</ResIn><ResOut>" +
      steel + "</ResOut></L></Upgrades></Unit>"
      "<Unit Name=\"Fence\" Category=\"barrier\"><Upgrades><L><ResIn>" + money(1) + "</ResIn></L></Upgrades></Unit>"
      "<Unit Name=\"Road\" Category=\"road\"><Upgrades><L><UpIn>" + money(2) + "</UpIn></L><L/></Upgrades></Unit>"
      "<Unit Name=\"Steel\" Category=\"resource\"><Upgrades><L><ResIn>" + money(1) + "</ResIn></L></Upgrades></Unit>"
      "<Unit Name=\"Junk\" Category=\"resource\"><Upgrades><L/></Upgrades></Unit>"
      "<Unit Name=\"Cow\" Category=\"animal\"><Upgrades><L><ResIn>" + money(3) + "</ResIn></L></Upgrades></Unit>"
      "<Unit Name=\"Quest\" Category=\"quest\"><Upgrades><L><UpIn>" + money(6) + "</UpIn></L><L/></Upgrades></Unit>"
      "<Unit Name=\"Base\" Category=\"base\"><Upgrades><L Selection=\"1\"><UpIn>" + money(50) + "</UpIn><AutoResOut>" +
      money(1) + "</AutoResOut></L><L/></Upgrades></Unit>"
      "<Unit Name=\"BonusSpeedMan\" Category=\"bonus\"><Upgrades><L><ResIn>" + money(1) + steel +
      "<R Name=\"Brick\" Count=\"3\"/><R Name=\"Cement\" Count=\"4\"/></ResIn></L></Upgrades></Unit>"
      "<Unit Name=\"Hero\" Category=\"hero\"><Upgrades><L Selection=\"1\"/></Upgrades></Unit>"
      "<Unit Name=\"Worker\" Category=\"worker\"><Upgrades><L/></Upgrades></Unit>"
      "<Unit Name=\"hero\" Category=\"hero\"/>"
      "<Unit Name=\"Crate\" Category=\"resource\"><Upgrades><L Selection=\"2\"/></Upgrades></Unit>"
      "<Unit Name=\"Smithy\" Category=\"mill\"><Upgrades><L><UpIn>" + money(10) + "</UpIn></L><L><UpIn>" + money(20) +
      steel + "</UpIn><ResOut>" + money(5) + "</ResOut></L><L/></Upgrades></Unit>"
      "</Units>";
  // The common end of the descriptions, closing D itself, so each file adds just its opening tag
  // and what differs. The three matrix rows cover levels 0 to 2, and the sound id is the one
  // listed in GameSounds.xml below.
  const std::string description =
      "<ViewStates><S Name=\"idle\" size=\"40 30\" sound_id=\"knock\"/></ViewStates>"
      "<UpStatesMatrix><R idle=\"idle\"/><R idle=\"idle\"/><R idle=\"idle\"/></UpStatesMatrix></D>";
  // The title "The ..." differs from the type name, which tells a title read from the description
  // from the fallback to the type name. The offset of -1000 -1000 leaves these units without an
  // upgrade arrow.
  for (const char* type : {"Plant", "Shed", "Fence", "Road", "Steel", "Cow", "Quest", "Base", "BonusSpeedMan", "Hero",
                           "Worker", "FakeFireBarrier"}) {
    files.extra.emplace_back(std::string("Units/") + type + ".xml", "<D upgradeButtonOffset=\"-1000 -1000\" name=\"The " + std::string(type) + "\">" +
                                                                     description);
  }
  // The smithy's upgrade arrow stands above it.
  files.extra.emplace_back("Units/Smithy.xml", "<D upgradeButtonOffset=\"0 -40\" name=\"The Smithy\">" + description);
  files.extra.emplace_back("Common/upgradeButton.xml", "<B Visible=\"1\" size=\"24 24\"/>");
  // The mill's description has no name and two selection offsets; Junk and Crate have none.
  files.extra.emplace_back("Units/Mill.xml", "<D upgradeButtonOffset=\"-1000 -1000\"><Selection><S number=\"1\" pos=\"3 4\"/><S number=\"2\" pos=\"9 9\"/>"
                                             "</Selection>" + description);
  files.extra.emplace_back("UI/Tooltip.xml", tooltipLayout(lineAttributes));
  // The second set names fewer colours than the first and in another order, while the tests still
  // ask it for pictures 1 and 2.
  files.extra.emplace_back("UI/selections.xml",
                           "<Sets><One><Red/><Green/><Blue/><Orange/></One><Two><Green/><Red/></Two></Sets>");
  files.extra.emplace_back("UI/ModalTutorView.xml", "<Tip/>");
  files.extra.emplace_back("GameSounds.xml", "<Sounds><S id=\"knock\" path=\"s.wav\"/></Sounds>");
  files.extra.emplace_back("s.wav", test::squareWav(8000, 0.05, 0));
  files.extra.emplace_back("Common/upgradeIndicators.xml", "<I><P/><P/><P/></I>");
  return test::withLevelLayouts(files);
}

// Runs against the one shared manager, which outlives the fixture. The constructor starts the
// level before asking for the manager, since the manager reads its layout from the level's files;
// the destructor resets it while the units and their views still exist.
class TooltipManagerTest : public testing::Test {
protected:
  // The files are a parameter so that a derived fixture can start the same level with more data;
  // plain tests get the default.
  explicit TooltipManagerTest(const test::GameDataFiles& files = tooltipLevelFiles())
      : level(files), game(level.start()), tooltips(*TooltipManager::instance()) {
    level.levelView->enable();
  }
  ~TooltipManagerTest() override { tooltips.reset(); }

  // Fills rows of ten with a free cell between neighbours: units 1 to 10 stand at columns 1 to 19
  // in row 2, and the eleventh at column 1 in row 4. Resetting the tooltips doesn't reset the
  // counter, so long case tables don't reuse a cell.
  UnitPtr add(const wchar_t* type, int unitLevel = 0) {
    const cPoint cell(1 + 2 * static_cast<int>(placed % 10), 2 + 2 * static_cast<int>(placed / 10));
    ++placed;
    return level.add(type, unitLevel, cell);
  }

  // Lets a test write amounts by resource name; they are stored under the configuration's ids, so
  // lists come out in id order and not in the order written.
  cGameResources set(std::map<std::wstring, int> amounts) {
    cGameResources resources;
    for (const auto& entry : amounts) resources.insert(level.config.getResourceNames().getId(entry.first), entry.second);
    return resources;
  }

  // For most units the index is the problem number itself, 0 to 3. Neither index is checked, so a
  // caller must name an existing set and colour.
  Engine::cPicture* picture(int set, int index) const { return tooltips.getSelectionSets()[set][index]; }
  cTooltipView& tip(Tip which) const { return *tooltips.getTip(which); }
  // Which panels are visible.
  std::vector<Tip> visibleTips() const {
    // Collecting all visible panels lets a test compare with a single expected one and so prove at
    // the same time that no other is up.
    std::vector<Tip> shown;
    for (int i = 0; i < TooltipManager::TIP_COUNT; ++i) {
      if (tooltips.getTip(static_cast<Tip>(i))->getVisibleFlag()) shown.push_back(static_cast<Tip>(i));
    }
    return shown;
  }
  // The tag must exist in the layout, as the result is used without a check.
  static std::wstring text(cTooltipView& view, const wchar_t* tag) { return view.getText(tag)->getText(); }
  static bool shown(cTooltipView& view, const wchar_t* tag) { return view.getText(tag)->getVisibleFlag(); }

  // The order of these members is the order of construction: level, then the game it starts, and
  // the manager near the end, once the files it loads are in place.
  test::LevelRig level;
  Game& game;
  test::FakeGraphics graphics;
  host::FakeClock clock;
  test::StepTimer timer{clock, 0.25f};
  TooltipManager& tooltips;
  unsigned placed = 0;
};

// The same level with a strings file whose words differ from their keys.
class TooltipWordsTest : public TooltipManagerTest {
protected:
  TooltipWordsTest() : TooltipManagerTest(files()) {}

  // Static, because it runs while the base class is still to be constructed and no object exists
  // yet.
  static test::GameDataFiles files() {
    test::GameDataFiles data = tooltipLevelFiles();
    // The text is converted to UTF-16 to agree with the encoding its own header declares. Money is
    // the key and Coins the word shown, so a title that was not translated can be told apart.
    data.extra.emplace_back(
        "sys/strings.xml",
        host::wideToUtf16le(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Strings>" +
                                test::stringEntry(L"Money", L"Coins") + L"</Strings>",
                            true));
    return data;
  }
};

} // namespace

// The table covers three questions: which colour a problem gives (1 to 3 their own, higher ones
// colour 0), when a built unit is highlighted at all (burning, damaged or with a unit attached),
// and which units have no set. The base is an exception: problem 3 leaves it at colour 0.
TEST_F(TooltipManagerTest, SelectionColourTellsTheProblem) {
  enum Mod { NONE, BURNING, DAMAGED, ATTACHED };
  struct Case {
    const wchar_t* type;
    int level;
    Mod mod;
    int problem;
    // The set counts from 0 here but from 1 in the unit data: Selection 1 of the mill is set 0,
    // Selection 2 of the plant is set 1.
    int set, index;  // set -1: no highlight
  };
  const Case cases[] = {
      {L"Mill", 0, NONE, 0, 0, 0},   {L"Mill", 0, NONE, 1, 0, 1},   {L"Mill", 0, NONE, 2, 0, 2},
      {L"Mill", 0, NONE, 3, 0, 3},   {L"Mill", 0, NONE, 4, 0, 0},   {L"Mill", 0, NONE, 5, 0, 0},
      {L"Mill", 0, NONE, 6, 0, 0},   {L"Mill", 0, NONE, 7, 0, 0},   {L"Base", 0, NONE, 3, 0, 0},
      {L"Mill", 1, NONE, 0, -1, 0},  {L"Mill", 1, BURNING, 1, 0, 1}, {L"Mill", 1, DAMAGED, 2, 0, 2},
      {L"Mill", 1, ATTACHED, 3, 0, 3}, {L"Plant", 0, NONE, 1, 1, 1}, {L"Plant", 0, NONE, 2, 1, 2},
      {L"Shed", 0, NONE, 0, -1, 0},  {L"Shed", 1, NONE, 0, -1, 0},  {L"Hero", 0, NONE, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Engine::toNarrow(c.type) + " " + std::to_string(c.level) + " mod " + std::to_string(c.mod) +
                 " problem " + std::to_string(c.problem));
    // Needed in each round: a unit without a highlight leaves the former one standing, so without
    // the reset the cases with -1 would see the colour of the case before.
    tooltips.reset();
    const UnitPtr unit = add(c.type, c.level);
    unit->setBurning(c.mod == BURNING);
    unit->setDamaged(c.mod == DAMAGED);
    // The hero is a unit of its own on the next cell before it is attached; having it is what
    // gives a built mill a highlight here.
    if (c.mod == ATTACHED) unit->attachUnit(add(L"Hero"));
    tooltips.showSelection(unit->getView(), c.problem);
    if (c.set < 0) {
      EXPECT_EQ(nullptr, tooltips.getHighlight());
      EXPECT_FALSE(tooltips.getSelectedUnit());
      continue;
    }
    Engine::cPicture* expected = picture(c.set, c.index);
    ASSERT_EQ(expected, tooltips.getHighlight());
    EXPECT_TRUE(expected->getVisibleFlag());
    EXPECT_EQ(unit, tooltips.getSelectedUnit());
    // The offset entry of the Selection number; none in the plant's description.
    const cVector2 offset = c.type == std::wstring(L"Mill") ? cVector2(3, 4) : cVector2();
    EXPECT_EQ(unit->getView()->getPosition() + offset, expected->getPosition());
  }
}

TEST_F(TooltipManagerTest, SelectionStaysUnlessAnotherIsShown) {
  const UnitPtr mill = add(L"Mill");
  tooltips.showSelection(mill->getView(), 3);
  Engine::cPicture* orange = tooltips.getHighlight();
  // At level 1 the shed has Selection 0, so this call must not take the highlight away from the
  // mill.
  tooltips.showSelection(add(L"Shed", 1)->getView(), 0);
  EXPECT_EQ(orange, tooltips.getHighlight()) << "Selection 0 changes nothing";
  EXPECT_EQ(mill, tooltips.getSelectedUnit());
  // Problem 8: the selected unit's colour evaluated now, whatever view is given.
  cGameResources cost;
  cPoint cell;
  // Asks the game for the problem in the same way the manager should, so the expectation follows
  // the level's real state. The cost and the cell are outputs that aren't used here.
  const int now = static_cast<int>(game.getController().getUnitProblem(mill, cost, &cell));
  // The base's view is passed on purpose: if the manager used it, the selected unit and its colour
  // would come from the wrong unit.
  tooltips.showSelection(add(L"Base")->getView(), TooltipManager::EVALUATE);
  EXPECT_EQ(picture(0, now > 3 ? 0 : now), tooltips.getHighlight());
  // When the evaluated problem is 3 the orange picture is itself the right answer and stays
  // visible.
  if (now != 3) {
    EXPECT_FALSE(orange->getVisibleFlag());
  }
  tooltips.hideSelection();
  EXPECT_EQ(nullptr, tooltips.getHighlight());
  EXPECT_FALSE(tooltips.getSelectedUnit());
  // Evaluating works on the selected unit, and after hideSelection() there is none, so even a
  // valid view brings nothing up.
  tooltips.showSelection(mill->getView(), TooltipManager::EVALUATE);
  EXPECT_EQ(nullptr, tooltips.getHighlight()) << "nothing to evaluate";
}

// Without a view description a type has no selection offsets: its highlight
// stands at the view's own position.
TEST_F(TooltipManagerTest, HighlightOfATypeWithoutDescriptionStandsAtItsView) {
  const UnitPtr crate = add(L"Crate");
  // Guards the premise: if the crate ever gets a description, this case no longer covers the
  // missing one.
  ASSERT_FALSE(crate->getView()->getDescription());
  tooltips.showSelection(crate->getView(), 1);
  ASSERT_EQ(picture(1, 1), tooltips.getHighlight());
  EXPECT_TRUE(picture(1, 1)->getVisibleFlag());
  EXPECT_EQ(crate->getView()->getPosition(), picture(1, 1)->getPosition());
}

// A highlight that is up takes the colour of its unit's problem again when the
// base takes a unit in and when a unit's level changes (their signals reach the
// tooltips); with none up, nothing is shown.
TEST_F(TooltipManagerTest, BaseAttachAndLevelSignalsReevaluateTheHighlightThatIsUp) {
  // Gives the colour index the highlight should have right now, with problems above 3 falling back
  // to colour 0.
  const auto colourOf = [&](const UnitPtr& unit) {
    cGameResources cost;
    cPoint cell;
    const int problem = static_cast<int>(game.getController().getUnitProblem(unit, cost, &cell));
    return problem > 3 ? 0 : problem;
  };
  const UnitPtr base = add(L"Base");
  const UnitPtr plant = add(L"Plant");
  const int now = colourOf(plant);
  // Starts with a colour that is wrong on purpose: 1, or 2 if 1 happens to be right. The picture
  // must then change for the check to pass, which shows that the signal did the work.
  tooltips.showSelection(plant->getView(), now == 1 ? 2 : 1);
  ASSERT_NE(picture(1, now), tooltips.getHighlight());
  base->attachUnit(add(L"Hero"));
  EXPECT_EQ(picture(1, now), tooltips.getHighlight()) << "the base's attach";
  EXPECT_TRUE(picture(1, now)->getVisibleFlag());
  EXPECT_EQ(plant, tooltips.getSelectedUnit());

  // Goes up to level 1 to learn the colour due there and back to 0 again, before the wrong
  // highlight is set up. The raise without the third argument below is the one under examination.
  plant->setLevel(1, USTATE_IDLE, true);
  const int raised = colourOf(plant);
  plant->setLevel(0, USTATE_IDLE, true);
  tooltips.showSelection(plant->getView(), raised == 1 ? 2 : 1);
  ASSERT_NE(picture(1, raised), tooltips.getHighlight());
  plant->setLevel(1, USTATE_IDLE);
  EXPECT_EQ(picture(1, raised), tooltips.getHighlight()) << "the plant's level";

  tooltips.hideSelection();
  // No unit is selected now, so the same attach that corrected the colour before must not bring a
  // highlight back.
  base->attachUnit(add(L"Hero"));
  EXPECT_EQ(nullptr, tooltips.getHighlight()) << "nothing was up";
}

// Fire and damage go before the level: the burning plant shows InFireTip although it is producing,
// and the damaged one DamagedTip although it is not yet built. The quest changes from PlaceTip to
// BaseTip when built, while the base has BaseTip from level 0.
TEST_F(TooltipManagerTest, EachUnitShowsItsTip) {
  enum Mod { NONE, BURNING, DAMAGED };
  struct Case {
    const wchar_t* type;
    int level;
    Mod mod;
    int tip;  // -1: none
  };
  const Case cases[] = {
      {L"Mill", 0, NONE, TooltipManager::PlaceTip},     {L"Mill", 1, NONE, TooltipManager::MillTip},
      {L"Plant", 0, NONE, TooltipManager::PlaceTip},    {L"Plant", 1, NONE, TooltipManager::ProduceTip},
      {L"Plant", 1, BURNING, TooltipManager::InFireTip}, {L"Plant", 0, DAMAGED, TooltipManager::DamagedTip},
      {L"Fence", 0, NONE, TooltipManager::BarrierTip},  {L"Road", 0, NONE, TooltipManager::PlaceTip},
      {L"Road", 1, NONE, -1},                           {L"Steel", 0, NONE, TooltipManager::ResourceTip},
      {L"Junk", 0, NONE, TooltipManager::GarbageResTip}, {L"Cow", 0, NONE, TooltipManager::SaveTip},
      {L"Quest", 0, NONE, TooltipManager::PlaceTip},    {L"Quest", 1, NONE, TooltipManager::BaseTip},
      {L"Base", 0, NONE, TooltipManager::BaseTip},      {L"BonusSpeedMan", 0, NONE, TooltipManager::BonusTip},
      {L"Hero", 0, NONE, -1},                           {L"Worker", 0, NONE, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Engine::toNarrow(c.type) + " " + std::to_string(c.level) + " mod " + std::to_string(c.mod));
    // A unit without a tip leaves the former panel up, so the cases with -1 need a clean start.
    tooltips.reset();
    const UnitPtr unit = add(c.type, c.level);
    unit->setBurning(c.mod == BURNING);
    unit->setDamaged(c.mod == DAMAGED);
    tooltips.showUnitTooltip(unit->getView());
    if (c.tip < 0) {
      EXPECT_TRUE(visibleTips().empty());
      EXPECT_EQ(nullptr, tooltips.getActiveTip());
    } else {
      EXPECT_EQ(std::vector<Tip>{static_cast<Tip>(c.tip)}, visibleTips());
      EXPECT_EQ(tooltips.getTip(static_cast<Tip>(c.tip)), tooltips.getActiveTip());
    }
  }
}

TEST_F(TooltipManagerTest, TipsAreFilledAgainstTheStock) {
  // Chosen to fall on both sides: 5 Money is short of the plant's price of 10 and of the 7 for a
  // fire, while 9 Steel covers the 2 that production takes.
  game.addResources(set({{L"Money", 5}, {L"Steel", 9}}));
  // A plant to build: its price against the stock, no out list.
  const UnitPtr site = add(L"Plant");
  tooltips.showUnitTooltip(site->getView());
  cTooltipView& place = tip(TooltipManager::PlaceTip);
  EXPECT_EQ(L"The Plant", text(place, L"UnitName"));
  // The used count is asked for first, because the list holds item objects of which just this many
  // belong to the present content.
  ASSERT_EQ(1u, place.getInRes().getUsedItems());
  EXPECT_EQ(10, place.getInRes().getItems()[0]->getAmount());
  EXPECT_FALSE(place.getInRes().getItems()[0]->getEnabledFlag()) << "5 of 10: the warning colour";
  EXPECT_TRUE(shown(place, L"in"));
  // A producing plant: ResIn against the stock, ResOut, the arrow.
  tooltips.showUnitTooltip(add(L"Plant", 1)->getView());
  cTooltipView& produce = tip(TooltipManager::ProduceTip);
  EXPECT_TRUE(produce.getInRes().getItems()[0]->getEnabledFlag()) << "2 Steel of 9";
  EXPECT_EQ(3, produce.getOutRes().getItems()[0]->getAmount());
  EXPECT_TRUE(shown(produce, L"in"));
  EXPECT_TRUE(shown(produce, L"out"));
  EXPECT_TRUE(produce.getPicture(L"arrow")->getVisibleFlag());
  EXPECT_FALSE(place.getVisibleFlag()) << "the former active tip went";
  // A mill without description name: its type name; "in" left as the layout had it.
  tooltips.showUnitTooltip(add(L"Mill", 1)->getView());
  cTooltipView& mill = tip(TooltipManager::MillTip);
  EXPECT_EQ(L"Mill", text(mill, L"UnitName"));
  // A built mill takes nothing in, so its input list is empty while the output text is shown.
  EXPECT_EQ(0u, mill.getInRes().getUsedItems());
  EXPECT_TRUE(shown(mill, L"out"));
  // A resource without description: its type name; its own resources as out list.
  const UnitPtr junk = add(L"Junk");
  // The pile's content belongs to this one unit and not to its type, so the list must be read from
  // the unit.
  junk->getResources().insert(level.config.getResourceNames().getId(L"Brick"), 4);
  tooltips.showUnitTooltip(junk->getView());
  cTooltipView& garbage = tip(TooltipManager::GarbageResTip);
  EXPECT_EQ(L"Junk", text(garbage, L"UnitName"));
  EXPECT_FALSE(shown(garbage, L"in")) << "nothing to pay";
  EXPECT_EQ(4, garbage.getOutRes().getItems()[0]->getAmount());
  // A burning plant: the fire upgrade's lists, the title as the layout gives it.
  const UnitPtr fire = add(L"Plant", 1);
  fire->setBurning(true);
  tooltips.showUnitTooltip(fire->getView());
  // The 7 Money comes from the FakeFireBarrier type and not from the plant, whose own input is 2
  // Steel.
  cTooltipView& inFire = tip(TooltipManager::InFireTip);
  EXPECT_EQ(L"layout", text(inFire, L"UnitName"));
  EXPECT_EQ(7, inFire.getInRes().getItems()[0]->getAmount());
  EXPECT_FALSE(inFire.getInRes().getItems()[0]->getEnabledFlag());
}

TEST_F(TooltipManagerTest, BonusTipShowsItsTextAndThreeIcons) {
  // This bonus costs four resources while the panel shows three, so the last one has to be dropped
  // without leaving a stray number or picture.
  tooltips.showUnitTooltip(add(L"BonusSpeedMan")->getView());
  cTooltipView& bonus = tip(TooltipManager::BonusTip);
  EXPECT_TRUE(shown(bonus, L"BonusSpeedMan"));
  for (const wchar_t* other : {L"BonusSpeedHero", L"BonusSpeedMills", L"BonusSpeedUpgrades"}) {
    EXPECT_FALSE(shown(bonus, other));
  }
  // ResIn in id order: Money, Steel, Brick, Cement.
  const wchar_t* const nums[] = {L"1", L"2", L"3", L""};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const std::wstring n = std::to_wstring(i + 1);
    // The tags count from 1, so i = 0 reads Num1. For i = 3 the number is empty, and From4 and x4
    // are hidden.
    EXPECT_EQ(nums[i], text(bonus, (L"Num" + n).c_str()));
    EXPECT_EQ(i < 3, bonus.getPicture(L"From" + n)->getVisibleFlag());
    EXPECT_EQ(i < 3, bonus.getPicture(L"x" + n)->getVisibleFlag());
  }
  // The layout gave this text a "w", so an empty one shows that filling the tip cleared it.
  EXPECT_EQ(L"", text(bonus, L"WhatNum"));
  // Another tip taking over resets the bonus tip's keys.
  tooltips.showUnitTooltip(add(L"Cow")->getView());
  EXPECT_EQ(L"", text(bonus, L"Num1"));
  EXPECT_FALSE(bonus.getPicture(L"From1")->getVisibleFlag());
}

// Problems 1, 2, 3 and 6 each have their own panel, and 5 has none. A worker gets no panel even
// for problem 3, so the kind of unit is looked at as well as the problem.
TEST_F(TooltipManagerTest, RefusedOrdersShowTheirProblem) {
  struct Case {
    const wchar_t* type;
    int level;
    int problem;
    int tip;
    int needed;  // Money the NotEnough tip lists; 0 none
  };
  const Case cases[] = {
      {L"Cow", 0, 1, TooltipManager::NoWayTip, 0},
      {L"Cow", 0, 2, TooltipManager::NoFreeHeroesTip, 0},
      {L"Cow", 0, 6, TooltipManager::NoBringToTooltipTip, 0},
      {L"Cow", 0, 3, TooltipManager::NotEnoughTip, 3},
      {L"Mill", 1, 3, TooltipManager::NotEnoughTip, 20},  // a built mill still needs UpIn
      {L"Plant", 0, 3, TooltipManager::NotEnoughTip, 10},
      {L"Base", 0, 3, TooltipManager::NotEnoughTip, 50},
      {L"Cow", 0, 5, -1, 0},
      {L"Worker", 0, 3, -1, 0},
  };
  // One Money and not none, so that the price and the shortfall differ: the cow costs 3 and the
  // panel must list 2, the base costs 50 and it must list 49.
  game.addResources(set({{L"Money", 1}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(Engine::toNarrow(c.type) + " problem " + std::to_string(c.problem));
    tooltips.reset();
    const UnitPtr unit = add(c.type, c.level);
    tooltips.showProblemTip(unit, c.problem);
    if (c.tip < 0) {
      EXPECT_TRUE(visibleTips().empty());
      continue;
    }
    EXPECT_EQ(std::vector<Tip>{static_cast<Tip>(c.tip)}, visibleTips());
    EXPECT_EQ(tooltips.getTip(static_cast<Tip>(c.tip)), tooltips.getActiveTip());
    if (c.needed > 0) {
      const cResourceIconList& list = tip(TooltipManager::NotEnoughTip).getInRes();
      ASSERT_EQ(1u, list.getUsedItems());
      EXPECT_EQ(c.needed - 1, list.getItems()[0]->getAmount()) << "the shortfall";
      EXPECT_FALSE(list.getItems()[0]->getEnabledFlag());
    }
  }
}

// A refused upgrade answers as a refused order does, with the same box, but
// beside the arrow that was clicked; wherever the arrow stands, the box lies
// wholly on the 800 x 600 screen, just where a unit's would at that point.
TEST_F(TooltipManagerTest, RefusedUpgradeShowsTheUnitsBoxBesideTheArrow) {
  // At level 1 the next upgrade costs 20 Money and 2 Steel. With 14 Money and no Steel in stock, 6
  // and 2 are missing, as checked near the end.
  const UnitPtr smithy = add(L"Smithy", 1);
  const UnitPtr cow = add(L"Cow");
  game.addResources(set({{L"Money", 14}}));
  cUnitView& view = *smithy->getView();
  const Engine::cLightButton* arrow = view.getUpgradeButton();
  ASSERT_NE(arrow, nullptr);
  ASSERT_TRUE(arrow->getVisibleFlag());
  // The arrow follows its unit at a fixed distance, so placing the unit at the wanted point minus
  // this offset puts the arrow exactly on that point. The assertion in the loop confirms it.
  const cVector2 arrowOffset = arrow->getPosition() - view.getPosition();
  // Left, top, right and bottom of a panel.
  const auto rect = [](const cTooltipView& panel) {
    // A view's position is its centre, so the edges lie half a size away on each side.
    const cVector2 at = panel.getPosition(), half = panel.getSize() * 0.5f;
    return std::array<float, 4>{at.x - half.x, at.y - half.y, at.x + half.x, at.y + half.y};
  };
  const struct {
    int problem;
    Tip box;
  } problems[] = {{3, TooltipManager::NotEnoughTip}, {1, TooltipManager::NoWayTip}, {2, TooltipManager::NoFreeHeroesTip}};
  const struct {
    const char* name;
    cVector2 arrowAt;
  } places[] = {{"middle", {400, 300}},       {"left edge", {4, 300}},     {"right edge", {796, 300}},
                {"top left corner", {4, 4}}, {"bottom right", {796, 596}}};
  for (const auto& problem : problems) {
    for (const auto& place : places) {
      SCOPED_TRACE("problem " + std::to_string(problem.problem) + ", the arrow at the " + place.name);
      tooltips.reset();
      view.setPosition(place.arrowAt - arrowOffset);
      ASSERT_EQ(place.arrowAt, arrow->getPosition());
      tooltips.onUpgradeProblem(smithy, problem.problem);
      ASSERT_EQ(std::vector<Tip>{problem.box}, visibleTips());
      cTooltipView& box = tip(problem.box);
      EXPECT_EQ(&box, tooltips.getActiveTip());
      EXPECT_FALSE(tooltips.getTooltipText()->getVisibleFlag()) << "no bare line";
      box.update();  // the next frame, which would move a box sticking out
      const std::array<float, 4> upgrade = rect(box);
      EXPECT_GE(upgrade[0], 0.0f);
      EXPECT_GE(upgrade[1], 0.0f);
      EXPECT_LE(upgrade[2], 800.0f);
      EXPECT_LE(upgrade[3], 600.0f);
      // Beside the arrow: a corner of the box at its centre.
      const bool cornerAtArrow = (upgrade[0] == place.arrowAt.x || upgrade[2] == place.arrowAt.x) &&
                                 (upgrade[1] == place.arrowAt.y || upgrade[3] == place.arrowAt.y);
      EXPECT_TRUE(cornerAtArrow) << upgrade[0] << " " << upgrade[1] << " " << upgrade[2] << " " << upgrade[3];
      tooltips.reset();
      // The cow's own centre takes the place of the arrow, and the box is compared edge by edge
      // with the one from the upgrade.
      cow->getView()->setPosition(place.arrowAt);
      tooltips.showProblemTip(cow, problem.problem);
      box.update();
      EXPECT_EQ(upgrade, rect(box)) << "a unit's refusal at the same point";
    }
  }
  // The box lists what the stock lacks of the upgrade's price, in the warning colour.
  tooltips.onUpgradeProblem(smithy, 3);
  const cResourceIconList& list = tip(TooltipManager::NotEnoughTip).getInRes();
  ASSERT_EQ(2u, list.getUsedItems());
  EXPECT_EQ(6, list.getItems()[0]->getAmount()) << "Money";
  EXPECT_EQ(2, list.getItems()[1]->getAmount()) << "Steel";
  EXPECT_FALSE(list.getItems()[0]->getEnabledFlag());
  // Pressing the arrow again asks anew: the last answer goes for its tooltip.
  tooltips.onUpgradeButtonPressed(&view);
  EXPECT_EQ(std::vector<Tip>{TooltipManager::UpgradeTip}, visibleTips());
  // The press must also end the answer's remaining life; a timer still running would act later, on
  // a panel that is no longer the answer.
  EXPECT_EQ(0.0f, tooltips.getProblemTimer());
  tooltips.onUpgradeButtonReleased(&view);
  // A unit with no arrow (its description has none): the box beside the unit.
  const UnitPtr mill = add(L"Mill", 1);
  tooltips.onUpgradeProblem(mill, 3);
  const cVector2 unitAt = mill->getView()->getPosition();
  const std::array<float, 4> beside = rect(tip(TooltipManager::NotEnoughTip));
  EXPECT_TRUE((beside[0] == unitAt.x || beside[2] == unitAt.x) && (beside[1] == unitAt.y || beside[3] == unitAt.y));
}

TEST_F(TooltipManagerTest, ShortfallIsWhatTheStockLacks) {
  const cGameResources needed = set({{L"Money", 50}, {L"Steel", 10}});
  // 50 - 20 leaves 30 Money, and Steel, which the stock doesn't list at all, is lacking in full.
  EXPECT_EQ(set({{L"Money", 30}, {L"Steel", 10}}).getAmounts(), set({{L"Money", 20}}).shortfall(needed).getAmounts());
  // Covered resources leave no entry, not even one of 0; this holds for more than enough (80 of
  // 50) and for exactly enough (10 of 10).
  EXPECT_TRUE(set({{L"Money", 80}, {L"Steel", 10}}).shortfall(needed).getAmounts().empty());
}

// A resource counter's tip names the resource in the player's words: its
// title is the string table's key, and the title text translates it.
TEST_F(TooltipWordsTest, ResourceCounterTitleIsThePlayersWord) {
  const UnitPtr forge = add(L"Forge");
  // The table is created after the level has put its strings file in place, and it has to be alive
  // while the title is set and read.
  Engine::cStringTable table;
  // No unit type is called Money, so the title falls back to the resource's name, and that is the
  // key to translate.
  tooltips.onStatusResourcePressed(forge->getView(), L"Money");
  EXPECT_EQ(L"Coins", text(tip(TooltipManager::ResourceTip), L"UnitName"));
}

TEST_F(TooltipManagerTest, PressShowsUntilReleaseAndFollowsChanges) {
  // The sound player has to exist before the delay runs out. Its cooldown for the sound serves as
  // the evidence that it was played.
  cGameSounds sounds;
  const UnitPtr plant = add(L"Plant");
  cUnitView* view = plant->getView();
  view->pressSignal(view);
  EXPECT_EQ(plant, tooltips.getHoveredUnit());
  EXPECT_EQ(plant, tooltips.getSelectedUnit());
  cTooltipView& place = tip(TooltipManager::PlaceTip);
  ASSERT_TRUE(place.getVisibleFlag());
  EXPECT_FALSE(place.getInRes().getItems()[0]->getEnabledFlag());
  // A stock change rebuilds the colours.
  game.addResources(set({{L"Money", 10}}));
  // Nothing calls the tooltip here: the change of the stock itself must reach it. With 10 of 10
  // Money the price is now covered.
  EXPECT_TRUE(place.getInRes().getItems()[0]->getEnabledFlag());
  // The sound: once, UnitSoundDelay (0.5 s) after the press.
  tooltips.update();
  EXPECT_FLOAT_EQ(0.0f, sounds.getCooldown("knock"));
  // The second frame brings the time since the press to 0.5 s, the configured delay.
  tooltips.update();
  EXPECT_GT(sounds.getCooldown("knock"), 0.0f);
  EXPECT_FLOAT_EQ(0.0f, tooltips.getSoundTimer());
  view->releaseSignal(view);
  EXPECT_FALSE(place.getVisibleFlag());
  EXPECT_EQ(nullptr, tooltips.getHighlight());
  EXPECT_FALSE(tooltips.getHoveredUnit());
  EXPECT_EQ(&place, tooltips.getActiveTip()) << "the active tip stays recorded";
}

TEST_F(TooltipManagerTest, EarlyReleasePlaysNoSound) {
  cGameSounds sounds;
  cUnitView* view = add(L"Plant")->getView();
  view->pressSignal(view);
  tooltips.update();
  // Released after 0.25 s, half the delay. The two frames that follow carry the time to 0.75 s,
  // past the moment when the sound would have come.
  view->releaseSignal(view);
  tooltips.update();
  tooltips.update();
  EXPECT_FLOAT_EQ(0.0f, sounds.getCooldown("knock"));
}

TEST_F(TooltipManagerTest, DisappearingUnitTakesItsSelectionAndTip) {
  const UnitPtr plant = add(L"Plant");
  plant->getView()->pressSignal(plant->getView());
  ASSERT_FALSE(visibleTips().empty());
  // There is no release signal in this case, so the manager has to let go by itself; otherwise it
  // would go on holding a unit that has left the level.
  plant->disappear();
  EXPECT_TRUE(visibleTips().empty());
  EXPECT_EQ(nullptr, tooltips.getHighlight());
  EXPECT_FALSE(tooltips.getHoveredUnit());
}

TEST_F(TooltipManagerTest, UpgradeTipIsNotTheActiveTip) {
  const UnitPtr mill = add(L"Mill");
  // The upgrade panel is kept apart from the active one, so the two can be up together and each
  // goes with its own release. The cow's tooltip below would otherwise replace it.
  tooltips.onUpgradeButtonPressed(mill->getView());
  cTooltipView& upgrade = tip(TooltipManager::UpgradeTip);
  ASSERT_TRUE(upgrade.getVisibleFlag());
  EXPECT_EQ(10, upgrade.getInRes().getItems()[0]->getAmount());
  tooltips.showUnitTooltip(add(L"Cow")->getView());
  EXPECT_TRUE(upgrade.getVisibleFlag()) << "another tooltip does not hide it";
  tooltips.onUpgradeButtonReleased(mill->getView());
  EXPECT_FALSE(upgrade.getVisibleFlag());
  EXPECT_TRUE(tip(TooltipManager::SaveTip).getVisibleFlag());
  // A built road shows none; the tip before stays until the release.
  tooltips.showUnitTooltip(add(L"Road", 1)->getView());
  EXPECT_TRUE(tip(TooltipManager::SaveTip).getVisibleFlag());
}

// A pointer tip holds back what would order: a unit's press and an upgrade
// button's show nothing. A resource counter orders nothing: it shows its tip.
TEST_F(TooltipManagerTest, PointerTipSilencesOrdersButNotTheCounters) {
  const UnitPtr mill = add(L"Mill");
  TutorialTip pointer(mill);
  // Tip type 2 is the one that points at something; the press and the upgrade button below are
  // held back by it.
  pointer.tipType = 2;
  ASSERT_TRUE(cTutorial::instance().showTip(&pointer));
  mill->getView()->pressSignal(mill->getView());
  tooltips.onUpgradeButtonPressed(mill->getView());
  EXPECT_TRUE(visibleTips().empty());
  EXPECT_EQ(nullptr, tooltips.getHighlight());
  // A counter press: the ResourceTip titled by the description of the type of
  // that name, else by the name itself.
  for (bool underTip : {true, false}) {
    SCOPED_TRACE(underTip ? "under the pointer tip" : "without one");
    if (!underTip) cTutorial::instance().hideTip();
    // The view is the mill's in both calls, so the title can't come from it. Steel is also a unit
    // type with a description, which gives "The Steel"; Brick is a resource without such a type
    // and keeps its plain name.
    tooltips.onStatusResourcePressed(mill->getView(), L"Steel");
    ASSERT_EQ(visibleTips(), std::vector<Tip>{TooltipManager::ResourceTip});
    EXPECT_EQ(L"The Steel", text(tip(TooltipManager::ResourceTip), L"UnitName"));
    EXPECT_FALSE(shown(tip(TooltipManager::ResourceTip), L"out"));
    tooltips.onStatusResourcePressed(mill->getView(), L"Brick");
    EXPECT_EQ(L"Brick", text(tip(TooltipManager::ResourceTip), L"UnitName"));
    tooltips.onStatusResourceReleased(mill->getView());
    EXPECT_TRUE(visibleTips().empty());
    EXPECT_EQ(underTip, static_cast<bool>(cTutorial::instance().getTipUnit())) << "the tip stands on";
  }
}

// A refused order's answer still up when a pointer tip comes goes in the next
// frame: it would stand beside the tip, half under it, and say what the tip
// has made old news.
TEST_F(TooltipManagerTest, RefusalAnswerGoesWhenAPointerTipComes) {
  const UnitPtr cow = add(L"Cow");
  const UnitPtr mill = add(L"Mill");
  game.addResources(set({{L"Money", 1}}));
  const struct {
    const char* name;
    std::function<void()> refuse;
  } cases[] = {
      {"the not-enough box of a unit", [&] { tooltips.showProblemTip(cow, 3); }},
      {"the not-enough box of an upgrade", [&] { tooltips.onUpgradeProblem(mill, 3); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tooltips.reset();
    c.refuse();
    // One frame under no tip, to show that the answer isn't leaving by itself; the next frame,
    // with the tip up, has to remove it.
    tooltips.update();
    // Either form of answer counts, a panel or the bare text line, and both must be gone
    // afterwards.
    ASSERT_TRUE(!visibleTips().empty() || tooltips.getTooltipText()->getVisibleFlag()) << "up for its life";
    TutorialTip pointer(mill);
    pointer.tipType = 2;
    ASSERT_TRUE(cTutorial::instance().showTip(&pointer));
    tooltips.update();
    EXPECT_TRUE(visibleTips().empty());
    EXPECT_FALSE(tooltips.getTooltipText()->getVisibleFlag());
    cTutorial::instance().hideTip();
  }
}

// A refusal answered under a pointer tip that already stands answers that very
// click: it stays its whole life. Only a pointer tip that comes after it, here
// one the player's click on the tip's unit made way for, ends it early.
TEST_F(TooltipManagerTest, RefusalUnderAStandingPointerTipStaysItsLife) {
  const UnitPtr cow = add(L"Cow");
  const UnitPtr mill = add(L"Mill");
  game.addResources(set({{L"Money", 1}}));
  // Says whether an answer is up in either form, so the same check serves all the refusals.
  const auto up = [this] { return !visibleTips().empty() || tooltips.getTooltipText()->getVisibleFlag(); };
  const struct {
    const char* name;
    std::function<void()> refuse;
  } refusals[] = {
      {"not enough", [&] { tooltips.showProblemTip(cow, 3); }},
      {"no way", [&] { tooltips.showProblemTip(cow, 1); }},
      {"every hero is busy", [&] { tooltips.showProblemTip(mill, 2); }},
      {"the not-enough box of an upgrade", [&] { tooltips.onUpgradeProblem(mill, 3); }},
  };
  // Frames of the answer's life at the timer's 0.25 s.
  const int life = static_cast<int>(TooltipManager::PROBLEM_TIP_LIFE / 0.25f);
  for (const auto& refusal : refusals) {
    for (bool anotherTipComes : {false, true}) {
      SCOPED_TRACE(std::string(refusal.name) + (anotherTipComes ? ", then another tip" : ""));
      tooltips.reset();
      // Both tips are local to the round and the tutorial is shared, so the round ends by hiding
      // whichever of them is up.
      TutorialTip standing(mill), next(cow);
      standing.tipType = next.tipType = 2;
      ASSERT_TRUE(cTutorial::instance().showTip(&standing));
      refusal.refuse();
      // Up for its life under the tip, or until the next tip comes two frames on.
      const int upFor = anotherTipComes ? 2 : life - 1;
      // After these frames one more update decides both variants: it either uses up the last of
      // the life or is the first to meet the new tip.
      for (int frame = 0; frame < upFor; ++frame) tooltips.update();
      ASSERT_TRUE(up());
      if (anotherTipComes) {
        // The first tip is hidden before the second is shown, so the manager has to notice that
        // the tip is another one and not just that a tip is up.
        cTutorial::instance().hideTip();
        ASSERT_TRUE(cTutorial::instance().showTip(&next));
      }
      tooltips.update();
      EXPECT_FALSE(up());
      cTutorial::instance().hideTip();
    }
  }
}

TEST_F(TooltipManagerTest, StatusPanelIconsShowTheirResourceWhileHeld) {
  // Icons of Money and Steel, and one of a name the configuration has no resource of.
  std::string layout = test::statusPanelLayout();
  const std::string form = "Tag=\"Resources\">";
  ASSERT_NE(layout.find(form), std::string::npos);
  // The icons go directly inside the form that holds the counters, since they are looked up there
  // by their tag, which is also the resource's name.
  layout.insert(layout.find(form) + form.size(),
                "<I Class=\"btn\" Tag=\"Steel\" position=\"130 10\" size=\"16 16\"/>"
                "<I Class=\"btn\" Tag=\"Gold\" position=\"170 10\" size=\"16 16\"/>");
  // Written before the panel is built, because the constructor reads the layout.
  test::writeStatusPanelLayout(layout);
  // A local panel is enough: its destructor runs at the end of the test and frees the place for
  // the next one, as two can't exist at once.
  cStatusPanel panel(level.levelView);
  auto* counters = dynamic_cast<Engine::cForm*>(panel.findSubView(L"Resources"));
  ASSERT_NE(counters, nullptr);
  const struct {
    const wchar_t* icon;
    const wchar_t* title;  // "" for no tooltip
  } cases[] = {{L"Money", L"Money"}, {L"Steel", L"The Steel"}, {L"Gold", L""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Engine::toNarrow(c.icon));
    auto* icon = dynamic_cast<Engine::cButtonPrototype*>(counters->findSubView(c.icon));
    ASSERT_NE(icon, nullptr);
    icon->pressSignal(icon);
    // Gold isn't a resource of this level, so the press must pass without a tooltip, and there is
    // nothing to release.
    if (*c.title == L'\0') {
      EXPECT_TRUE(visibleTips().empty());
      continue;
    }
    ASSERT_EQ(visibleTips(), std::vector<Tip>{TooltipManager::ResourceTip});
    EXPECT_EQ(text(tip(TooltipManager::ResourceTip), L"UnitName"), c.title);
    icon->releaseSignal(icon);
    EXPECT_TRUE(visibleTips().empty());
  }
}

TEST_F(TooltipManagerTest, ResetHidesEverything) {
  const UnitPtr mill = add(L"Mill");
  mill->getView()->pressSignal(mill->getView());
  // Adds a refusal on top of the press, so that a highlight, a hovered unit and an answer are all
  // there for the reset to clear.
  tooltips.onUpgradeProblem(mill, 3);
  tooltips.reset();
  EXPECT_TRUE(visibleTips().empty());
  EXPECT_FALSE(tooltips.getTooltipText()->getVisibleFlag());
  EXPECT_EQ(nullptr, tooltips.getHighlight());
  EXPECT_EQ(nullptr, tooltips.getActiveTip());
  EXPECT_FALSE(tooltips.getHoveredUnit());
}

TEST_F(TooltipManagerTest, LayoutWithoutStringsIsAnError) {
  // The manager already holds views from the fixture's constructor. They are released so that the
  // next instance() call loads the layout again.
  TooltipManager::releaseViews();
  Engine::writeTextFile(TooltipManager::LAYOUT_FILE, L"<Tooltip><BaseTip/></Tooltip>");
  // The resource manager may still hold the earlier document under this name; dropping it makes
  // the load read the file just written.
  Engine::getResourceManager()->releaseByName("ui/tooltip.xml");
  try {
    TooltipManager::instance();
    FAIL() << "no error";
  } catch (const Engine::cDataFileRefusal& error) {
    EXPECT_EQ("Strings is missing in UI/Tooltip.xml", error);
  }
}
