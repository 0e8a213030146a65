// The journaling test view; see FakeView.h.
#include "support/FakeView.h"

#include <algorithm>

#include "engine/platform/Logic.h"

namespace test {

// The journal entry comes first; onDelete runs once the view has left all four sets. The journal
// must still exist then.
FakeView::~FakeView() {
  journal.push_back("delete " + name);
  Engine::removeFromUpdateList(this);
  Engine::removeFromPreUpdateList(this);
  Engine::getDrawSet().erase(this);
  Engine::getFadingSet().erase(this);
  if (onDelete) onDelete();
}

void FakeView::update() {
  journal.push_back("update " + name);
  if (onUpdate) onUpdate();
}

void FakeView::absoluteUpdate() {
  journal.push_back("absolute " + name);
  if (onAbsoluteUpdate) onAbsoluteUpdate();
}

// Counts down before testing: with fadeSteps 2 the second call ends the fade, with 1 or 0 the
// first does.
void FakeView::fadeStep() {
  journal.push_back("fade " + name);
  if (--fadeSteps <= 0) fadeMode = FADE_NONE;
}

std::vector<std::string> inAddressOrder(std::vector<const FakeView*> views) {
  // std::less orders pointers to unrelated objects, which a plain < does not guarantee.
  std::sort(views.begin(), views.end(), std::less<const FakeView*>());
  std::vector<std::string> names;
  for (const FakeView* view : views) names.push_back(view->name);
  return names;
}

} // namespace test
