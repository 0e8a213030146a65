// The game's generated data (<build>/Data, made by tools/gen_data.py) read
// through the game's own loaders over a test data root holding the tree: the
// configuration, every unit type's view description with every state parsed,
// both levels started fresh with their units where the generator put them, a
// way from the base to every aim, saves that resume to the same bytes, the
// layouts through the controls that read them, the art and effects, the
// hash-keyed counter text and the scripted points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Profiles.h"
#include "engine/core/String.h"
#include "engine/core/XmlNode.h"
#include "engine/platform/Atlas.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/Form.h"
#include "engine/ui/LightButton.h"
#include "engine/ui/Picture.h"
#include "engine/ui/View.h"
#include "host/FxEffectFile.h"
#include "host/FxLibrary.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/scene/ArrowHint.h"
#include "game/scene/MiniBriefing.h"
#include "game/scene/IconText.h"
#include "game/scene/ResourceIconList.h"
#include "game/scene/TooltipManager.h"
#include "game/scene/TooltipView.h"
#include "game/scene/TutorTipView.h"
#include "game/model/TutorialTip.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/Text.h"
#include "support/FakeGraphics.h"
#include "support/game/FrameScript.h"
#include "game/scene/UnitProgress.h"
#include "game/scene/UnitViewDesc.h"
#include "game/scene/UnitView.h"
#include "game/scene/UnitViewDescCache.h"
#include "game/scene/ViewState.h"
#include "game/states/GameEngine.h"
#include "support/FxFakes.h"
#include "support/GraphicsRig.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"
#include "support/game/LevelRig.h"
#include "tools/game/ShippedTree.h"

namespace {

const std::string kTree = QM_DATA_TREE;
const wchar_t* const kResources[] = {L"Money", L"Steel", L"Accum", L"Cement", L"Hardware", L"Brick"};

// Every .xml document of the tree but the hand-written toolkit files.
std::vector<std::string> documents() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kTree)) {
    const std::string relative = std::filesystem::relative(entry.path(), kTree).generic_string();
    if (entry.is_regular_file() && entry.path().extension() == ".xml" && relative.rfind("sys/", 0) != 0) {
      paths.push_back(relative);
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

class GameData : public testing::Test {
protected:
  GameData() : level(test::shippedGameDataFiles(), test::shippedTreeFile("sys/settings.xml")) { CGameEngine::instance().setLevelPath(L""); }

  int type(const wchar_t* name) { return level.config.getUnitTypeId(name); }

  // Level 0 started with its view; its base, whose tips the tooltip tests hold.
  UnitPtr levelZeroBase() {
    Game& game = level.start();
    game.startLevel(0);
    game.initLevelView();
    return game.getBase();
  }

  std::vector<UnitPtr> units(Game& game, const wchar_t* name) {
    std::vector<UnitPtr> list;
    for (auto r = game.getUnitsByType().equal_range(type(name)); r.first != r.second; ++r.first) {
      list.push_back(r.first->second);
    }
    return list;
  }

  // A hero at the base finds a way to the unit.
  static bool reachable(Game& game, const UnitPtr& target) {
    return std::get<1>(game.findHeroPath(target, nullptr)) != nullptr;
  }

  // Parses a state and everything below it; counts the states reached.
  int parseAll(const ViewStatePtr& state) {
    int count = 1;
    state->getControl(0);
    for (const auto& sub : state->getSubStates()) count += parseAll(sub.second);
    return count;
  }

  test::LevelRig level;
};

TEST_F(GameData, ConfigurationHoldsTheGeneratedValues) {
  GameConfig& config = level.config;
  EXPECT_EQ(config.LevelsCount, 8);
  EXPECT_EQ(config.CellWidth, 32);
  EXPECT_EQ(config.MapSize, cPoint(33, 25));
  EXPECT_FLOAT_EQ(config.GoldSilverDeltaParam, 0.2f);
  EXPECT_FLOAT_EQ(config.FinishLevelTime, 3.0f);
  EXPECT_EQ(config.TutorialClicksNumber, 1) << "a refused click's tip comes with the first refusal";
  for (int i = 0; i < 6; ++i) EXPECT_EQ(config.getResourceNames().getId(kResources[i]), i) << i;
  EXPECT_EQ(config.getParkingRowCount(), 3u);
  ASSERT_TRUE(config.getUnitType(type(L"hero")));
  EXPECT_EQ(config.getUnitType(type(L"hero"))->Upgrades.size(), 3u);
  ASSERT_TRUE(config.getFakeFireBarrier());
  ASSERT_TRUE(config.getFakeDamagedUnit());
  EXPECT_EQ(config.getUnitType(type(L"Puppy"))->BringTo, type(L"Hospital"));
  EXPECT_EQ(config.getUnitType(type(L"Rocks"))->Attach, type(L"Shovel"));
  EXPECT_GT(config.getUnitType(type(L"Hose"))->Distance, 0.0f);
}

TEST_F(GameData, EveryTypeHasADescriptionWhoseStatesAllParse) {
  std::vector<std::wstring> names;
  for (const auto& entry : level.config.getUnitTypeNames()) names.push_back(entry.first);
  ASSERT_EQ(names.size(), 30u);
  for (const std::wstring& name : names) {
    SCOPED_TRACE(Engine::toNarrow(name));
    const UnitViewDescPtr description = UnitViewDescCache::instance().get(type(name.c_str()));
    ASSERT_TRUE(description);
    ASSERT_FALSE(description->viewStates.empty());
    ASSERT_FALSE(description->upStatesMatrix.empty());
    for (const auto& state : description->viewStates) EXPECT_GE(parseAll(state.second), 1);
    // Every level of the type has a row whose idle look exists.
    const size_t levels = level.config.getUnitType(type(name.c_str()))->Upgrades.size();
    for (unsigned l = 0; l < levels; ++l) EXPECT_TRUE(description->getUpState(l, USTATE_IDLE)) << l;
  }
  // The templates reach the piles and tools with the copy's own picture.
  const UnitViewDescPtr money = UnitViewDescCache::instance().get(type(L"Money"));
  const auto idle = money->viewStates.find(L"idle");
  ASSERT_NE(idle, money->viewStates.end());
  EXPECT_TRUE(idle->second->getControl(0));
  EXPECT_EQ(idle->second->soundId, "pile_pick");
  // Each kind of state the descriptions use.
  const UnitViewDescPtr hero = UnitViewDescCache::instance().get(type(L"hero"));
  EXPECT_TRUE(hero->viewStates.at(L"cheer")->isRotate());
  EXPECT_EQ(hero->viewStates.at(L"cheer")->getSubStates().size(), 4u);
  EXPECT_TRUE(hero->viewStates.at(L"work")->getSubState(L"Rocks"));
  for (float angle : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f, -135.0f, -90.0f, -45.0f}) {
    EXPECT_TRUE(hero->viewStates.at(L"walk")->getControlForAngle(angle)) << angle;
  }
  EXPECT_TRUE(UnitViewDescCache::instance().get(type(L"Mill"))->viewStates.at(L"turning")->isComplex());
  EXPECT_TRUE(UnitViewDescCache::instance().get(type(L"Rocks"))->viewStates.at(L"clearing")->isPlayCycles());
  const ViewStatePtr puppy = UnitViewDescCache::instance().get(type(L"Puppy"))->viewStates.at(L"look");
  EXPECT_TRUE(puppy->isById());
  EXPECT_TRUE(puppy->getById(L"spotted"));
  EXPECT_TRUE(puppy->getById(L"default"));
}

TEST_F(GameData, LevelZeroStartsWithItsThreeUnitsAndAWayToTheRocks) {
  Game& game = level.start();
  game.startLevel(0);
  game.initLevelView();
  game.spawnHeroes();
  ASSERT_TRUE(game.getBase());
  EXPECT_EQ(game.getBase()->getTypeName(), L"Base");
  EXPECT_EQ(game.getStock().getAmount(0), 10);
  EXPECT_FLOAT_EQ(game.getGoldTime(), 14.0f);
  EXPECT_FLOAT_EQ(game.getSilverTime(), 19.0f);
  ASSERT_EQ(units(game, L"hero").size(), 1u);
  const std::vector<UnitPtr> coins = units(game, L"Money");
  const std::vector<UnitPtr> rocks = units(game, L"Rocks");
  ASSERT_EQ(coins.size(), 1u);
  ASSERT_EQ(rocks.size(), 1u);
  EXPECT_EQ(coins[0]->getCell(), cPoint(10, 12));
  EXPECT_EQ(rocks[0]->getCell(), cPoint(18, 12));
  EXPECT_EQ(coins[0]->getResources().getAmount(0), 15) << "the pile's size comes from FallingCount";
  EXPECT_EQ(rocks[0]->getGoalCategory(), "clear");
  for (const UnitPtr& target : {coins[0], rocks[0]}) {
    SCOPED_TRACE(Engine::toNarrow(target->getTypeName()));
    EXPECT_TRUE(reachable(game, target));
  }
  EXPECT_EQ(game.getBase()->getBriefId(), "start");
}

TEST_F(GameData, LevelOneStartsWithEveryFeatureAndTheRoadOpensTheFarBank) {
  Game& game = level.start();
  game.startLevel(1);
  game.initLevelView();
  game.spawnHeroes();
  EXPECT_EQ(game.getCataclysms().size(), 1u);
  EXPECT_EQ(units(game, L"Tree").size(), 4u);
  ASSERT_EQ(units(game, L"Puppy").size(), 1u);
  EXPECT_EQ(units(game, L"Puppy")[0]->getViewStateId(), L"spotted");
  ASSERT_EQ(units(game, L"House").size(), 1u);
  EXPECT_TRUE(units(game, L"House")[0]->isBurning());
  ASSERT_EQ(units(game, L"Hospital").size(), 1u);
  EXPECT_EQ(units(game, L"Hospital")[0]->getLevel(), 1);
  // The briefing is the base's alone.
  for (const auto& entry : game.getUnitsByType()) {
    if (entry.second == game.getBase()) continue;
    EXPECT_TRUE(entry.second->getBriefId().empty()) << Engine::toNarrow(entry.second->getTypeName());
  }
  const UnitPtr mill = units(game, L"Mill")[0];
  const UnitPtr puppy = units(game, L"Puppy")[0];
  const UnitPtr house = units(game, L"House")[0];
  const UnitPtr road = units(game, L"Road")[0];
  const std::pair<UnitPtr, cPoint> placed[] = {{mill, cPoint(22, 7)},   {house, cPoint(24, 12)},
                                               {puppy, cPoint(26, 17)}, {road, cPoint(16, 12)},
                                               {units(game, L"Hospital")[0], cPoint(8, 17)}};
  for (const auto& unit : placed) {
    EXPECT_EQ(unit.first->getCell(), unit.second) << Engine::toNarrow(unit.first->getTypeName());
  }
  EXPECT_FALSE(reachable(game, mill)) << "the river is in the way";
  EXPECT_TRUE(reachable(game, road));
  EXPECT_TRUE(reachable(game, units(game, L"Hospital")[0]));
  // The built road's level makes its cell walkable.
  road->setLevel(1, USTATE_IDLE, false);
  for (const UnitPtr& target : {mill, puppy, house}) {
    SCOPED_TRACE(Engine::toNarrow(target->getTypeName()));
    EXPECT_TRUE(reachable(game, target));
  }
  // And so is every unit a click can send a hero to.
  for (const auto& entry : game.getUnitsByType()) {
    const UnitPtr& unit = entry.second;
    const std::wstring kind = level.config.getKindNames().getName(unit->getType()->KindId);
    if (kind == L"hero" || kind == L"attach" || kind == L"ambient" || unit == game.getBase()) continue;
    EXPECT_TRUE(reachable(game, unit)) << Engine::toNarrow(unit->getTypeName());
  }
}

TEST_F(GameData, SavesOfBothLevelsResumeToTheSameBytes) {
  level.rig.startProfile(L"Tester");
  const std::string path = level.rig.dataFolder() + "/" + level.config.getSavePath();
  for (int n : {0, 1}) {
    SCOPED_TRACE(n);
    Engine::cProfiles::setProp<int>(L"CurrentLevel", n);
    Game& game = level.start();
    game.startLevel(n);
    game.initLevelView();
    game.spawnHeroes();
    const size_t unitCount = game.getUnitsByType().size();
    game.saveLevel();
    const std::string first = test::TempDir::read(path);
    ASSERT_GT(first.size(), 12u);
    Game& resumed = level.start();
    resumed.loadSavedLevel();
    EXPECT_EQ(resumed.getLevelPath(), getLevelPath(n));
    EXPECT_EQ(resumed.getUnitsByType().size(), unitCount);
    resumed.saveLevel();
    EXPECT_EQ(test::TempDir::read(path), first);
    level.stop();
  }
}

TEST_F(GameData, EveryDocumentLoadsAndTheCounterTextIsHashKeyed) {
  Engine::cResourceManager* resources = Engine::getResourceManager();
  for (const std::string& path : documents()) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(resources->getDocument(path, true));
  }
  const std::string bytes = test::shippedTreeFile("Resources/ResText.xml");
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes[0], '>');
  const Engine::XmlNodePtr text = resources->getDocument("Resources/ResText.xml", true);
  EXPECT_EQ(text->getAttribute(L"position"), L"512 688");
  EXPECT_EQ(text->getAttribute(L"size"), L"1024 60");
  EXPECT_TRUE(text->getAttribute(L"String").empty());
}

// The level's layouts through the controls that read them now; the screens
// whose classes are still to come are read as documents above.
TEST_F(GameData, LayoutsLoadIntoTheControlsThatReadThem) {
  Engine::cResourceManager* resources = Engine::getResourceManager();
  auto layout = [&](const char* path) { return resources->getDocument(path, true); };
  Engine::cView root;
  cArrowHint obstacle(Engine::cVector2(100.0f, 100.0f), &root);
  obstacle.loadXML(layout("Effects/ObstacleArrow.xml"));
  cArrowHint goal(Engine::cVector2(900.0f, 600.0f), &root);
  goal.loadXML(layout("UI/GoalArrow.xml"));
  for (const char* path : {"UI/unitprogress.xml", "UI/autoProgress.xml"}) {
    cUnitProgress bar(&root, false);
    bar.loadXML(layout(path));
    EXPECT_GT(bar.getMaxValue(), 0.0f) << path;
  }
  cMiniBriefing* mini = cMiniBriefing::show(L"Click the coins to collect them");
  ASSERT_NE(mini, nullptr);
  delete mini;
  const Engine::XmlNodePtr tooltips = layout("UI/Tooltip.xml");
  for (const wchar_t* tip : {L"ProduceTip", L"MillTip", L"PlaceTip", L"UpgradeTip", L"NoWayTip",
                             L"NoBringToTooltipTip", L"NotEnoughTip", L"NoFreeHeroesTip", L"BarrierTip",
                             L"ResourceTip", L"GarbageResTip", L"SaveTip", L"BaseTip", L"BonusTip", L"InFireTip",
                             L"DamagedTip"}) {
    SCOPED_TRACE(Engine::toNarrow(tip));
    Engine::XmlNodePtr node;
    ASSERT_TRUE(tooltips->getChild(tip, node));
    cTooltipView view(&root);
    view.loadXML(node);
    // A refusal's box has a height of its own (the refusal tests see it fit).
    EXPECT_EQ(view.getSize().x, 220.0f) << "the shared panel style";
    EXPECT_GT(view.getSize().y, 0.0f);
  }
  Engine::cForm status(&root);
  status.loadXML(layout("UI/PanelStatus.xml"));
  Engine::cForm* counters = dynamic_cast<Engine::cForm*>(status.findSubView(L"Resources"));
  ASSERT_NE(counters, nullptr);
  for (const wchar_t* name : kResources) {
    EXPECT_NE(counters->findSubView(name), nullptr);
    EXPECT_NE(counters->findSubView(std::wstring(name) + L"Count"), nullptr);
  }
  for (const wchar_t* name : {L"TimeText", L"TimeProgress", L"MenuButton", L"PerfectGoldPicture"}) {
    EXPECT_NE(status.findSubView(name), nullptr) << Engine::toNarrow(name);
  }
  Engine::cForm finish(&root);
  finish.loadXML(layout("UI/PanelLevelFinish.xml"));
  for (const wchar_t* name : {L"OkButton", L"PrizeProto", L"PrizeText", L"NotKeptText"}) {
    EXPECT_NE(finish.findSubView(name), nullptr) << Engine::toNarrow(name);
  }
  Engine::cLightButton upgrade(&root);
  upgrade.loadXML(layout("Common/upgradeButton.xml"));
  EXPECT_EQ(layout("Common/upgradeIndicators.xml")->getChildCount(), 3u);
  Engine::cView::processDeferredDeletes();
}

// A tip's list as a player reads it: the amount of every item drawn, "(no
// glyphs)" after one not laid out. (This rig has no textures: the whole-game
// run looks at the icons.)
std::string shownItems(const cResourceIconList& list) {
  std::string shown;
  for (unsigned i = 0; i < list.getUsedItems(); ++i) {
    cIconText& item = *list.getItems()[i];
    if (!item.isVisible()) continue;
    const size_t glyphs = item.isMultiSprites() ? item.getMultiSprites().size() : item.getGlyphChildren().size();
    shown += (shown.empty() ? "" : ", ") + Engine::toNarrow(item.getText()) + (glyphs == 0 ? " (no glyphs)" : "");
  }
  return shown;
}

// The captions of a tip that are up, by tag.
std::string shownCaptions(const cTooltipView& tip) {
  std::string shown;
  for (const wchar_t* tag : {L"UnitName", L"in", L"out"}) {
    const Engine::cMultiText* text = tip.getText(tag);
    if (text != nullptr && text->isVisible() && !text->getText().empty()) {
      shown += (shown.empty() ? "" : ", ") + Engine::toNarrow(text->getText());
    }
  }
  return shown;
}

// Level 1's built mill held: its tip names it and gives its cement; a resource
// counter held: its tip names the resource and has no caption over nothing.
TEST_F(GameData, TipsOfTheBuiltMillAndOfACounterShowEveryLineTheyFill) {
  Game& game = level.start();
  game.startLevel(1);
  game.initLevelView();
  const UnitPtr mill = units(game, L"Mill")[0];
  mill->setLevel(1, USTATE_IDLE, false);
  TooltipManager* tips = TooltipManager::instance();
  tips->showUnitTooltip(mill->getView());
  cTooltipView* tip = tips->getTip(TooltipManager::MillTip);
  ASSERT_EQ(tips->getActiveTip(), tip);
  EXPECT_EQ(shownItems(tip->getOutRes()), "4");
  EXPECT_EQ(shownCaptions(*tip), "Mill, Gives");
  tips->hideTips();

  cTooltipView* counter = tips->showStatusResourceTip(L"Money", Engine::cVector2(60.0f, 20.0f));
  EXPECT_EQ(shownCaptions(*counter), "Money");
  EXPECT_EQ(shownItems(counter->getInRes()) + shownItems(counter->getOutRes()), "");
  tips->reset();
  Engine::cView::processDeferredDeletes();
}

// The base's raise held on level 0: its tip lists the coins and the steel the
// raise takes as two items, each icon on a spot of its own inside the panel.
TEST_F(GameData, BaseRaiseTipListsBothPricesApart) {
  test::FakeGraphics graphics;
  const UnitPtr base = levelZeroBase();
  ASSERT_TRUE(base);
  TooltipManager* tips = TooltipManager::instance();
  tips->onUpgradeButtonPressed(base->getView());
  const cTooltipView* tip = tips->getTip(TooltipManager::UpgradeTip);
  ASSERT_TRUE(tip->isVisible());
  EXPECT_EQ(shownItems(tip->getInRes()), "40, 4");
  std::vector<std::pair<Engine::cVector2, Engine::cVector2>> icons;  // top left, bottom right
  for (const cIconText* item : tip->getInRes().getItems()) {
    if (!item->isVisible()) continue;
    const Engine::cPicture& icon = item->getIcon();
    const Engine::cVector2 half = icon.getSize() * 0.5f;
    ASSERT_GT(half.x, 0.0f);
    icons.emplace_back(icon.getPosition() - half, icon.getPosition() + half);
  }
  ASSERT_EQ(icons.size(), 2u);
  const Engine::cVector2 panelHalf = tip->getSize() * 0.5f;
  for (const auto& box : icons) {
    EXPECT_GE(box.first.x, tip->getPosition().x - panelHalf.x);
    EXPECT_LE(box.second.x, tip->getPosition().x + panelHalf.x);
  }
  EXPECT_TRUE(icons[0].second.x <= icons[1].first.x || icons[1].second.x <= icons[0].first.x)
      << "the two icons overlap: " << icons[0].first.x << " to " << icons[0].second.x << " and " << icons[1].first.x
      << " to " << icons[1].second.x;
  tips->onUpgradeButtonReleased(base->getView());
  tips->reset();
  Engine::cView::processDeferredDeletes();
}

// What a tip shows, top and bottom relative to the panel's centre: its texts
// that say something and the icons of its lists' items.
std::pair<float, float> shownHeight(const cTooltipView& tip) {
  float top = 1e9f, bottom = -1e9f;
  const auto add = [&](const Engine::cVector2& at, float height) {
    const float y = at.y - tip.getPosition().y;
    top = std::min(top, y - height * 0.5f);
    bottom = std::max(bottom, y + height * 0.5f);
  };
  for (const Engine::cView* child : tip.getChildren()) {
    if (!child->getVisibleFlag()) continue;
    if (const auto* text = dynamic_cast<const Engine::cMultiText*>(child)) {
      // This rig lays out no glyphs: a line of the main font is 20 points.
      const std::wstring& words = text->getText();
      if (!words.empty()) add(text->getPosition(), 20.0f * (1 + std::count(words.begin(), words.end(), L'\n')));
    } else if (const auto* list = dynamic_cast<const cResourceIconList*>(child)) {
      for (unsigned i = 0; i < list->getUsedItems(); ++i) {
        const Engine::cPicture& icon = list->getItems()[i]->getIcon();
        if (list->getItems()[i]->getVisibleFlag()) add(icon.getPosition(), icon.getSize().y);
      }
    }
  }
  return {top, bottom};
}

// Level 0's base refused for each reason: each box holds its reason (and the
// missing amounts under it) and is no taller than that and a margin.
TEST_F(GameData, RefusalBoxesFitWhatTheyHold) {
  test::FakeGraphics graphics;
  const UnitPtr base = levelZeroBase();
  ASSERT_TRUE(base);
  TooltipManager* tips = TooltipManager::instance();
  const struct {
    int problem;
    TooltipManager::Tip tip;
    float lines;  // rows of text or icons it shows
  } cases[] = {{1, TooltipManager::NoWayTip, 1},
               {2, TooltipManager::NoFreeHeroesTip, 1},
               {3, TooltipManager::NotEnoughTip, 2},
               {6, TooltipManager::NoBringToTooltipTip, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE("problem " + std::to_string(c.problem));
    tips->reset();
    tips->showProblemTip(base, c.problem);
    const cTooltipView* tip = tips->getTip(c.tip);
    ASSERT_TRUE(tip->isVisible());
    const std::pair<float, float> shown = shownHeight(*tip);
    const float half = tip->getSize().y * 0.5f;
    EXPECT_GE(shown.first, -half) << "inside the panel";
    EXPECT_LE(shown.second, half) << "inside the panel";
    EXPECT_GE(shown.second - shown.first, c.lines * 16.0f) << "what it says";
    EXPECT_LE(tip->getSize().y, shown.second - shown.first + 24.0f)
        << "a box " << tip->getSize().y << " tall for " << shown.first << " to " << shown.second;
  }
  tips->reset();
  Engine::cView::processDeferredDeletes();
}

// Level 5's broken mill: its tip asks for the two steel of its repair, and the
// order takes them from the stock, leaving the five its raise needs.
TEST_F(GameData, BrokenMillOfLevelFiveIsRepairedWithTwoSteel) {
  Game& game = level.start();
  game.startLevel(5);
  game.initLevelView();
  const UnitPtr mill = units(game, L"Mill")[0];
  ASSERT_TRUE(mill->isDamaged());
  const int steel = level.config.getResourceNames().getId(L"Steel");
  ASSERT_EQ(game.getStock().getAmount(steel), 7);
  TooltipManager* tips = TooltipManager::instance();
  tips->showUnitTooltip(mill->getView());
  cTooltipView* tip = tips->getTip(TooltipManager::DamagedTip);
  ASSERT_EQ(tips->getActiveTip(), tip);
  EXPECT_EQ(shownItems(tip->getInRes()), "2");
  EXPECT_EQ(shownCaptions(*tip), "Mill, Needs, Gives");
  tips->reset();
  game.getController().onUnitClicked(mill->getView());
  EXPECT_EQ(game.getController().getGoals().size(), 1u) << "the repair is ordered";
  EXPECT_EQ(game.getStock().getAmount(steel), 5);
  Engine::cView::processDeferredDeletes();
}

// Level 1's "Now build the mill" points at the mill across the river: the
// panel is as tall as its line, so it stands clear of the bridge below.
TEST_F(GameData, PointerTipIsAsTallAsItsTextAndClearOfTheBridge) {
  test::FakeGraphics graphics;  // an 800 x 600 screen: the mill lies right of its middle
  const test::FrameScript::Points points = test::FrameScript::readPositions(kTree);
  const auto point = [&](const char* name) {
    return Engine::cVector2(static_cast<float>(points.at(name).first), static_cast<float>(points.at(name).second));
  };
  cTutorTipView view;
  view.loadXML(Engine::getResourceManager()->getDocument("UI/ModalTutorView.xml", true));
  const Engine::cVector2 layoutSize = view.getSize();
  TutorialTip tip{UnitPtr()};
  tip.text = L"Now build the mill";
  tip.target = point("level1.mill");
  view.setTip(tip);
  const std::vector<Engine::cText*>& lines = view.getTextArea().getLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_LE(view.getSize().y, static_cast<float>(lines.size()) * view.getTextArea().getInterlinear() + 40.0f);
  EXPECT_LT(view.getSize().y, layoutSize.y);
  const Engine::cVector2 bridge = point("level1.road");
  const Engine::cVector2 half = view.getSize() * 0.5f;
  EXPECT_FALSE(std::abs(bridge.x - view.getPosition().x) < half.x && std::abs(bridge.y - view.getPosition().y) < half.y)
      << "the panel at " << view.getPosition().x << "," << view.getPosition().y << " covers the bridge";
  // The text stands on the panel.
  EXPECT_LT(std::abs(lines.front()->getPosition().y - view.getPosition().y), half.y);
  Engine::cView::processDeferredDeletes();
}

TEST(GameDataArt, AtlasesPicturesAndEffectsLoad) {
  test::ScopedDataHome home;
  test::GraphicsConfig config;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kTree)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = std::filesystem::relative(entry.path(), kTree).generic_string();
    if (relative[0] != '.') config.files.push_back({relative, test::TempDir::read(entry.path().string())});
  }
  test::GraphicsRig graphics(config);
  for (const char* path : {"Textures/units.atlas", "Textures/level.atlas"}) {
    SCOPED_TRACE(path);
    auto atlas = graphics.resources().getAtlas(path);
    ASSERT_TRUE(atlas);
    EXPECT_GT(atlas->getFrames().size(), 40u);
    EXPECT_LE(atlas->getTextureWidth(), 512);
    EXPECT_LE(atlas->getTextureHeight(), 512);
  }
  Engine::cAtlasFrame frame;
  EXPECT_TRUE(graphics.resources().getAtlas("Textures/units.atlas")->getFrame("hero_walk0#1.png", frame));
  for (const char* path : {"Textures/bg/level0.png", "Textures/bg/level1.png", "Textures/water/wave0.png",
                           "Textures/water/wave2.png", "Units/Icons/Money.jpg", "Units/Icons/Brick.jpg"}) {
    SCOPED_TRACE(path);
    auto texture = graphics.resources().getTexture(path);
    EXPECT_TRUE(texture && texture->getAtlas());
  }
  test::RecordingDevice device;
  host::fx::Library* library = host::fx::createLibrary(host::fx::kLibraryVersion, 0);
  ASSERT_NE(library, nullptr);
  library->setDevice(&device);
  for (const char* name : {"burst", "firework", "glow", "dust", "flame", "water", "hearts"}) {
    SCOPED_TRACE(name);
    test::MemoryFileIO io(test::TempDir::read(kTree + "Effects/fx/" + name + ".ptfx"));
    host::fx::EffectFile* file = library->loadFile(io);
    ASSERT_NE(file, nullptr);
    device.loaded.clear();
    file->prepare();
    ASSERT_FALSE(device.loaded.empty());
    EXPECT_EQ(device.loaded[0].rfind("Textures/level.atlas:p_", 0), 0u) << device.loaded[0];
  }
  library->shutdown();
  host::fx::destroyLibrary(library);
}

TEST(GameDataPositions, NameTheGeneratedPoints) {
  std::map<std::string, std::pair<int, int>> points;
  std::istringstream lines(test::TempDir::read(kTree + ".positions"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name;
    int x = -1, y = -1;
    fields >> name >> x >> y;
    ASSERT_FALSE(fields.fail()) << line;
    points[name] = {x, y};
  }
  EXPECT_EQ(points["level0.coins"], std::make_pair(336, 400));
  EXPECT_EQ(points["level0.rocks"], std::make_pair(592, 400));
  EXPECT_EQ(points["level1.road"], std::make_pair(528, 400)) << "the bridge over the river";
  EXPECT_EQ(points["level1.house"], std::make_pair(784, 400));
  EXPECT_EQ(points.count("modal_tip.ok"), 1u);
  EXPECT_EQ(points.count("level_finish.ok"), 1u);
}

} // namespace
