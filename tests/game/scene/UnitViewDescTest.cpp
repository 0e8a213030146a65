// Unit view descriptions read from documents the tests write: the widget
// offsets, the state table and its fall-backs, parsing at load for type 47, and
// the level clean-up reaching every state.
#include "game/scene/UnitViewDesc.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "engine/ui/View.h"
#include "game/model/UnitState.h"
#include "game/scene/UnitView.h"
#include "support/game/GameConfigRig.h"

namespace {

using Engine::cVector2;

// Runs the deferred deletes when a test ends. Declare it first in the test: locals go in reverse
// order, so it then runs after the descriptions and handles have let go of their views.
struct ViewSweep {
  ~ViewSweep() { Engine::cView::processDeferredDeletes(); }
};

// The type id has to be set before loadXML, because loading decides by it whether the states are
// parsed at once.
UnitViewDescPtr descriptionOf(const std::string& xml, int typeId = 1) {
  auto description = boost::make_shared<UnitViewDesc>();
  description->typeId = typeId;
  description->loadXML(test::parseXml(xml));
  return description;
}

// Tells states apart by the width of their first control, which the layouts make different for
// each state. The answer is -1 for no state and 0 for a state without a control.
int tagOf(const ViewStatePtr& state) {
  if (!state) return -1;
  const ViewState::ButtonPtr control = state->getControl(0);
  return control ? static_cast<int>(control->getSize().x) : 0;
}

// Holds the irregular input as well: an empty offset, a position without pos, a repeated selection
// number, states with a missing or empty name, a second state called work, and table cells that
// are empty or name no state.
const char* const kMill =
    "<D name=\"Mill\" goalTickOffset=\"1 2\" upgradeButtonOffset=\"\">"
    "<UpgradeButtons><P pos=\"10 20\"/><P pos=\"15 25\"/></UpgradeButtons>"
    "<UpgradeIndicators><P pos=\"7 8\"/><P/></UpgradeIndicators>"
    "<Selection><S number=\"1\" pos=\"1 1\"/><S number=\"1\" pos=\"2 2\"/><S pos=\"3 3\"/></Selection>"
    "<ViewStates><S Name=\"idle\" size=\"1 1\"/><S Name=\"work\" size=\"2 1\"/><S Name=\"rest\" size=\"3 1\"/>"
    "<S size=\"4 1\"/><S Name=\"\" size=\"4 1\"/><S Name=\"work\" size=\"5 1\"/></ViewStates>"
    "<UpStatesMatrix><R idle=\"rest\" upgrade=\"work\" carry=\"nothing\" move=\"\"/><R upgrade=\"work\"/>"
    "</UpStatesMatrix></D>";

} // namespace

TEST(UnitViewDesc, ReadsOffsetsPositionsAndNamedStates) {
  ViewSweep sweep;
  const UnitViewDescPtr mill = descriptionOf(kMill);
  EXPECT_EQ(L"Mill", mill->name);
  EXPECT_EQ(cVector2(1, 2), mill->goalTickOffset);
  EXPECT_EQ(cVector2(0, 0), mill->progressOffset);
  // An empty attribute reads as 0 0. The indicator offset, which is absent altogether, gets -1000
  // -1000 instead, while an absent progress offset is 0 0.
  EXPECT_EQ(cVector2(0, 0), mill->upgradeButtonOffset);
  EXPECT_EQ(cVector2(-1000, -1000), mill->upgradeIndicatorOffset);
  EXPECT_EQ((std::vector<cVector2>{{10, 20}, {15, 25}}), mill->upgradeButtonPositions);
  EXPECT_EQ((std::vector<cVector2>{{7, 8}, {0, 0}}), mill->upgradeIndicatorPositions);
  // An entry without a number is filed under 0, and of two with the same number the later one
  // wins.
  EXPECT_EQ((std::map<int, cVector2>{{0, {3, 3}}, {1, {2, 2}}}), mill->selectionOffsets);
  // Six states are written and three kept: the two without a usable name are dropped, and the
  // second work is ignored. Here the first of a name wins, so its width is 2 and not 5.
  ASSERT_EQ(3u, mill->viewStates.size());
  EXPECT_EQ(2, tagOf(mill->viewStates.at(L"work")));
  EXPECT_EQ(2u, mill->upStatesMatrix.size());

  const UnitViewDescPtr bare = descriptionOf("<D upgradeButtonOffset=\"-1000 -1000\" upgradeIndicatorOffset=\"4 5\"/>");
  EXPECT_EQ(cVector2(-1000, -1000), bare->upgradeButtonOffset);
  EXPECT_EQ(cVector2(4, 5), bare->upgradeIndicatorOffset);
  EXPECT_TRUE(bare->upgradeButtonPositions.empty());
  EXPECT_EQ(nullptr, bare->getUpState(0, USTATE_IDLE));
}

TEST(UnitViewDesc, PicksTheStateForALevelAndAUnitState) {
  ViewSweep sweep;
  const UnitViewDescPtr mill = descriptionOf(kMill);
  struct Case {
    const char* name;
    unsigned level;
    int state;
    int tag;  // -1: no state
  };
  // The fall-back goes from the cell to the row's idle and then to the state named idle, but a
  // cell with an unknown name stops it. A level past the table is not held to the last row: level
  // 2 gives idle, tag 1, where the last row would give work, tag 2.
  const Case cases[] = {
      {"cell present", 0, USTATE_IDLE, 3},
      {"first of two states with one name", 0, USTATE_UPGRADE, 2},
      {"cell naming no state: no fall-back", 0, USTATE_CARRY, -1},
      {"empty cell: the row's idle", 0, USTATE_MOVE, 3},
      {"absent cell: the row's idle", 0, USTATE_PRODUCE, 3},
      {"absent cell, row without idle: the state idle", 1, USTATE_PRODUCE, 1},
      {"idle on a row without idle: the state idle", 1, USTATE_IDLE, 1},
      {"last row", 1, USTATE_UPGRADE, 2},
      {"level equal to the row count", 2, USTATE_UPGRADE, 1},
      {"level far beyond", 1000, USTATE_DAMAGE_REPAIR, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.tag, tagOf(mill->getUpState(c.level, c.state)));
  }
}

TEST(UnitViewDesc, OneTypeParsesItsStatesAtLoad) {
  ViewSweep sweep;
  const std::string xml = "<D><ViewStates><S Name=\"idle\" size=\"1 1\" start_frame=\"3\"/></ViewStates></D>";
  // For another type the start frame is still 0 right after loading, although the document says 3.
  EXPECT_EQ(0u, descriptionOf(xml, 46)->viewStates.at(L"idle")->getStartFrame());
  EXPECT_EQ(3u, descriptionOf(xml, UnitViewDesc::PARSE_AT_LOAD_TYPE_ID)->viewStates.at(L"idle")->getStartFrame());
}

TEST(UnitViewDesc, CleanUpReachesEveryState) {
  ViewSweep sweep;
  // One state of each kind that holds views: a complex one with two parts, a group with a
  // sub-state, and one whose alternatives are picked by id. The clean-up has to reach into all
  // three.
  const UnitViewDescPtr description = descriptionOf(
      "<D><ViewStates><S Name=\"built\" Complex=\"1\" size=\"1 1\"><P size=\"2 1\"/><P size=\"3 1\"/></S>"
      "<S Name=\"group\"><A Name=\"a\" size=\"4 1\"/></S>"
      "<S Name=\"pick\" ById=\"1\"><A Id=\"x\" size=\"5 1\" Visible=\"1\"/></S></ViewStates>"
      "<UpStatesMatrix><R idle=\"built\"/></UpStatesMatrix></D>");
  cUnitView view;
  const ViewStatePtr built = description->viewStates.at(L"built");
  ASSERT_TRUE(built->isComplex());
  built->applyComplex(view);
  ASSERT_EQ(2u, view.getChildren().size());
  // Copied because detaching empties the view's own collection, and the parts are still examined
  // afterwards.
  std::vector<Engine::cView*> parts(view.getChildren().begin(), view.getChildren().end());
  EXPECT_TRUE(parts[0]->getVisibleFlag());

  const ViewState::ButtonPtr member = description->viewStates.at(L"group")->getSubState(L"a")->getControl(0);
  // Given a parent and shown by hand, so that the detaching below has something to undo in the
  // sub-state too.
  member->setParent(&view);
  member->show();
  const ViewState::ButtonPtr alternative = description->viewStates.at(L"pick")->getById(L"x");
  ASSERT_TRUE(alternative->getVisibleFlag());

  description->detachStateViews();
  EXPECT_TRUE(view.getChildren().empty());
  for (Engine::cView* part : parts) {
    EXPECT_EQ(nullptr, part->getParent());
    EXPECT_FALSE(part->getVisibleFlag());
  }
  EXPECT_FALSE(member->getVisibleFlag());
  description->hideStateViews();
  EXPECT_FALSE(alternative->getVisibleFlag());

  Engine::cView* const memberView = member.get();
  // The handle built still keeps its state alive here, so the parts can only go if releaseStates
  // empties the states themselves besides clearing the map. The table of names stays.
  description->releaseStates();
  EXPECT_TRUE(description->viewStates.empty());
  EXPECT_EQ(1u, description->upStatesMatrix.size());
  Engine::cView::processDeferredDeletes();
  // The parts go with their last handle; a prototype still held elsewhere stays.
  for (Engine::cView* part : parts) EXPECT_FALSE(Engine::cView::isLive(part));
  // The local handle member still owns this control. The parts above were held here by plain
  // pointers only, which are compared as addresses and must not be followed any more.
  EXPECT_TRUE(Engine::cView::isLive(memberView));
}
