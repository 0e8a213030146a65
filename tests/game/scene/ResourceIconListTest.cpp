// Resource icon lists over layouts the tests write: which items show, their
// texts, warning colours and enabling against the criterion, the row and the
// compact arrangements, reuse of items, and the item layout without an icon.
#include "game/scene/ResourceIconList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/model/GameConfig.h"
#include "support/game/GameConfigRig.h"

namespace {

using Engine::cVector2;

// The list's position is 100, 100 throughout, so expected positions read as offsets from 100.
class ResourceIconListTest : public testing::Test {
protected:
  static test::GameDataFiles files() {
    test::GameDataFiles data;
    data.resources = "<Resources><R Name=\"Money\"/><R Name=\"Steel\"/><R Name=\"Brick\"/><R Name=\"Cement\"/>"
                     "<R Name=\"Accum\"/><R Name=\"Hardware\"/><R Name=\"Wood\"/></Resources>";
    return data;
  }

  void SetUp() override {
    GameConfig& config = rig.build();
    // The ids are looked up by name after the build, so ids[i] belongs to amounts[i] whatever
    // numbers the configuration hands out.
    for (const wchar_t* name : {L"Money", L"Steel", L"Brick", L"Cement", L"Accum", L"Hardware", L"Wood"})
      ids.push_back(config.getResourceNames().getId(name));
  }

  // amounts[i] of resource i; a negative amount leaves the resource out.
  cGameResources set(const std::vector<int>& amounts) const {
    cGameResources resources;
    for (size_t i = 0; i < amounts.size(); ++i) {
      // Zero is inserted too: a resource present with amount 0 is not the same as one left out,
      // and the ShowIfZero rows depend on that.
      if (amounts[i] >= 0) resources.insert(ids[i], amounts[i]);
    }
    return resources;
  }

  void load(cResourceIconList& list, const std::string& attributes) {
    // The item's icon has two frames so that a warning item can show the second. Attributes come
    // from the caller, and one left out tests the list's default.
    list.loadXML(test::parseXml("<L Visible=\"1\" Enable=\"1\" position=\"100 100\" " + attributes +
                                "><ItemProto Enable=\"1\" HasDisableView=\"1\"><Icon position=\"-20 0\" frames_count=\"2\" "
                                "anim_columns=\"2\" anim_length=\"1\" Visible=\"1\"/></ItemProto></L>"));
  }

  struct Shown {
    std::wstring text;
    cVector2 position;
  };

  // Items are kept for reuse, so the list can hold more than it shows; filtering by the visible
  // flag leaves those in use, in their order.
  static std::vector<Shown> shownOf(const cResourceIconList& list) {
    std::vector<Shown> shown;
    for (cIconText* item : list.getItems()) {
      if (item->getVisibleFlag()) shown.push_back({item->getText(), item->getPosition()});
    }
    return shown;
  }

  test::GameConfigRig rig{files()};
  std::vector<int> ids;
};

} // namespace

TEST_F(ResourceIconListTest, ShowsAmountsInARowOrACompactBlock) {
  struct Case {
    const char* name;
    std::string attributes;
    std::vector<int> amounts;
    std::vector<std::wstring> texts;
    std::vector<cVector2> positions;
  };
  // A row starts half an offset to the left for each item: three items at offset 40 start at 100 -
  // 60 = 40, two at 100 - 40 = 60. A compact block is centred instead, so two items at offset 30
  // stand at 85 and 115. Four to six items take two lines, the upper with two for four or five
  // items and three for six; seven have no arrangement and all stand at the list's position.
  // Leaving out Compact means compact.
  const Case cases[] = {
      {"empty set", "Compact=\"0\" linear_offset=\"40 0\"", {}, {}, {}},
      {"row of three", "Compact=\"0\" linear_offset=\"40 0\"", {1, 2, 3}, {L"1", L"2", L"3"},
       {{40, 100}, {80, 100}, {120, 100}}},
      {"zero hidden, the rest close up", "Compact=\"0\" linear_offset=\"40 0\"", {1, 0, 3}, {L"1", L"3"},
       {{60, 100}, {100, 100}}},
      {"zero shown", "Compact=\"0\" ShowIfZero=\"1\" linear_offset=\"40 0\"", {1, 0, 3}, {L"1", L"0", L"3"},
       {{40, 100}, {80, 100}, {120, 100}}},
      {"plus wins over x", "Compact=\"0\" ShowWithX=\"1\" ShowWithPlus=\"1\"", {5}, {L"5+"}, {{100, 100}}},
      {"x", "Compact=\"0\" ShowWithX=\"1\"", {5}, {L"5x"}, {{100, 100}}},
      {"only icons", "Compact=\"0\" ShowOnlyIcons=\"1\" ShowWithPlus=\"1\"", {5}, {L"+"}, {{100, 100}}},
      {"compact one", "compact_offset=\"30 20\"", {1}, {L"1"}, {{100, 100}}},
      {"compact two, plus ignored", "compact_offset=\"30 20\" ShowWithPlus=\"1\"", {1, 2}, {L"1", L"2"},
       {{85, 100}, {115, 100}}},
      {"compact three", "compact_offset=\"30 20\"", {1, 2, 3}, {L"1", L"2", L"3"},
       {{70, 100}, {100, 100}, {130, 100}}},
      {"compact four", "compact_offset=\"30 20\"", {1, 2, 3, 4}, {L"1", L"2", L"3", L"4"},
       {{85, 90}, {115, 90}, {85, 110}, {115, 110}}},
      {"compact five", "compact_offset=\"30 20\" ShowWithX=\"1\"", {1, 2, 3, 4, 5},
       {L"1x", L"2x", L"3x", L"4x", L"5x"}, {{85, 90}, {115, 90}, {70, 110}, {100, 110}, {130, 110}}},
      {"compact six", "compact_offset=\"30 20\"", {1, 2, 3, 4, 5, 6}, {L"1", L"2", L"3", L"4", L"5", L"6"},
       {{70, 90}, {100, 90}, {130, 90}, {70, 110}, {100, 110}, {130, 110}}},
      {"compact seven at the list", "compact_offset=\"30 20\"", {1, 2, 3, 4, 5, 6, 7},
       {L"1", L"2", L"3", L"4", L"5", L"6", L"7"},
       {{100, 100}, {100, 100}, {100, 100}, {100, 100}, {100, 100}, {100, 100}, {100, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cResourceIconList list;
    load(list, c.attributes);
    list.setResources(set(c.amounts), cGameResources());
    const std::vector<Shown> shown = shownOf(list);
    // Stops the case on a wrong count, because the loop below indexes the expected values by the
    // number shown.
    ASSERT_EQ(c.texts.size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(c.texts[i], shown[i].text);
      EXPECT_EQ(c.positions[i], shown[i].position);
    }
  }
}

TEST_F(ResourceIconListTest, ItemsThatCannotBePaidWarn) {
  cResourceIconList list;
  load(list, "Compact=\"0\"");
  // The first set is what is asked for and the second is what it is measured against: 50 against
  // 20 cannot be paid.
  list.setResources(set({50}), set({20}));
  ASSERT_EQ(1u, list.getUsedItems());
  // This reference is used again after the next setResources, which works because the list reuses
  // its items rather than making new ones.
  cIconText& item = *list.getItems()[0];
  EXPECT_EQ(L"50", item.getText());
  EXPECT_FALSE(item.getEnabledFlag());
  // Packing puts all four channels into one value, so a single comparison covers the whole colour.
  EXPECT_EQ(Engine::cControl::packColor(1.0f, 96 / 255.0f, 96 / 255.0f, 1.0f),
            Engine::cControl::packColor(item.getColor().r, item.getColor().g, item.getColor().b, item.getColor().a));
  EXPECT_EQ(1u, item.getIcon().getCurrentFrame());
  // The icon stands at the item's position plus its own offset: 100 - 20 = 80.
  EXPECT_EQ(cVector2(80, 100), item.getIcon().getPosition());

  // An amount equal to the criterion can be paid, so the item is enabled again and its colour and
  // icon frame go back to normal.
  list.setResources(set({50}), set({50}));
  EXPECT_TRUE(item.getEnabledFlag());
  EXPECT_EQ(Engine::cControl::packColor(224 / 255.0f, 224 / 255.0f, 0.0f, 1.0f),
            Engine::cControl::packColor(item.getColor().r, item.getColor().g, item.getColor().b, item.getColor().a));
  EXPECT_EQ(0u, item.getIcon().getCurrentFrame());

  // A shorter set reuses the items and hides the rest.
  list.setResources(set({1, 2, 3}), cGameResources());
  // The first resource is left out, so the one that remains takes the first item; three items stay
  // allocated, one of them in use.
  list.setResources(set({-1, 4}), cGameResources());
  EXPECT_EQ(3u, list.getItems().size());
  EXPECT_EQ(1u, list.getUsedItems());
  EXPECT_EQ(1u, shownOf(list).size());
}

TEST_F(ResourceIconListTest, ItemLayoutNeedsAnIcon) {
  cResourceIconList list;
  try {
    list.loadXML(test::parseXml("<L><ItemProto HasDisableView=\"1\"/></L>"));
    FAIL() << "no error";
  } catch (const char* error) {
    // The error is a plain C string, so the texts are compared and not the pointers.
    EXPECT_STREQ("cIconText::loadXML(): can't find Icon tag", error);
  }
}
