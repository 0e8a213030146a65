// The list box: items copied from the prototype, the page of rows centred on the
// list, scrolling by the scroll buttons, clearing, selection by click with the
// item's index, items from the layout's strings, and an area with no rows.
#include "engine/ui/ListBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/TextButton.h"
#include "support/TextRig.h"
#include "support/UiInputRig.h"

namespace {

using Engine::cListBox;
using Engine::cTextButton;
using Engine::cVector2;
using test::TextRig;

// Builds a list from a layout with a prototype button and two scroll buttons, fills it, and drives
// it both by direct calls and by simulated pointer input. The first visible index decides which
// items are shown and where: the item at that index takes the top row, and the rest follow one row
// height apart. Selections arrive through a signal that make() connects to a vector in the
// fixture, so a test can click and then read what was reported. The pointer is parked in a corner
// first, away from every control, so that no item starts out hovered.
class ListBox : public testing::Test {
protected:
  void SetUp() override {
    input.moveTo(5, 5);
    input.frame();
  }

  // A list at (400, 300) whose area is 200 high: four rows of 50 centred on
  // y 225, 275, 325 and 375. Scroll buttons above and below it; items 200 x 40.
  std::unique_ptr<cListBox> make(const std::string& attributes = "Interlinear='50'",
                                 const std::string& children = "") {
    auto list = std::make_unique<cListBox>();
    // The geometry fixes the numbers used below: the area runs from y 200 to 400, which gives 200
    // / 50 = 4 rows, and the first row's centre is 200 + 25 = 225. The scroll buttons sit at x
    // 700, clear of the 200 wide items centred on x 400, so a click can only hit one or the other.
    list->loadXML(test::layout(
        "<List Visible='1' Enable='1' position='400 300' size='300 300' TopLeft='100 200' BottomRight='700 400' " +
        attributes +
        ">"
        "<UpButton Visible='1' Enable='1' position='700 150' size='40 40' deep='3'/>"
        "<DownButton Visible='1' Enable='1' position='700 450' size='40 40' deep='3'/>"
        "<Button Visible='1' Enable='1' size='200 40' deep='2'><Text Visible='1' Enable='1' " +
        TextRig::fontAttributes() + " String='ab'/></Button>" + children + "</List>"));
    list->selectionSignal.connect([this](unsigned index, cListBox* from) { selections.emplace_back(index, from); });
    return list;
  }

  static void fill(cListBox& list, unsigned count) {
    for (unsigned i = 0; i < count; ++i) list.addItem(L"item" + std::to_wstring(i));
  }

  // The indices of the items shown, and checks each sits in its row.
  static std::vector<unsigned> shown(const cListBox& list) {
    // The number of items found so far serves as the row number. If items 6 to 9 are shown, item 6
    // is expected at y 225 and item 7 at 275, so a gap or a wrong starting row fails the position
    // check.
    std::vector<unsigned> result;
    for (unsigned i = 0; i < list.getItemCount(); ++i) {
      const cTextButton* item = list.getItem(i);
      if (!item->isVisible()) continue;
      EXPECT_TRUE(item->isEnabled()) << i;
      const float row = static_cast<float>(result.size());
      EXPECT_EQ(item->getPosition(), cVector2(400.0f, 225.0f + 50.0f * row)) << i;
      result.push_back(i);
    }
    return result;
  }

  TextRig rig;
  test::UiInputRig input;
  std::vector<std::pair<unsigned, cListBox*>> selections;
};

TEST_F(ListBox, EmptyListHidesBothScrollButtonsAndIgnoresScrolling) {
  auto list = make();
  EXPECT_FALSE(list->getUpButton()->isVisible());
  EXPECT_FALSE(list->getDownButton()->isVisible());
  list->scrollDown();
  list->scrollUp();
  EXPECT_EQ(list->getFirstVisible(), 0u);
  // The layout marks the prototype visible, yet the list hides it: it is only a pattern for copies
  // and must not appear as a row.
  EXPECT_FALSE(list->getPrototype()->isVisible());
  EXPECT_EQ(list->getRowCount(), 4u);
}

TEST_F(ListBox, ItemsAreCopiesOfThePrototypeWithTheirOwnLabelAndIndex) {
  auto list = make();
  fill(*list, 3);
  ASSERT_EQ(list->getItemCount(), 3u);
  for (unsigned i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    cTextButton* item = list->getItem(i);
    EXPECT_EQ(item->getParent(), list.get());
    EXPECT_EQ(item->getUserValue(), static_cast<int32_t>(i));
    EXPECT_EQ(list->getItemText(i), L"item" + std::to_wstring(i));
    EXPECT_EQ(item->getSize(), cVector2(200.0f, 40.0f));
    EXPECT_FLOAT_EQ(item->getDeep(), 2.0f);
    // Each copy needs a label of its own. With a shared one, each added text would overwrite the
    // others and the prototype's "ab".
    EXPECT_NE(&item->getLabel(), &list->getPrototype()->getLabel());
  }
  EXPECT_EQ(list->getPrototype()->getLabel().getText(), L"ab");
  // Three items have the indices 0 to 2, so 3 is the first one out of range, and it throws instead
  // of returning an empty text.
  EXPECT_THROW(list->getItemText(3), std::out_of_range);
}

TEST_F(ListBox, FewItemsFillTheRowsFromTheTop) {
  auto list = make();
  fill(*list, 3);
  EXPECT_EQ(shown(*list), (std::vector<unsigned>{0, 1, 2}));
  EXPECT_FALSE(list->getUpButton()->isVisible());
  EXPECT_FALSE(list->getDownButton()->isVisible());
}

TEST_F(ListBox, ScrollingStopsAtTheLastFullPage) {
  auto list = make();
  fill(*list, 10);
  EXPECT_EQ(shown(*list), (std::vector<unsigned>{0, 1, 2, 3}));
  EXPECT_FALSE(list->getUpButton()->isVisible());
  EXPECT_TRUE(list->getDownButton()->isVisible());
  // The last full page starts at 10 - 4 = 6, so six steps reach it and a seventh changes nothing.
  // On the way back the seventh step up is likewise ignored at 0.
  for (int i = 0; i < 6; ++i) list->scrollDown();
  EXPECT_EQ(shown(*list), (std::vector<unsigned>{6, 7, 8, 9}));
  EXPECT_TRUE(list->getUpButton()->isVisible());
  EXPECT_FALSE(list->getDownButton()->isVisible());
  list->scrollDown();
  EXPECT_EQ(list->getFirstVisible(), 6u);
  for (int i = 0; i < 7; ++i) list->scrollUp();
  EXPECT_EQ(shown(*list), (std::vector<unsigned>{0, 1, 2, 3}));
  EXPECT_FALSE(list->getUpButton()->isVisible());
}

TEST_F(ListBox, ScrollButtonsMoveThePageByOneRow) {
  auto list = make();
  fill(*list, 6);
  // Down has to be clicked first, because the up button is hidden while the list is at the top.
  input.clickAt(700, 450);
  input.frame();
  EXPECT_EQ(list->getFirstVisible(), 1u);
  input.clickAt(700, 150);
  input.frame();
  EXPECT_EQ(list->getFirstVisible(), 0u);
  EXPECT_TRUE(selections.empty());
}

TEST_F(ListBox, ClickingAnItemSelectsItsIndex) {
  auto list = make();
  fill(*list, 10);
  for (int i = 0; i < 5; ++i) list->scrollDown();
  // After five steps the rows hold items 5 to 8, and y 275 is the second row, so the click means
  // item 6. The signal carries the index in the list, not the row.
  input.clickAt(400, 275);
  input.frame();
  ASSERT_EQ(selections.size(), 1u);
  EXPECT_EQ(selections[0].first, 6u);
  EXPECT_EQ(selections[0].second, list.get());
}

TEST_F(ListBox, HoverCallbacksReachItemsAddedAfterward) {
  auto list = make();
  list->addItem(L"before");
  std::vector<std::pair<std::string, Engine::cView*>> calls;
  list->itemHoverCallback = [&calls](Engine::cView* view) { calls.emplace_back("hover", view); };
  list->itemUnhoverCallback = [&calls](Engine::cView* view) { calls.emplace_back("unhover", view); };
  // Only this item reports hovering: an item receives the callbacks as they stand when it is
  // added, so "before" stays silent. Callbacks must be set before the list is filled.
  list->addItem(L"after");
  input.moveTo(400, 225);
  input.frame(2);
  EXPECT_TRUE(calls.empty());
  input.moveTo(400, 275);
  input.frame(2);
  input.moveTo(5, 5);
  input.frame(2);
  const std::vector<std::pair<std::string, Engine::cView*>> expected = {{"hover", list->getItem(1)},
                                                                        {"unhover", list->getItem(1)}};
  EXPECT_EQ(calls, expected);
}

TEST_F(ListBox, ClearingAScrolledListStartsAgainFromTheTop) {
  auto list = make();
  fill(*list, 10);
  for (int i = 0; i < 5; ++i) list->scrollDown();
  // The pointers are collected before clear() empties the list. They can still be read after it,
  // because the items are only hidden, disabled and queued; once processDeferredDeletes() has run
  // they must not be used.
  std::vector<cTextButton*> old;
  for (unsigned i = 0; i < 10; ++i) old.push_back(list->getItem(i));
  list->clear();
  EXPECT_EQ(list->getItemCount(), 0u);
  EXPECT_FALSE(list->getUpButton()->isVisible());
  EXPECT_FALSE(list->getDownButton()->isVisible());
  for (cTextButton* item : old) {
    EXPECT_FALSE(item->getVisibleFlag());
    EXPECT_FALSE(item->getEnabledFlag());
    EXPECT_EQ(Engine::cView::getDeleteQueue().count(item), 1u);
  }
  Engine::cView::processDeferredDeletes();
  list->addItem(L"x");
  list->addItem(L"y");
  // The list had been scrolled to 5. Had clear() kept that, the two new items would lie before the
  // first visible row and not be shown.
  EXPECT_EQ(list->getFirstVisible(), 0u);
  EXPECT_EQ(shown(*list), (std::vector<unsigned>{0, 1}));
  EXPECT_EQ(list->getItem(1)->getUserValue(), 1);
}

TEST_F(ListBox, ClearingFromAnItemsClickIsSafe) {
  auto list = make();
  fill(*list, 2);
  // The list is cleared while the clicked item is still handling its click. This works because
  // clear() queues the items for deletion, so the button outlives its own handler.
  list->selectionSignal.connect([&list](unsigned, cListBox*) { list->clear(); });
  input.clickAt(400, 225);
  input.frame();
  EXPECT_EQ(list->getItemCount(), 0u);
  ASSERT_EQ(selections.size(), 1u);
  EXPECT_EQ(selections[0].first, 0u);
}

TEST_F(ListBox, LayoutStringsMakeOneItemEach) {
  // Count decides the number of items, not the strings present. The absent str1 gives an empty
  // item, so "third" keeps index 2.
  auto list = make("Interlinear='50'", "<Strings Count='3' str0='first' str2='third'/>");
  ASSERT_EQ(list->getItemCount(), 3u);
  EXPECT_EQ(list->getItemText(0), L"first");
  EXPECT_EQ(list->getItemText(1), L"");
  EXPECT_EQ(list->getItemText(2), L"third");
  EXPECT_EQ(list->getItem(2)->getUserValue(), 2);
  EXPECT_EQ(shown(*list), (std::vector<unsigned>{0, 1, 2}));
}

TEST_F(ListBox, AttributesKeepTheirValueWhenMissingOrEmpty) {
  auto list = make("Interlinear=''");
  EXPECT_FLOAT_EQ(list->getInterlinear(), 50.0f);
  EXPECT_EQ(list->getTopLeft(), cVector2(100.0f, 200.0f));
  EXPECT_EQ(list->getBottomRight(), cVector2(700.0f, 400.0f));
}

// A row height of 0 or less cannot divide the area, so one row is used. With 500 the area holds
// 200 / 500, less than one row, so none is shown. Scrolling still works in each case, as three
// items are more than the rows available.
TEST_F(ListBox, RowsWithoutHeightShowOneItemAndAnAreaLowerThanARowShowsNone) {
  const struct {
    const char* attributes;
    unsigned rows;
  } cases[] = {{"Interlinear='0'", 1}, {"Interlinear='-50'", 1}, {"Interlinear='500'", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    auto list = make(c.attributes);
    fill(*list, 3);
    EXPECT_EQ(list->getRowCount(), c.rows);
    unsigned visible = 0;
    for (unsigned i = 0; i < list->getItemCount(); ++i) visible += list->getItem(i)->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, c.rows);
    EXPECT_TRUE(list->getDownButton()->isVisible());
    list->scrollDown();
    EXPECT_EQ(list->getFirstVisible(), 1u);
  }
}

} // namespace
