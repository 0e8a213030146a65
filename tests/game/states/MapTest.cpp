// The level-map screen over small layouts of its own: which nodes, arrows and
// page buttons open for a profile (results, page order, a trailing empty page,
// values out of range), the node pictures and the node effect, clicks on nodes
// and Play, the page slide, and the layout errors the screen reports.
#include "game/states/Map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Profiles.h"
#include "engine/core/String.h"
#include "engine/platform/DataFileRefusal.h"
#include "engine/ui/AnimButton.h"
#include "engine/ui/ProgressFloat.h"
#include "engine/ui/Pyro.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnimButton.h"
#include "game/states/Clouds.h"
#include "game/states/LevelNodeButton.h"
#include "game/states/MapArrowButton.h"
#include "game/states/MapPageButton.h"
#include "support/FakeFrameSource.h"
#include "support/ParticleGraphics.h"
#include "support/ThrownText.h"
#include "support/UiInputRig.h"
#include "support/game/GameConfigRig.h"
#include "support/game/MapLayout.h"

namespace {

using Engine::cVector2;
using Profile = std::map<std::wstring, int>;

int total(const test::MapLayout& layout) {
  int sum = 0;
  for (int n : layout.nodes) sum += n;
  return sum;
}

// A data root holding the layout, a configuration with levelsCount levels (the
// layout's node count when 0) and the player "Ann" with the given properties.
class MapRig {
public:
  explicit MapRig(const test::MapLayout& layout, const Profile& profile = {}, int levelsCount = 0)
      : rig_(files(layout, levelsCount)) {
    rig_.build();
    rig_.startProfile(L"Ann");
    for (const auto& entry : profile) Engine::cProfiles::setProp<int>(entry.first, entry.second);
    for (const char* name : test::MapLayout::pictureNames()) frames.add(name);
  }

  test::FakeFrameSource frames;

private:
  static test::GameDataFiles files(const test::MapLayout& layout, int levelsCount) {
    test::GameDataFiles data;
    data.game = "<Game><LevelsCount>" + std::to_string(levelsCount > 0 ? levelsCount : total(layout)) +
                "</LevelsCount></Game>";
    data.extra = layout.files();
    return data;
  }

  test::GameConfigRig rig_;
};

// One letter per node of a page: S selected, D disabled, G gold, V silver,
// C completed, N new, g, v, c gold, silver, completed with the selection's
// mark, - no picture.
std::string pictures(const cMap& map, MapRig& rig, int page) {
  static const char letters[] = {'G', 'V', 'C', 'N', 'S', 'D', 'g', 'v', 'c'};
  std::string out;
  for (const cLevelNodeButton* node : map.getNodes(page)) {
    char letter = '-';
    for (int i = 0; i < 9; ++i) {
      const auto& frames = node->getFrames();
      if (!frames.empty() && frames.front() == rig.frames.findFrame(test::MapLayout::pictureNames()[i])) {
        letter = letters[i];
      }
    }
    out += letter;
  }
  return out;
}

// Pages whose button is locked (and disabled), as digits.
std::string lockedPages(const cMap& map) {
  std::string out;
  for (int i = 0; i < cMap::PAGE_COUNT; ++i) {
    const cMapPageButton& button = map.getPageButton(i);
    EXPECT_EQ(button.isPageLocked(), !button.getEnabledFlag()) << "page " << i;
    if (button.isPageLocked()) out += std::to_string(i);
  }
  return out;
}

class MapTest : public testing::Test {
protected:
  ~MapTest() override {
    map_.reset();
    ui.frame();
    Engine::cView::processDeferredDeletes();
    // The next test's particle library may take this one's address.
    Engine::cPyro::clearEffectFileCache();
  }

  cMap& build(const test::MapLayout& layout, const Profile& profile = {}, int levelsCount = 0) {
    map_.reset();
    rig_.reset();
    rig_ = std::make_unique<MapRig>(layout, profile, levelsCount);
    map_ = std::make_unique<cMap>();
    return *map_;
  }

  test::ParticleGraphics graphics;  // the node effect's particle library
  test::UiInputRig ui;
  std::unique_ptr<MapRig> rig_;
  std::unique_ptr<cMap> map_;
};

test::MapLayout pages(std::array<int, 6> nodes) {
  test::MapLayout layout;
  layout.nodes = nodes;
  return layout;
}

} // namespace

TEST_F(MapTest, OpensLevelsByTheProfile) {
  const struct {
    const char* name;
    std::array<int, 6> nodes;
    Profile profile;
    int page;               // the page shown
    const char* pictures;   // of that page
    bool prev, next;        // the arrows enabled
    bool prevShown, nextShown;
    const char* locked;
    int completed, gold;
  } cases[] = {
      {"a new profile", {{3, 2, 0, 0, 0, 0}}, {}, 0, "SDD", false, false, false, true, "12345", 0, 0},
      {"gold, silver, completed",
       {{3, 2, 0, 0, 0, 0}},
       {{L"Level0", 0}, {L"Level1", 1}, {L"Level2", 2}, {L"CurrentSelectedLevel", 3}},
       0, "GVC", false, true, false, true, "2345", 3, 1},
      // Level 4 is locked: the selection moves to level 1, the last open one.
      {"a result the game never writes",
       {{3, 2, 0, 0, 0, 0}},
       {{L"Level0", 5}, {L"CurrentSelectedLevel", 4}},
       0, "-SD", false, false, false, true, "12345", 1, 0},
      // An older build's profile: level 2 won before level 1, the selection on
      // locked level 4 of page 1. It moves to level 2 and the map to its page.
      {"a selection on a locked level",
       {{3, 2, 0, 0, 0, 0}},
       {{L"Level0", 2}, {L"Level2", 0}, {L"CurrentMap", 1}, {L"CurrentSelectedLevel", 4}},
       0, "CNg", false, true, false, true, "2345", 2, 1},
      {"page 1 after page 0 is complete",
       {{3, 2, 0, 0, 0, 0}},
       {{L"Level0", 2}, {L"Level1", 2}, {L"Level2", 2}, {L"CurrentMap", 1}},
       1, "ND", true, false, true, false, "2345", 0, 0},
      {"page 1 while page 0 is not complete",
       {{3, 2, 0, 0, 0, 0}},
       {{L"Level0", 2}, {L"Level2", 2}, {L"CurrentMap", 1}},
       1, "DD", true, false, true, false, "2345", 0, 0},
      {"the next arrow opens with the previous page's last node",
       {{3, 2, 0, 0, 0, 0}},
       {{L"Level2", 1}},
       0, "SDV", false, true, false, true, "2345", 1, 0},
      {"page 5 has no next",
       {{1, 1, 1, 1, 1, 1}},
       {{L"Level0", 0}, {L"Level1", 0}, {L"Level2", 0}, {L"Level3", 0}, {L"Level4", 0}, {L"Level5", 0},
        {L"CurrentMap", 5}, {L"CurrentSelectedLevel", 5}},
       5, "g", true, false, true, false, "", 1, 1},
      {"one filled page, every level won: the last keeps its medal",
       {{2, 0, 0, 0, 0, 0}},
       {{L"Level0", 0}, {L"Level1", 0}, {L"CurrentSelectedLevel", 1}},
       0, "Gg", false, false, false, false, "12345", 2, 2},
      {"the selected level won with silver and without a medal",
       {{3, 0, 0, 0, 0, 0}},
       {{L"Level0", 1}, {L"Level1", 2}, {L"CurrentSelectedLevel", 0}},
       0, "vCN", false, false, false, false, "12345", 2, 0},
      {"page and selection out of range",
       {{3, 2, 0, 0, 0, 0}},
       {{L"CurrentMap", 9}, {L"CurrentSelectedLevel", 7}},
       0, "SDD", false, false, false, true, "12345", 0, 0},
      {"negative page and selection",
       {{3, 2, 0, 0, 0, 0}},
       {{L"CurrentMap", -1}, {L"CurrentSelectedLevel", -2}},
       0, "SDD", false, false, false, true, "12345", 0, 0},
      {"a page without levels (an older map's profile) reads as the selected level's",
       {{3, 2, 0, 0, 0, 0}},
       {{L"Level0", 2}, {L"Level1", 2}, {L"Level2", 2}, {L"CurrentMap", 2}, {L"CurrentSelectedLevel", 3}},
       1, "SD", true, false, true, false, "2345", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cMap& map = build(pages(c.nodes), c.profile);
    EXPECT_EQ(c.pictures, pictures(map, *rig_, c.page));
    EXPECT_EQ(c.prev, map.getPrevButton().getEnabledFlag());
    EXPECT_EQ(c.next, map.getNextButton().getEnabledFlag());
    EXPECT_EQ(c.prevShown, map.getPrevButton().getVisibleFlag());
    EXPECT_EQ(c.nextShown, map.getNextButton().getVisibleFlag());
    EXPECT_EQ(c.locked, lockedPages(map));
    // Only the pages that hold levels have a button to show.
    for (int i = 0; i < cMap::PAGE_COUNT; ++i) {
      EXPECT_EQ(c.nodes[i] > 0, map.getPageButton(i).getVisibleFlag()) << "page button " << i;
    }
    EXPECT_EQ(c.completed, Engine::cProfiles::getProp<int>(L"LevelCompleteCount"));
    EXPECT_EQ(c.gold, Engine::cProfiles::getProp<int>(L"LevelGoldCompleteCount"));
    EXPECT_TRUE(map.getBackground(c.page)->getVisibleFlag());
    // The effect rides on the selected node, won or not, and only there.
    const std::string shown = pictures(map, *rig_, c.page);
    for (size_t j = 0; j < shown.size(); ++j) {
      const cLevelNodeButton* node = map.getNodes(c.page)[j];
      const bool selected = std::string("Sgvc").find(shown[j]) != std::string::npos;
      ASSERT_EQ(selected, node->getEffect() != nullptr) << "node " << node->getLevelIndex();
      if (selected) {
        EXPECT_TRUE(node->getEffect()->isPlaying());
        EXPECT_EQ(node->getPosition(), node->getEffect()->getPosition());
        EXPECT_FLOAT_EQ(node->getDeep() - 0.01f, node->getEffect()->getDeep());
      }
    }
  }
}

TEST_F(MapTest, ASelectedWonLevelWithoutMarkedPicturesShowsItsPlainMedal) {
  test::MapLayout layout = pages({{2, 0, 0, 0, 0, 0}});
  layout.selectedResultPictures = false;
  cMap& map = build(layout, {{L"Level0", 0}, {L"Level1", 1}, {L"CurrentSelectedLevel", 1}});
  EXPECT_EQ("GV", pictures(map, *rig_, 0));
  EXPECT_EQ(nullptr, map.getNodes(0)[0]->getEffect());
  EXPECT_NE(nullptr, map.getNodes(0)[1]->getEffect());
}

TEST_F(MapTest, TheShelfCountsWonLevelsMedalsAndPages) {
  test::MapLayout layout = pages({{3, 2, 0, 0, 0, 0}});
  layout.shelf = true;
  cMap& map = build(layout, {{L"Level0", 0}, {L"Level1", 1}, {L"Level2", 0}});
  const auto text = [&map](const wchar_t* tag) {
    const auto* shown = dynamic_cast<const Engine::cText*>(map.findSubView(tag));
    return shown != nullptr ? Engine::toNarrow(shown->getText()) : std::string("no text");
  };
  EXPECT_EQ("1 / 2", text(L"PageNumber"));
  EXPECT_EQ("3 / 5", text(L"LevelsWon"));
  EXPECT_EQ("2 / 5", text(L"Medals"));
  const auto* bar = dynamic_cast<const Engine::cProgressFloat*>(map.findSubView(L"LevelsBar"));
  ASSERT_NE(nullptr, bar);
  EXPECT_FLOAT_EQ(5.0f, bar->getMaxValue());
  EXPECT_FLOAT_EQ(3.0f, bar->getValue());

  // The page number follows the slide to page 1.
  ui.timer->step = 0.5f;
  map.getPageButton(1).click();
  ui.frame(3);
  ASSERT_FALSE(map.isTransitioning());
  EXPECT_EQ("2 / 2", text(L"PageNumber"));

  // Nodes beyond the game's levels are no levels to win.
  cMap& shorter = build(layout, {{L"Level0", 0}}, 4);
  const auto* won = dynamic_cast<const Engine::cText*>(shorter.findSubView(L"LevelsWon"));
  ASSERT_NE(nullptr, won);
  EXPECT_EQ("1 / 4", Engine::toNarrow(won->getText()));
}

TEST_F(MapTest, FirstClickSelectsSecondClickOrPlayChooses) {
  // Three nodes, two levels: the third node lies beyond the game's levels.
  cMap& map = build(pages({{3, 0, 0, 0, 0, 0}}), {{L"Level0", 2}, {L"Level1", 2}}, 2);
  std::vector<unsigned> chosen;
  map.connectLevelChosen([&chosen](unsigned level) { chosen.push_back(level); });
  const auto& nodes = map.getNodes(0);
  EXPECT_EQ("cCN", pictures(map, *rig_, 0));
  Engine::cPyro* oldEffect = nodes[0]->getEffect();

  nodes[1]->clickSignal(nodes[1]);
  EXPECT_EQ(1, Engine::cProfiles::getProp<int>(L"CurrentSelectedLevel"));
  EXPECT_EQ("CcN", pictures(map, *rig_, 0));
  EXPECT_EQ(nullptr, nodes[0]->getEffect());
  EXPECT_NE(nullptr, nodes[1]->getEffect());
  EXPECT_EQ(1u, Engine::cView::getDeleteQueue().count(oldEffect));
  EXPECT_TRUE(chosen.empty());

  nodes[1]->clickSignal(nodes[1]);
  EXPECT_EQ(std::vector<unsigned>{1}, chosen);

  nodes[2]->clickSignal(nodes[2]);  // beyond the levels: the selection stays
  EXPECT_EQ(1, Engine::cProfiles::getProp<int>(L"CurrentSelectedLevel"));
  EXPECT_EQ("CcN", pictures(map, *rig_, 0));
  EXPECT_EQ(std::vector<unsigned>{1}, chosen);

  map.getPlayButton().clickSignal(&map.getPlayButton());
  EXPECT_EQ((std::vector<unsigned>{1, 1}), chosen);
}

TEST_F(MapTest, PagesSlideWithASineEase) {
  // Page 0 at home x 512, page 1 at 712; the slide takes one second.
  cMap& map = build(pages({{1, 1, 0, 0, 0, 0}}), {{L"Level0", 0}});
  ui.timer->step = 0.5f;
  ASSERT_TRUE(map.getPageButton(1).getEnabledFlag());
  map.getPageButton(1).click();
  EXPECT_TRUE(map.isTransitioning());
  EXPECT_EQ(1, Engine::cProfiles::getProp<int>(L"CurrentMap"));
  EXPECT_FALSE(map.getNodeLayer().isEnabled());
  EXPECT_FALSE(map.getNodes(1)[0]->isEnabled()) << "nodes take no input during the slide";
  EXPECT_FALSE(map.getPrevButton().isEnabled());

  // A page button's release during the slide changes nothing.
  map.getPageButton(0).click();
  EXPECT_EQ(1, Engine::cProfiles::getProp<int>(L"CurrentMap"));
  EXPECT_FLOAT_EQ(1.0f, map.getTimeLeft());
  EXPECT_TRUE(map.getPageButton(0).soundsEnabled());

  // A disabled map holds the slide.
  map.disable();
  ui.frame();
  EXPECT_FLOAT_EQ(1.0f, map.getTimeLeft());
  map.enable();

  ui.frame();  // p = 0.5
  const float s = std::sin(0.5f * 3.14159265f / 2);
  EXPECT_NEAR(512 + (-500 - 512) * s, map.getBackground(0)->getPosition().x, 1e-3);
  EXPECT_NEAR(1500 + (712 - 1500) * s, map.getBackground(1)->getPosition().x, 1e-3);
  EXPECT_EQ(384.0f, map.getBackground(1)->getPosition().y);
  ui.frame(2);  // p = 1, then the end
  EXPECT_FALSE(map.isTransitioning());
  EXPECT_EQ(cVector2(712, 384), map.getBackground(1)->getPosition());
  EXPECT_FALSE(map.getBackground(0)->getVisibleFlag());
  EXPECT_TRUE(map.getNodeLayer().isEnabled());
  EXPECT_TRUE(map.getNodes(1)[0]->isOpen());
  EXPECT_FALSE(map.getNodes(0)[0]->getVisibleFlag());
  EXPECT_TRUE(map.getPrevButton().getEnabledFlag());

  // Back the other way: the departing page goes right.
  map.prevPage();
  ui.frame();
  EXPECT_NEAR(712 + (1500 - 712) * s, map.getBackground(1)->getPosition().x, 1e-3);
  EXPECT_NEAR(-500 + (512 + 500) * s, map.getBackground(0)->getPosition().x, 1e-3);
}

// The arrows' frames (normal 0, disabled 3): the padlock only towards a page
// not open yet, never because the map as a whole takes no input.
TEST_F(MapTest, AnArrowLooksLockedOnlyWhileItsPageIsClosed) {
  const auto frame = [](const cMapArrowButton& arrow) { return arrow.getCurrentFrame(); };
  // On page 1: the way back to page 0 is open.
  cMap& map = build(pages({{1, 1, 0, 0, 0, 0}}), {{L"Level0", 0}, {L"CurrentMap", 1}});
  cMapArrowButton& back = map.getPrevButton();
  ASSERT_TRUE(back.isPageOpen());
  EXPECT_EQ(0u, frame(back));
  map.disable();  // a question over the map
  EXPECT_FALSE(back.isEnabled());
  EXPECT_EQ(0u, frame(back)) << "page 0 is open while the question stands";
  map.enable();
  EXPECT_EQ(0u, frame(back));
  // During the slide to page 0 the arrows take no input, and still look open.
  map.getPageButton(0).click();
  ASSERT_TRUE(map.isTransitioning());
  EXPECT_FALSE(map.getNextButton().isEnabled());
  EXPECT_EQ(0u, frame(map.getNextButton()));

  // On page 0 of a new profile: the way on is closed, with the map enabled or not.
  cMap& fresh = build(pages({{2, 1, 0, 0, 0, 0}}));
  cMapArrowButton& on = fresh.getNextButton();
  ASSERT_FALSE(on.isPageOpen());
  EXPECT_EQ(3u, frame(on));
  fresh.disable();
  EXPECT_EQ(3u, frame(on));
  // A way that opens while the map is held shows open at once, and closes the same way.
  on.setPageOpen(true);
  EXPECT_EQ(0u, frame(on));
  on.setPageOpen(false);
  EXPECT_EQ(3u, frame(on));
  fresh.enable();
  EXPECT_EQ(3u, frame(on));
}

TEST_F(MapTest, ShownAndHiddenCarryTheClouds) {
  cMap& map = build(pages({{2, 0, 0, 0, 0, 0}}));
  EXPECT_TRUE(map.getClouds().getVisibleFlag());
  map.hide();
  EXPECT_FALSE(map.getClouds().getVisibleFlag());
  map.show();
  EXPECT_TRUE(map.getClouds().getVisibleFlag());
  EXPECT_EQ(L"Continue the saved game of level {level} (page {page})? No deletes it.", map.getContinueQuestion());
  EXPECT_EQ(L"Start level {level} (page {page})?", map.getStartQuestion());
  // A layout without clouds has an empty, idle layer.
  test::MapLayout noClouds = pages({{2, 0, 0, 0, 0, 0}});
  noClouds.clouds = false;
  cMap& bare = build(noClouds);
  EXPECT_TRUE(bare.getClouds().getChildren().empty());
}

TEST_F(MapTest, QuestionsNameTheLevelAndItsPage) {
  // Two pages of levels and a configuration with one level the map does not show.
  cMap& map = build(pages({{2, 3, 0, 0, 0, 0}}), {}, 6);
  const struct {
    int level;
    const wchar_t* named;  // what both questions say of the level
  } cases[] = {
      {0, L"level 1 (page 1)"}, {1, L"level 2 (page 1)"},  {2, L"level 3 (page 2)"}, {4, L"level 5 (page 2)"},
      {5, L"level 6 (page ?)"}, {6, L"level ? (page ?)"}, {-1, L"level ? (page ?)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(std::wstring(L"Continue the saved game of ") + c.named + L"? No deletes it.",
              map.continueQuestionFor(c.level));
    EXPECT_EQ(std::wstring(L"Start ") + c.named + L"?", map.startQuestionFor(c.level));
  }
}

TEST_F(MapTest, LayoutErrorsNameTheElementAndTheFile) {
  struct Case {
    const char* name;
    test::MapLayout layout;
    const char* error;
  };
  std::vector<Case> cases;
  const auto add = [&cases](const char* name, const char* error, const std::function<void(test::MapLayout&)>& change) {
    test::MapLayout layout;
    change(layout);
    cases.push_back({name, layout, error});
  };
  add("no MainMenuButton", "The button MainMenuButton is missing in Map/Map.xml.",
      [](test::MapLayout& l) { l.mainMenuButton = false; });
  add("no FadeEffect", "FadeEffect is missing in Map/Map.xml.", [](test::MapLayout& l) { l.fadeEffect = false; });
  add("EffectTime 0", "EffectTime is not above 0 in Map/Map.xml.",
      [](test::MapLayout& l) { l.rootKeys = "EffectTime=\"0\" LeftXOffset=\"0\" RightXOffset=\"0\""; });
  add("no EffectTime", "EffectTime is missing in Map/Map.xml.",
      [](test::MapLayout& l) { l.rootKeys = "LeftXOffset=\"0\" RightXOffset=\"0\""; });
  add("no RightXOffset", "RightXOffset is missing in Map/Map.xml.",
      [](test::MapLayout& l) { l.rootKeys = "EffectTime=\"1\" LeftXOffset=\"0\""; });
  add("an empty page before a filled one", "Nodes1 is empty before Nodes2 in Map/Map.xml.",
      [](test::MapLayout& l) { l.nodes = {{1, 0, 1, 0, 0, 0}}; });
  add("too few Maps rows", "Maps has no row for page 1 in Map/Map.xml.", [](test::MapLayout& l) {
    l.nodes = {{1, 1, 0, 0, 0, 0}};
    l.mapsRows = 1;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    map_.reset();
    rig_.reset();
    rig_ = std::make_unique<MapRig>(c.layout);
    EXPECT_EQ(c.error, test::thrownAs<Engine::cDataFileRefusal>([] { cMap map; }));
    EXPECT_EQ(nullptr, cMap::instance());
  }
  rig_.reset();
  // Elements the layout text always carries, taken out one by one.
  const struct {
    const char* element;
    const char* error;
  } removed[] = {{"<Nodes3></Nodes3>", "Nodes3 is missing in Map/Map.xml."},
                 {"<Maps>", "Maps is missing in Map/Map.xml."},
                 {"<NodeButton ", "NodeButton is missing in Map/Map.xml."}};
  for (const auto& r : removed) {
    SCOPED_TRACE(r.element);
    test::MapLayout layout;
    std::string xml = layout.mapXml();
    const size_t at = xml.find(r.element);
    ASSERT_NE(std::string::npos, at);
    // Renaming the element keeps the text well formed.
    xml.replace(at + 1, 4, "Xxxx");
    if (std::string(r.element) == "<Maps>") xml.replace(xml.find("</Maps>") + 2, 4, "Xxxx");
    if (std::string(r.element) == "<Nodes3></Nodes3>") xml.replace(xml.find("</Nodes3>") + 2, 4, "Xxxx");
    test::GameDataFiles data;
    data.game = "<Game><LevelsCount>2</LevelsCount></Game>";
    data.extra = layout.files();
    data.extra[0].second = xml;
    test::GameConfigRig rig(data);
    rig.build();
    rig.startProfile(L"Ann");
    EXPECT_EQ(r.error, test::thrownText([] { cMap map; }));
  }
}

TEST_F(MapTest, OnlyOneMapAtATime) {
  build(pages({{2, 0, 0, 0, 0, 0}}));
  EXPECT_EQ(map_.get(), cMap::instance());
  EXPECT_EQ("Object already exist.", test::thrownText([] { cMap second; }));
  EXPECT_EQ(map_.get(), cMap::instance());
}

TEST_F(MapTest, PageTableOutlivesTheMap) {
  build(pages({{2, 1, 0, 0, 0, 0}}));
  map_.reset();
  const auto& table = getMapPageTable();
  EXPECT_EQ(0, table[0].StartIndex);
  EXPECT_EQ(1, table[0].EndIndex);
  EXPECT_EQ(2, table[1].StartIndex);
  EXPECT_EQ(2, table[1].EndIndex);
  EXPECT_EQ(nullptr, cMap::instance());
}

TEST_F(MapTest, AMapUnderAParentGoesWithItOnce) {
  build(pages({{2, 0, 0, 0, 0, 0}}));
  map_.reset();
  auto* parent = new Engine::cView();
  auto* map = new cMap(parent);
  Engine::cView* cloudRoot = map->getClouds().getParent();
  ASSERT_NE(cloudRoot, nullptr);
  // The parent holds the map alone; the clouds' root is the map's, so no view
  // has two owners that each delete it.
  EXPECT_EQ(parent->getChildren(), Engine::cView::Children{map});
  delete parent;
  EXPECT_FALSE(Engine::cView::isLive(map));
  EXPECT_FALSE(Engine::cView::isLive(cloudRoot));
  EXPECT_EQ(nullptr, cMap::instance());
}
