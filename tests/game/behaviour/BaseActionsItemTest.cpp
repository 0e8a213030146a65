// BaseActionsItem: children in turn, cancellation, pause, stop, and records.
#include "game/behaviour/BaseActionsItem.h"

#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "game/behaviour/ActionItemFactory.h"
#include "game/model/SaveFormatError.h"
#include "game/model/SaveStream.h"
#include "support/game/ProbeItem.h"

namespace {

using Probe = boost::shared_ptr<test::ProbeItem>;
using OnStart = test::ProbeItem::OnStart;

// The slots capture this, so an object must stay where it was built and must live as long as the
// item may still signal.
struct Signals {
  explicit Signals(ActionItem& item) {
    item.connectStarted([this](ActionItemPtr) { ++started; });
    item.connectFinished([this](ActionItemPtr) { ++finished; });
    item.connectCancelled([this](ActionItemPtr) { ++cancelled; });
  }
  int started = 0;
  int finished = 0;
  int cancelled = 0;
};

// One row of the table: the children to build, the calls to make, and the log, signal counts and
// final state expected afterwards.
struct Case {
  const char* name;
  // Tells what each probe does inside its own start: Run keeps going, while Finish and Cancel end
  // it before start() returns.
  std::vector<OnStart> children;  // named X, Y, Z in order
  std::function<void(BaseActionsItem&, const std::vector<Probe>&)> act;
  std::vector<std::string> log;
  int started, finished, cancelled;
  bool running;
  int current;  // index of the current child, -1 for none
};

} // namespace

TEST(BaseActionsItem, RunsChildrenInTurn) {
  const OnStart run = OnStart::Run;
  const Case cases[] = {
      {"chain of finishes", {run, run, run},
       [](BaseActionsItem& c, const std::vector<Probe>& p) {
         c.start();
         // Finishing a child stops it and starts the next one. After the last child the composite
         // finishes by itself, with one signal.
         p[0]->finish();
         p[1]->finish();
         p[2]->finish();
       },
       {"X start", "X stop", "Y start", "Y stop", "Z start", "Z stop"}, 1, 1, 0, false, -1},
      {"Y cancelled", {run, run, run},
       [](BaseActionsItem& c, const std::vector<Probe>& p) {
         c.start();
         p[0]->finish();
         // Cancelling one child cancels the whole composite. The log expects Y's cancel twice for
         // this one call, and then a stop for Y and for Z, which was never started. X had already
         // finished and gets nothing more.
         p[1]->cancel();
       },
       {"X start", "X stop", "Y start", "Y cancel", "Y cancel", "Y stop", "Z stop"}, 1, 0, 1, false, -1},
      {"paused while Y runs", {run, run},
       [](BaseActionsItem& c, const std::vector<Probe>& p) {
         c.start();
         p[0]->finish();
         c.pause();
         c.update();
         // Pausing the composite does not set the child's own flag; it only holds back the child's
         // updates. That is why the log has one "Y update", from the call after resume().
         EXPECT_FALSE(p[1]->isPaused());
         c.resume();
         c.update();
       },
       {"X start", "X stop", "Y start", "Y update"}, 1, 0, 0, true, 1},
      {"stop while Y runs", {run, run, run},
       [](BaseActionsItem& c, const std::vector<Probe>& p) {
         c.start();
         p[0]->finish();
         // Stopping reaches the current child and those still waiting and leaves no current child.
         // It signals neither finished nor cancelled, and the composite still reports that it is
         // running.
         c.stop();
       },
       {"X start", "X stop", "Y start", "Y stop", "Y stop", "Z stop"}, 1, 0, 0, true, -1},
      {"empty", {},
       [](BaseActionsItem& c, const std::vector<Probe>&) {
         // Without children the composite starts and stays running: nothing is there to finish, so
         // no finished signal ever comes, and update() has nothing to pass on.
         c.start();
         c.update();
       },
       {}, 1, 0, 0, true, -1},
      {"middle child finishes inside its start", {run, OnStart::Finish, run},
       [](BaseActionsItem& c, const std::vector<Probe>& p) {
         c.start();
         // Y ends inside its own start, so this one call already leads on to Z, which is the
         // current child at index 2.
         p[0]->finish();
       },
       {"X start", "X stop", "Y start", "Y stop", "Z start"}, 1, 0, 0, true, 2},
      {"last child finishes inside its start", {OnStart::Finish, OnStart::Finish},
       [](BaseActionsItem& c, const std::vector<Probe>&) { c.start(); },
       {"X start", "X stop", "Y start", "Y stop"}, 0, 1, 0, false, -1},
      {"first child cancelled inside its start", {OnStart::Cancel, run},
       [](BaseActionsItem& c, const std::vector<Probe>&) { c.start(); },
       {"X start", "X cancel", "X cancel", "X stop", "Y stop"}, 0, 0, 1, false, -1},
  };
  const char* names[] = {"X", "Y", "Z"};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Declared before the composite and the probes that write into it, so it outlives them in each
    // round.
    std::vector<std::string> log;
    auto composite = boost::make_shared<BaseActionsItem>();
    Signals signals(*composite);
    std::vector<Probe> probes;
    for (size_t i = 0; i < test.children.size(); ++i) {
      probes.push_back(boost::make_shared<test::ProbeItem>(names[i], log, test.children[i]));
      composite->addItem(probes.back());
    }
    test.act(*composite, probes);
    EXPECT_EQ(log, test.log);
    // In the last two cases the composite ends while it is still starting its children. It then
    // signals finished or cancelled but not started, so 0 is expected there.
    EXPECT_EQ(signals.started, test.started);
    EXPECT_EQ(signals.finished, test.finished);
    EXPECT_EQ(signals.cancelled, test.cancelled);
    EXPECT_EQ(composite->isRunning(), test.running);
    // Compares the pointers, so it has to be the very probe of that index; -1 stands for a null
    // pointer.
    EXPECT_EQ(composite->getCurrent(), test.current < 0 ? ActionItemPtr() : ActionItemPtr(probes[test.current]));
  }
}

TEST(BaseActionsItem, SavedWhileSecondChildRunsContinuesWithoutNewStart) {
  // Children of kind 0 so that the factory can make them again.
  auto composite = boost::make_shared<BaseActionsItem>();
  auto children = {boost::make_shared<BaseActionsItem>(), boost::make_shared<BaseActionsItem>(),
                   boost::make_shared<BaseActionsItem>()};
  for (const auto& child : children) composite->addItem(child);
  composite->start();
  (*children.begin())->finish();
  cSaveStream saved;
  composite->save(saved, {});
  // The finished first child is not written, so the count is 2. Each record has the kind in four
  // bytes, running, paused and the number of children in four bytes; the children follow their
  // parent.
  const std::vector<uint8_t> expected = {0, 0, 0, 0, 1, 0, 2, 0, 0, 0,  // composite, 2 children
                                         0, 0, 0, 0, 1, 0, 0, 0, 0, 0,  // Y running, no children
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; // Z waiting
  EXPECT_EQ(saved.bytes(), expected);

  saved.seek(0, 0);
  // Reads from the start of the record because it needs the kind to choose the class, unlike
  // load(), which begins behind it.
  const ActionItemPtr loaded = readActionItem(saved, {});
  auto& again = dynamic_cast<BaseActionsItem&>(*loaded);
  ASSERT_EQ(again.getQueue().size(), 2u);
  const ActionItemPtr y = again.getCurrent();
  ASSERT_EQ(y, again.getQueue().front());
  EXPECT_TRUE(again.isRunning());
  EXPECT_TRUE(y->isRunning());
  // Connected after reading, so a start signalled while the queue carries on would be counted. The
  // 0 at the end shows that the composite is not started again.
  Signals signals(again);
  int zStarted = 0;
  again.getQueue().back()->connectStarted([&](ActionItemPtr) { ++zStarted; });
  y->finish();
  EXPECT_EQ(zStarted, 1);
  // Finished children leave the queue, so the front is now Z, and finishing it ends the composite.
  again.getQueue().front()->finish();
  EXPECT_EQ(signals.finished, 1);
  EXPECT_EQ(signals.started, 0);
}

TEST(BaseActionsItem, DamagedRecordsAreRefused) {
  // Wraps a childless composite in depth composites that are running and have one child each, so
  // the result is depth + 1 records deep.
  auto nested = [](int depth) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < depth; ++i) {
      const uint8_t level[] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 0};
      bytes.insert(bytes.end(), level, level + sizeof level);
    }
    const uint8_t leaf[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bytes.insert(bytes.end(), leaf, leaf + sizeof leaf);
    return bytes;
  };
  // Kind 23 is the first number past the last kind. The count of 3 is followed by only 6 bytes,
  // less than one composite record, and the child cut short has 5 bytes where its kind and two
  // flags need 6.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"kind 23", {23, 0, 0, 0, 0, 0}},
      {"kind -1", {0xff, 0xff, 0xff, 0xff, 0, 0}},
      {"nesting past the bound", nested(BaseActionsItem::kMaxNesting)},
      {"count larger than the bytes left", {0, 0, 0, 0, 1, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"child cut short", {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The stream gets a name so that the check below can demand it in the error text, where it
    // tells which save is damaged.
    cSaveStream stream(test.bytes, "probe.sav");
    try {
      readActionItem(stream, {});
      ADD_FAILURE() << "read without error";
    } catch (const cSaveFormatError& error) {
      EXPECT_NE(std::string(error.c_str()).find("probe.sav"), std::string::npos) << error.c_str();
    }
  }
  // One layer less than the refused record must still be read, which pins the bound from both
  // sides.
  cSaveStream deepest(nested(BaseActionsItem::kMaxNesting - 1));
  EXPECT_TRUE(readActionItem(deepest, {}));
}
