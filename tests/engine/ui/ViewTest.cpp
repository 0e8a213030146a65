// Deferred deletion of views: each queued view is detached and deleted exactly
// once, also when queued twice or together with the parent that owns it, and
// views queued while a flush deletes wait for the next one.
#include "engine/ui/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "support/FakeView.h"

namespace {

using Engine::cView;
using Journal = std::vector<std::string>;

// A view that owns its children and deletes them with itself, as the toolkit's
// views do; detaching takes a child out of its parent's ownership.
class TreeView : public test::FakeView {
public:
  TreeView(const std::string& name, Journal& journal, TreeView* parent = nullptr)
      : FakeView(name, journal), parent_(parent) {
    if (parent_ != nullptr) parent_->children_.insert(this);
  }
  ~TreeView() override {
    while (!children_.empty()) delete *children_.begin();
    if (parent_ != nullptr) parent_->children_.erase(this);
  }

protected:
  void detachFromParent() override {
    journal.push_back("detach " + name);
    if (parent_ != nullptr) parent_->children_.erase(this);
    parent_ = nullptr;
  }

private:
  TreeView* parent_;
  std::set<TreeView*> children_;
};

size_t count(const Journal& journal, const std::string& line) {
  return static_cast<size_t>(std::count(journal.begin(), journal.end(), line));
}

TEST(View, QueuedViewIsDeletedOnceAtTheFlush) {
  Journal journal;
  auto* view = new TreeView("v", journal);
  cView::deleteLater(view);
  cView::deleteLater(view);
  cView::deleteLater(nullptr);
  EXPECT_EQ(cView::getDeleteQueue().size(), 1u);
  EXPECT_TRUE(journal.empty());
  cView::processDeferredDeletes();
  EXPECT_EQ(journal, (Journal{"detach v", "delete v"}));
  EXPECT_TRUE(cView::getDeleteQueue().empty());
  cView::processDeferredDeletes();
  EXPECT_EQ(journal.size(), 2u);
}

TEST(View, ChildQueuedWithItsParentIsDeletedOnce) {
  Journal journal;
  auto* parent = new TreeView("parent", journal);
  auto* child = new TreeView("child", journal, parent);
  new TreeView("other child", journal, parent);   // deleted by its parent
  cView::deleteLater(child);
  cView::deleteLater(parent);
  cView::processDeferredDeletes();
  EXPECT_EQ(count(journal, "delete child"), 1u);
  EXPECT_EQ(count(journal, "delete parent"), 1u);
  EXPECT_EQ(count(journal, "delete other child"), 1u);
  // Every queued view is detached before the first deletion.
  const auto firstDelete = std::find_if(journal.begin(), journal.end(),
                                        [](const std::string& s) { return s.rfind("delete", 0) == 0; });
  EXPECT_EQ(std::count_if(journal.begin(), firstDelete,
                          [](const std::string& s) { return s.rfind("detach", 0) == 0; }),
            2);
}

TEST(View, ViewDeletedBeforeTheFlushLeavesTheQueue) {
  Journal journal;
  auto* view = new TreeView("v", journal);
  cView::deleteLater(view);
  delete view;
  EXPECT_TRUE(cView::getDeleteQueue().empty());
  cView::processDeferredDeletes();
  EXPECT_EQ(journal, Journal{"delete v"});
}

TEST(View, ViewsQueuedDuringAFlushWaitForTheNext) {
  Journal journal;
  struct Chain : TreeView {
    using TreeView::TreeView;
    ~Chain() override {
      if (next != nullptr) cView::deleteLater(next);
    }
    cView* next = nullptr;
  };
  auto* first = new Chain("first", journal);
  auto* second = new TreeView("second", journal);
  first->next = second;
  cView::deleteLater(first);
  cView::processDeferredDeletes();
  EXPECT_EQ(count(journal, "delete first"), 1u);
  EXPECT_EQ(count(journal, "delete second"), 0u);
  EXPECT_EQ(cView::getDeleteQueue().size(), 1u);
  cView::processDeferredDeletes();
  EXPECT_EQ(count(journal, "delete second"), 1u);
}

} // namespace
