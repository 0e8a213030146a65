// Tooltip panels over an 800 x 600 drawing space and layouts the tests write:
// where a panel opens beside a point, moving back onto the screen, tags, the
// alpha handed to every child and the two resource lists.
#include "game/scene/TooltipView.h"

#include <gtest/gtest.h>

#include "engine/ui/MultiText.h"
#include "game/model/GameConfig.h"
#include "game/scene/ResourceIconList.h"
#include "support/FakeGraphics.h"
#include "support/game/GameConfigRig.h"

namespace {

using Engine::cVector2;

// Two texts share the tag "in", and one text and one picture have no tag, so lookups meet both a
// duplicate and untagged children. The panel size and Offset feed every expected position below.
const char* const kLayout =
    "<Tip ShowDelayTime=\"0.5\">"
    "<Panel size=\"100 50\" Offset=\"5 5\"/>"
    "<in_res Compact=\"0\"><ItemProto Enable=\"1\"><Icon/></ItemProto></in_res>"
    "<out_res Compact=\"0\"><ItemProto Enable=\"1\"><Icon/></ItemProto></out_res>"
    "<Texts><T Tag=\"in\" String=\"first\"/><T Tag=\"in\" String=\"second\"/><T String=\"untagged\"/></Texts>"
    "<Pics><P Tag=\"icon\"/><P/></Pics>"
    "</Tip>";

class TooltipViewTest : public testing::Test {
protected:
  // Static because the initializer of rig calls it while the fixture is still being constructed.
  static test::GameDataFiles files() {
    test::GameDataFiles data;
    data.resources = "<Resources><R Name=\"Money\"/><R Name=\"Steel\"/></Resources>";
    return data;
  }

  void SetUp() override {
    rig.build();
    view.loadXML(test::parseXml(kLayout));
  }

  // Declared ahead of the view, so it is constructed first and destroyed last.
  test::GameConfigRig rig{files()};
  test::FakeGraphics graphics;
  cTooltipView view;
};

} // namespace

TEST_F(TooltipViewTest, OpensTowardTheMiddleOfTheScreen) {
  struct Case {
    const char* name;
    cVector2 point;
    cVector2 position;
    bool mirrorX, mirrorY;
  };
  // Positions are panel centres: the point plus or minus Offset and half the size. From 400, 300
  // that gives 400 + 5 + 50 = 455 and 300 + 5 + 25 = 330; mirrored from 600, 500 it gives 600 - 55
  // = 545 and 500 - 30 = 470. Each axis flips on its own, and a point exactly on the middle does
  // not flip.
  const Case cases[] = {
      {"the exact middle: right and below", {400, 300}, {455, 330}, false, false},
      {"lower right: up and left", {600, 500}, {545, 470}, true, true},
      {"upper right", {600, 100}, {545, 130}, true, false},
      {"lower left", {100, 500}, {155, 470}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view.placeAt(c.point);
    EXPECT_EQ(c.position, view.getPosition());
    EXPECT_EQ(c.mirrorX, view.isInverceX());
    EXPECT_EQ(c.mirrorY, view.isInverceY());
  }
}

TEST_F(TooltipViewTest, PanelOffTheScreenIsPlacedAgainInTheNextFrame) {
  // placeAt does not clamp: -100 + 55 = -45 stands until update runs.
  view.placeAt(cVector2(-100, 300));
  EXPECT_EQ(cVector2(-45, 330), view.getPosition());
  view.update();
  EXPECT_EQ(cVector2(15, 305), view.getPosition());
  // This panel spans 405 to 505 across and 305 to 355 down, all on the screen, so update must
  // leave it alone.
  view.placeAt(cVector2(400, 300));
  view.update();
  EXPECT_EQ(cVector2(455, 330), view.getPosition());
}

TEST_F(TooltipViewTest, ShowsAtOnceAndHandsItsAlphaDown) {
  EXPECT_FALSE(view.getVisibleFlag());
  EXPECT_FLOAT_EQ(0.5f, view.getShowDelayTime());
  // Visible without any update in between, although the layout sets a delay of 0.5.
  view.showTip();
  EXPECT_TRUE(view.getVisibleFlag());
  view.setAlpha(0.5f);
  EXPECT_FLOAT_EQ(0.5f, view.getAlpha());
  // Two resource lists, three texts and two pictures; Panel adds no child.
  ASSERT_EQ(7u, view.getChildren().size());
  for (Engine::cView* child : view.getChildren()) {
    auto* control = dynamic_cast<Engine::cControl*>(child);
    ASSERT_NE(nullptr, control);
    EXPECT_FLOAT_EQ(0.5f, control->getAlpha());
  }
  view.hideTip();
  EXPECT_FALSE(view.getVisibleFlag());
}

TEST_F(TooltipViewTest, TagsReachTheFirstChildOfTheirName) {
  Engine::cMultiText* first = view.getText(L"in");
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(L"first", first->getText());
  view.setText(L"in", L"changed");
  EXPECT_EQ(L"changed", first->getText());
  view.showText(L"in", false);
  EXPECT_FALSE(first->getVisibleFlag());
  // getText reaches just the first match, so the second text with the tag is found by its string,
  // to prove that showText left it visible.
  int secondsShown = 0;
  for (Engine::cView* child : view.getChildren()) {
    auto* text = dynamic_cast<Engine::cMultiText*>(child);
    if (text != nullptr && text->getText() == L"second" && text->getVisibleFlag()) ++secondsShown;
  }
  EXPECT_EQ(1, secondsShown);

  // Unknown tags are ignored by the setters and give null from the getters.
  view.setText(L"none", L"x");
  view.showPicture(L"none");
  EXPECT_EQ(nullptr, view.getText(L"none"));
  EXPECT_EQ(nullptr, view.getPicture(L"none"));
  view.hidePicture(L"icon");
  EXPECT_FALSE(view.getPicture(L"icon")->getVisibleFlag());
  // Setting a picture also shows it again after hidePicture.
  view.setPicture(L"icon", "Units/Icons/Money.jpg");
  EXPECT_TRUE(view.getPicture(L"icon")->getVisibleFlag());
}

TEST_F(TooltipViewTest, ListsShowCostsAgainstTheStockAndYieldsAgainstThemselves) {
  NameIdMap& names = getGameConfig().getResourceNames();
  cGameResources cost, yield, stock;
  // A cost of 30 against a stock of 10 disables the Money item. The stock holds no Steel, yet the
  // yield of 5 stays enabled because it is measured against itself.
  cost.insert(names.getId(L"Money"), 30);
  yield.insert(names.getId(L"Steel"), 5);
  stock.insert(names.getId(L"Money"), 10);
  view.setResources(cost, yield, stock);
  ASSERT_EQ(1u, view.getInRes().getUsedItems());
  EXPECT_FALSE(view.getInRes().getItems()[0]->getEnabledFlag());
  ASSERT_EQ(1u, view.getOutRes().getUsedItems());
  EXPECT_TRUE(view.getOutRes().getItems()[0]->getEnabledFlag());
  EXPECT_EQ(L"5", view.getOutRes().getItems()[0]->getText());
}
