// The view tree: deferred deletion (each queued view detached and deleted once,
// also when queued twice or with its parent; views queued during a flush wait).
#include "engine/ui/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Engine::cView;
using Journal = std::vector<std::string>;

// A view that writes its deletion into a journal.
class JournalView : public cView {
public:
  JournalView(std::string name, Journal& journal, cView* parent = nullptr)
      : cView(parent), name(std::move(name)), journal(journal) {}
  ~JournalView() override { journal.push_back("delete " + name); }

  const std::string name;
  Journal& journal;
};

size_t count(const Journal& journal, const std::string& line) {
  return static_cast<size_t>(std::count(journal.begin(), journal.end(), line));
}

TEST(View, QueuedViewIsDeletedOnceAtTheFlush) {
  Journal journal;
  auto* view = new JournalView("v", journal);
  cView::deleteLater(view);
  cView::deleteLater(view);
  cView::deleteLater(nullptr);
  EXPECT_EQ(cView::getDeleteQueue().size(), 1u);
  EXPECT_TRUE(journal.empty());
  cView::processDeferredDeletes();
  EXPECT_EQ(journal, Journal{"delete v"});
  EXPECT_TRUE(cView::getDeleteQueue().empty());
  cView::processDeferredDeletes();
  EXPECT_EQ(journal.size(), 1u);
}

TEST(View, ChildQueuedWithItsParentIsDeletedOnce) {
  Journal journal;
  auto* parent = new JournalView("parent", journal);
  auto* child = new JournalView("child", journal, parent);
  new JournalView("other child", journal, parent);  // deleted by its parent
  cView::deleteLater(child);
  cView::deleteLater(parent);
  cView::processDeferredDeletes();
  EXPECT_EQ(count(journal, "delete child"), 1u);
  EXPECT_EQ(count(journal, "delete parent"), 1u);
  EXPECT_EQ(count(journal, "delete other child"), 1u);
}

TEST(View, ViewDeletedBeforeTheFlushLeavesTheQueue) {
  Journal journal;
  auto* view = new JournalView("v", journal);
  cView::deleteLater(view);
  delete view;
  EXPECT_TRUE(cView::getDeleteQueue().empty());
  cView::processDeferredDeletes();
  EXPECT_EQ(journal, Journal{"delete v"});
}

TEST(View, ViewsQueuedDuringAFlushWaitForTheNext) {
  Journal journal;
  struct Chain : JournalView {
    using JournalView::JournalView;
    ~Chain() override {
      if (next != nullptr) cView::deleteLater(next);
    }
    cView* next = nullptr;
  };
  auto* first = new Chain("first", journal);
  auto* second = new JournalView("second", journal);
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
