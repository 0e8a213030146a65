// The lazily made signal: silent until connected, then a plain signal.
#include "engine/core/LazySignal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LazySignal, FiresNothingUntilConnectedThenEverySlotInOrder) {
  Engine::cLazySignal<void(int)> signal;
  EXPECT_TRUE(signal.empty());
  EXPECT_EQ(signal.num_slots(), 0u);
  signal(1);  // nothing connected: nothing to call, nothing made
  std::vector<int> calls;
  boost::signals2::connection first = signal.connect([&calls](int value) { calls.push_back(value); });
  signal.connect([&calls](int value) { calls.push_back(value * 10); });
  EXPECT_FALSE(signal.empty());
  signal(2);
  EXPECT_EQ(calls, (std::vector<int>{2, 20}));
  first.disconnect();
  signal(3);
  EXPECT_EQ(calls, (std::vector<int>{2, 20, 30}));
  signal.disconnect_all_slots();
  EXPECT_TRUE(signal.empty());
  signal(4);
  EXPECT_EQ(calls.size(), 3u);
}

} // namespace
