// The tooltip manager's views when a load fails part-way (the selections file
// unreadable after the tooltip layout was read): a retry must not leave the
// views of the failed try behind.
#include "game/scene/TooltipManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/FileSystem.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/View.h"
#include "game/scene/TooltipView.h"
#include "support/game/LevelRig.h"

namespace {

// A data root with the tooltip layout and no selections file of its own: a
// user copy of one serves until it is deleted.
test::GameDataFiles tooltipOnly() {
  test::GameDataFiles files;
  files.extra.emplace_back(TooltipManager::LAYOUT_FILE, "<Tooltip><Strings/><ProduceTip/><MillTip/></Tooltip>");
  return files;
}

void removeSelections() {
  Engine::getFileSystem()->deleteUserCopy(TooltipManager::SELECTIONS_FILE);
  Engine::getResourceManager()->releaseByName("ui/selections.xml");
}

} // namespace

// Whether view is one of the manager's own views now.
bool heldBy(const TooltipManager& manager, const Engine::cView* view) {
  if (view == manager.getTooltipText()) return true;
  for (int i = 0; i < TooltipManager::TIP_COUNT; ++i) {
    if (view == manager.getTip(TooltipManager::Tip(i))) return true;
  }
  return false;
}

TEST(TooltipManagerLoad, RetryAfterAFailedLoadLeavesNoViewBehind) {
  test::LevelRig level(tooltipOnly());
  Engine::writeTextFile(TooltipManager::SELECTIONS_FILE, L"<Sets/>");
  TooltipManager* manager = TooltipManager::instance();
  TooltipManager::releaseViews();
  removeSelections();

  EXPECT_ANY_THROW(TooltipManager::instance());
  std::vector<const Engine::cView*> firstTry{manager->getTooltipText()};
  for (int i = 0; i < TooltipManager::TIP_COUNT; ++i) firstTry.push_back(manager->getTip(TooltipManager::Tip(i)));
  EXPECT_ANY_THROW(TooltipManager::instance());
  for (const Engine::cView* view : firstTry) {
    if (view == nullptr) continue;
    EXPECT_TRUE(heldBy(*manager, view) || !Engine::cView::isLive(view)) << "a view of the failed load is lost";
  }
  TooltipManager::releaseViews();
  for (const Engine::cView* view : firstTry) EXPECT_FALSE(view != nullptr && Engine::cView::isLive(view));
}
