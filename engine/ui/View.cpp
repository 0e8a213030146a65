// The deferred deletion of views; see View.h.
#include "engine/ui/View.h"

#include <vector>

namespace Engine {
namespace {

// Built on first use, so no other static depends on its construction order.
std::set<cView*>& deleteQueue() {
  static std::set<cView*> queue;
  return queue;
}

} // namespace

cView::~cView() { deleteQueue().erase(this); }

void cView::deleteLater(cView* view) {
  if (view != nullptr) deleteQueue().insert(view);
}

void cView::processDeferredDeletes() {
  std::set<cView*>& queue = deleteQueue();
  if (queue.empty()) return;
  // Detaching first means a parent deleted below no longer owns a queued child.
  std::set<cView*> working(queue);
  for (cView* view : working) view->detachFromParent();
  // A view's destructor takes it out of the queue. One that some other
  // destructor has deleted meanwhile has left the queue too and is skipped.
  while (!working.empty()) {
    cView* view = *working.begin();
    working.erase(working.begin());
    if (queue.count(view) != 0) delete view;
  }
}

const std::set<cView*>& cView::getDeleteQueue() { return deleteQueue(); }

} // namespace Engine
