// The description cache over the real configuration and file system: a type is
// read from "Units/" + its name + ".xml" (found whatever the file's case) on its
// first request, kept until clear, looked for again while it has no file, and a
// name that is no plain file name finds nothing.
#include "game/scene/UnitViewDescCache.h"

#include <gtest/gtest.h>

#include "engine/core/FileSystem.h"
#include "engine/ui/View.h"
#include "game/model/GameConfig.h"
#include "support/game/GameConfigRig.h"

namespace {

class UnitViewDescCacheTest : public testing::Test {
protected:
  static test::GameDataFiles files() {
    test::GameDataFiles data;
    data.units = "<Units><Unit Name=\"Hero\" Category=\"hero\"/><Unit Name=\"Mill\" Category=\"mill\"/></Units>";
    return data;
  }

  void SetUp() override {
    GameConfig& config = rig.build();
    hero = config.getUnitTypeId(L"Hero");
    mill = config.getUnitTypeId(L"Mill");
    // User copies land lower-cased in the per-user folder.
    Engine::writeTextFile("units/hero.xml", L"<D name=\"first\"><ViewStates><S Name=\"idle\"/></ViewStates></D>");
  }

  void TearDown() override {
    cache.clear();
    Engine::cView::processDeferredDeletes();
  }

  test::GameConfigRig rig{files()};
  UnitViewDescCache& cache = UnitViewDescCache::instance();
  int hero = 0;
  int mill = 0;
};

} // namespace

TEST_F(UnitViewDescCacheTest, LoadsOnceAndAgainAfterClear) {
  const UnitViewDescPtr first = cache.get(hero);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(hero, first->typeId);
  EXPECT_EQ(L"first", first->name);
  EXPECT_EQ(first, cache.get(hero));

  Engine::writeTextFile("units/hero.xml", L"<D name=\"second\"/>");
  EXPECT_EQ(L"first", cache.get(hero)->name);
  const ViewStatePtr idle = first->viewStates.at(L"idle");
  ASSERT_NE(nullptr, idle->getControl(0));
  cache.clear();
  EXPECT_TRUE(first->viewStates.empty());
  EXPECT_EQ(nullptr, idle->getControl(0));
  const UnitViewDescPtr again = cache.get(hero);
  ASSERT_NE(nullptr, again);
  EXPECT_NE(first, again);
  EXPECT_EQ(L"second", again->name);
}

TEST_F(UnitViewDescCacheTest, TypeWithoutFileAnswersEmptyUntilOneAppears) {
  EXPECT_EQ(nullptr, cache.get(mill));
  EXPECT_EQ(nullptr, cache.get(12345));
  Engine::writeTextFile("Units/Mill.xml", L"<D name=\"mill\"/>");
  ASSERT_NE(nullptr, cache.get(mill));
  EXPECT_EQ(L"mill", cache.get(mill)->name);
}

TEST_F(UnitViewDescCacheTest, BrokenFileThrowsAndKeepsNothing) {
  Engine::writeTextFile("units/mill.xml", L"<D name=\"mill\"");
  EXPECT_ANY_THROW(cache.get(mill));
  Engine::writeTextFile("units/mill.xml", L"<D name=\"mill\"/>");
  ASSERT_NE(nullptr, cache.get(mill));
  EXPECT_EQ(L"mill", cache.get(mill)->name);
}

TEST_F(UnitViewDescCacheTest, NameWithAFolderFindsNothing) {
  Engine::writeTextFile("units/sub/deep.xml", L"<D name=\"deep\"/>");
  Engine::writeTextFile("deep.xml", L"<D name=\"deep\"/>");
  ASSERT_TRUE(Engine::getFileSystem()->exists("Units/sub/deep.xml"));
  EXPECT_EQ(nullptr, cache.get(getGameConfig().getUnitTypeId(L"sub/deep")));
  EXPECT_EQ(nullptr, cache.get(getGameConfig().getUnitTypeId(L"../deep")));
}
