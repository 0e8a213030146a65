// The tutorial's text popups over a layout the tests write, run by the frame
// core: the exact end of the show time, popups counting down apart, a popup
// that is not enabled standing, the popups still up sent away at once, and the
// layout without ShowTime.
#include "game/scene/MiniBriefing.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/FileSystem.h"
#include "engine/core/String.h"
#include "engine/platform/DataFileRefusal.h"
#include "engine/ui/MultiText.h"
#include "support/UiInputRig.h"
#include "support/game/GameConfigRig.h"

namespace {

class MiniBriefingTest : public testing::Test {
protected:
  void SetUp() override { ui.timer->step = 0.5f; }

  void writeLayout(const std::wstring& attributes) {
    Engine::writeTextFile(cMiniBriefing::LAYOUT_FILE,
                          L"<Popup Visible=\"1\" " + attributes + L"><Text Visible=\"1\" WrapText=\"1\"/></Popup>");
  }

  test::GameConfigRig data;
  test::UiInputRig ui;
};

} // namespace

TEST_F(MiniBriefingTest, StaysForItsShowTimeAndThenGoes) {
  writeLayout(L"Enable=\"1\" ShowTime=\"2\"");
  cMiniBriefing* first = cMiniBriefing::show(L"Build the mill");
  EXPECT_EQ(L"Build the mill", first->getText().getText());
  EXPECT_TRUE(first->getText().getWrapText());
  ui.frame(2);
  cMiniBriefing* second = cMiniBriefing::show(L"Then the bakery");
  ui.frame(2);
  // Exactly 2 seconds: still there.
  ASSERT_TRUE(Engine::cView::isLive(first));
  EXPECT_TRUE(first->isVisible());
  EXPECT_FLOAT_EQ(0.0f, first->getRemaining());
  ui.frame();
  EXPECT_FALSE(Engine::cView::isLive(first));
  ASSERT_TRUE(Engine::cView::isLive(second));
  EXPECT_FLOAT_EQ(0.5f, second->getRemaining());
  ui.frame(2);
  EXPECT_FALSE(Engine::cView::isLive(second));
}

// Texts up at the same time stand in rows of their own, none over another; a
// row is free again once its popup has gone, and the next popup takes the
// highest free row.
TEST_F(MiniBriefingTest, PopupsUpTogetherStandInRowsOfTheirOwn) {
  writeLayout(L"Enable=\"1\" ShowTime=\"2\" position=\"512 120\" size=\"320 80\"");
  const float row = 80.0f + cMiniBriefing::ROW_GAP;
  cMiniBriefing* first = cMiniBriefing::show(L"Build the bridge");
  ui.frame(2);
  cMiniBriefing* second = cMiniBriefing::show(L"The river is in the way: build the bridge first");
  EXPECT_FLOAT_EQ(120.0f, first->getPosition().y);
  EXPECT_FLOAT_EQ(120.0f + row, second->getPosition().y);
  EXPECT_FLOAT_EQ(row, second->getText().getPosition().y - first->getText().getPosition().y)
      << "the text goes with its popup";
  ui.frame(3);
  ASSERT_FALSE(Engine::cView::isLive(first));
  cMiniBriefing* third = cMiniBriefing::show(L"Now build the mill");
  EXPECT_EQ(0u, third->getRow());
  EXPECT_FLOAT_EQ(120.0f, third->getPosition().y);
  EXPECT_EQ(1u, second->getRow());
  ui.frame(10);
  EXPECT_TRUE(cMiniBriefing::getLive().empty());
}

TEST_F(MiniBriefingTest, PopupThatIsNotEnabledStands) {
  writeLayout(L"ShowTime=\"1\"");
  cMiniBriefing* popup = cMiniBriefing::show(L"Wait");
  ui.frame(5);
  ASSERT_TRUE(Engine::cView::isLive(popup));
  EXPECT_TRUE(popup->isVisible());
  EXPECT_FLOAT_EQ(1.0f, popup->getRemaining());
  Engine::cView::deleteLater(popup);
}

// A level that goes takes its popups with it, counting down or standing;
// the leak checker sees any left behind.
TEST_F(MiniBriefingTest, ReleaseAllSendsAwayEveryPopupStillUp) {
  writeLayout(L"ShowTime=\"1\"");
  cMiniBriefing* standing = cMiniBriefing::show(L"Wait");
  writeLayout(L"Enable=\"1\" ShowTime=\"10\"");
  cMiniBriefing* counting = cMiniBriefing::show(L"Later");
  ui.frame();
  ASSERT_EQ((std::set<cMiniBriefing*>{standing, counting}), cMiniBriefing::getLive());
  cMiniBriefing::releaseAll();
  EXPECT_FALSE(standing->isVisible());
  ui.frame();
  EXPECT_FALSE(Engine::cView::isLive(standing));
  EXPECT_FALSE(Engine::cView::isLive(counting));
  EXPECT_TRUE(cMiniBriefing::getLive().empty());
  cMiniBriefing* next = cMiniBriefing::show(L"Next level");
  EXPECT_EQ(std::set<cMiniBriefing*>{next}, cMiniBriefing::getLive());
  Engine::cView::deleteLater(next);
}

TEST_F(MiniBriefingTest, LayoutWithoutShowTimeIsAnError) {
  writeLayout(L"Enable=\"1\"");
  try {
    cMiniBriefing::show(L"Never");
    FAIL() << "no error";
  } catch (const Engine::cDataFileRefusal& error) {
    EXPECT_NE(std::string::npos, error.find("ShowTime")) << error;
    EXPECT_NE(std::string::npos, error.find("UI/MiniBreafing.xml")) << error;
  }
}
