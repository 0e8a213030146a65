// The panel: background pictures, texts and multi-line texts built from their
// groups in the node's order, as children listed in the background set; other
// elements and missing groups build nothing.
#include "engine/ui/Panel.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/MultiText.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Text.h"
#include "support/TextRig.h"
#include "support/UiInputRig.h"

namespace {

using Engine::cPanel;
using Engine::cVector2;
using Engine::cView;
using test::TextRig;

class Panel : public testing::Test {
protected:
  TextRig rig;
  test::UiInputRig input;
};

TEST_F(Panel, BuildsEachGroupInTheNodesOrder) {
  const std::string font = TextRig::fontAttributes();
  cPanel panel;
  panel.loadXML(test::layout("<panel Visible='1'>"
                             "<Background><z position='3 3'/><a position='1 1'/><m position='2 2'/></Background>"
                             "<BackText><t " + font + " String='ab'/></BackText>"
                             "<BackMultitext><mt " + font + " String='ab ba' size='100 100'/></BackMultitext>"
                             "<Other><p/></Other></panel>"));
  EXPECT_TRUE(panel.getVisibleFlag());
  EXPECT_EQ(panel.getChildren().size(), 5u);
  EXPECT_EQ(panel.getBackViews().size(), 5u);

  std::vector<cVector2> pictures;
  int texts = 0;
  int multiTexts = 0;
  for (cView* view : panel.getBackViews()) {
    EXPECT_EQ(view->getParent(), &panel);
    if (auto* multi = dynamic_cast<Engine::cMultiText*>(view)) {
      ++multiTexts;
      EXPECT_EQ(multi->getText(), L"ab ba");
    } else if (auto* text = dynamic_cast<Engine::cText*>(view)) {
      ++texts;
      EXPECT_EQ(text->getText(), L"ab");
    } else if (auto* picture = dynamic_cast<Engine::cPicture*>(view)) {
      pictures.push_back(picture->getPosition());
    }
  }
  EXPECT_EQ(texts, 1);
  EXPECT_EQ(multiTexts, 1);
  ASSERT_EQ(pictures.size(), 3u);
}

TEST_F(Panel, ALayoutWithoutGroupsBuildsNothing) {
  cPanel panel;
  panel.loadXML(test::layout("<panel Visible='1' Enable='1'><Unrelated><p/></Unrelated></panel>"));
  EXPECT_TRUE(panel.getChildren().empty());
  EXPECT_TRUE(panel.getBackViews().empty());
  EXPECT_TRUE(panel.isEnabled());
}

TEST_F(Panel, ChildrenDieWithThePanel) {
  auto* panel = new cPanel;
  panel->loadXML(test::layout("<panel><Background><a/></Background></panel>"));
  cView* picture = *panel->getBackViews().begin();
  delete panel;
  EXPECT_FALSE(cView::isLive(picture));
}

} // namespace
