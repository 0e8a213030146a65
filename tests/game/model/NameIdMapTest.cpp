// Name tables: ids in order of first lookup, name order when walked, the shared
// empty name for unknown ids.
#include "game/model/NameIdMap.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

TEST(NameIdMap, IdsFollowFirstLookupAndWalkInNameOrder) {
  NameIdMap table;
  EXPECT_EQ(0, table.getId(L"Steel"));
  EXPECT_EQ(1, table.getId(L"Money"));
  EXPECT_EQ(0, table.getId(L"Steel"));
  EXPECT_EQ(2, table.getId(L"money"));  // case matters
  EXPECT_EQ(3, table.getId(L""));

  std::vector<std::pair<std::wstring, int>> walked(table.begin(), table.end());
  const std::vector<std::pair<std::wstring, int>> expected = {
      {L"", 3}, {L"Money", 1}, {L"Steel", 0}, {L"money", 2}};
  EXPECT_EQ(expected, walked);
  EXPECT_EQ(4, table.size());
}

TEST(NameIdMap, NameOfIdAndUnknownIdsShareOneEmptyText) {
  NameIdMap table;
  table.getId(L"Steel");
  table.getId(L"Money");
  EXPECT_EQ(L"Money", table.getName(1));
  EXPECT_EQ(L"Steel", table.getName(0));

  const std::wstring& first = table.getName(5);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(&first, &table.getName(-1));
  EXPECT_EQ(&first, &NameIdMap().getName(0));
  EXPECT_EQ(2, table.size());  // asking for a name adds nothing
}
