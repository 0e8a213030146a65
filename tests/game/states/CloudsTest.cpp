// The map's cloud layer over the seeded 15-bit generator: start counts, spawn
// intervals, a still cloud, the far-edge deletion, both directions, and the
// layout errors of a missing or an unknown cloud type.
#include "game/states/Clouds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Random.h"
#include "game/states/Cloud.h"
#include "host/FakeClock.h"
#include "support/FakeGraphics.h"
#include "support/StepTimer.h"
#include "support/ThrownText.h"
#include "support/game/GameConfigRig.h"

namespace {

using Engine::cVector2;

// Three types, one prototype each, 100 units wide.
std::string layout(const std::string& layerKeys, const std::string& speed = "40", const char* type2 = "2") {
  // layerKeys lands inside the Clouds tag as raw attributes, so each test states its own periods
  // and start counts. Changing type2 makes the third cloud claim another type, which leaves type 2
  // without a prototype.
  return "<Clouds Visible=\"1\" Enable=\"1\" " + layerKeys + ">" +
         "<CloudA type=\"0\" Speed=\"" + speed + "\" size=\"100 40\"/>" +
         "<CloudB type=\"1\" Speed=\"" + speed + "\" size=\"100 40\"/>" +
         "<CloudC type=\"" + type2 + "\" Speed=\"" + speed + "\" size=\"100 40\"/></Clouds>";
}

// At 0.1 s a frame the longest run here, 500 frames, lasts 50 s, so a period of 1000 s never ends
// and only start() adds clouds.
const char* const kQuiet = "Period0=\"1000 1000\" Period1=\"1000 1000\" Period2=\"1000 1000\"";

class CloudsTest : public testing::Test {
protected:
  // Reseeding before each test keeps its random draws independent of which tests ran earlier.
  void SetUp() override { Engine::seedRandom(7); }

  // Clouds drifting (the prototypes excluded) of one type.
  static int drifting(const cClouds& layer, unsigned type) {
    int count = 0;
    for (Engine::cView* child : layer.getChildren()) {
      auto* cloud = dynamic_cast<cCloud*>(child);
      // Visibility is what tells a drifting cloud from its hidden prototype.
      if (cloud != nullptr && cloud->getType() == type && cloud->getVisibleFlag()) ++count;
    }
    return count;
  }

  void step(cClouds& layer, int frames) {
    for (int i = 0; i < frames; ++i) {
      // The layer goes first because its update may add a child, which must not happen while the
      // loop below walks the list.
      layer.update();
      for (Engine::cView* child : layer.getChildren()) {
        if (child->getVisibleFlag()) child->update();
      }
    }
  }

  test::FakeGraphics graphics;
  host::FakeClock clock;
  // Members are built in order of declaration, so the clock must stay above the timer that takes
  // it.
  test::StepTimer timer{clock, 0.1f};
};

} // namespace

TEST_F(CloudsTest, StartCountsRoundUp) {
  cClouds layer;
  layer.loadXML(test::parseXml(layout(std::string(kQuiet) +
                                      " MaxStartClouds0=\"0\" MaxStartClouds1=\"2.5\" MaxStartClouds2=\"1\"")));
  EXPECT_EQ(0, drifting(layer, 0));
  layer.start();
  EXPECT_EQ(0, drifting(layer, 0));
  // 2.5 gives 3 while the whole counts 0 and 1 stay as they are: the count is rounded up, not
  // raised by one.
  EXPECT_EQ(3, drifting(layer, 1));
  EXPECT_EQ(1, drifting(layer, 2));
  for (Engine::cView* child : layer.getChildren()) {
    auto* cloud = static_cast<cCloud*>(child);
    if (!cloud->getVisibleFlag()) continue;
    EXPECT_TRUE(cloud->getEnabledFlag());
    EXPECT_GE(cloud->getPosition().x, 0.0f);
    EXPECT_LE(cloud->getPosition().x, 1024.0f);
  }
}

TEST_F(CloudsTest, SpawnsWithinThePeriodThenAtEveryPeriod) {
  // Type 0 every 3 to 5 seconds; the others never within the run.
  cClouds layer;
  layer.loadXML(test::parseXml(layout("Period0=\"3 5\" Period1=\"1000 1000\" Period2=\"1000 1000\" "
                                      "YInterval0=\"100 200\"")));
  std::vector<float> spawnTimes;
  for (int frame = 1; frame <= 200; ++frame) {
    const int before = drifting(layer, 0);
    layer.update();
    // Time runs from the first update, so a cloud seen in frame 31 came at 3.0 s.
    if (drifting(layer, 0) > before) spawnTimes.push_back((frame - 1) * 0.1f);
  }
  // 200 frames cover about 20 s. With at most 5.1 s between clouds, the third is due by 15.3 s.
  ASSERT_GE(spawnTimes.size(), 3u);
  EXPECT_GE(spawnTimes[0], 3.0f - 1e-3f);
  // A period's end is noticed only at an update, up to one 0.1 s frame late; 1e-3 absorbs float
  // rounding.
  EXPECT_LE(spawnTimes[0], 5.0f + 0.1f + 1e-3f);
  for (size_t i = 1; i < spawnTimes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(spawnTimes[i] - spawnTimes[i - 1], 3.0f - 1e-3f);
    EXPECT_LE(spawnTimes[i] - spawnTimes[i - 1], 5.0f + 0.1f + 1e-3f);
  }
  EXPECT_EQ(0, drifting(layer, 1));
  for (Engine::cView* child : layer.getChildren()) {
    auto* cloud = static_cast<cCloud*>(child);
    if (!cloud->getVisibleFlag()) continue;
    EXPECT_GE(cloud->getPosition().y, 100.0f);
    EXPECT_LE(cloud->getPosition().y, 200.0f);
  }
}

TEST_F(CloudsTest, CloudWithoutSpeedStaysForever) {
  cClouds layer;
  layer.loadXML(test::parseXml(layout(std::string(kQuiet) + " MaxStartClouds0=\"1\"", "0")));
  layer.start();
  cCloud* cloud = nullptr;
  for (Engine::cView* child : layer.getChildren()) {
    if (child->getVisibleFlag()) cloud = static_cast<cCloud*>(child);
  }
  ASSERT_NE(nullptr, cloud);
  const cVector2 start = cloud->getPosition();
  // At the usual speed of 40, these 50 s would carry a cloud 2000 units, far beyond the screen.
  step(layer, 500);
  EXPECT_EQ(start, cloud->getPosition());
  EXPECT_EQ(0u, Engine::cView::getDeleteQueue().count(cloud));
}

TEST_F(CloudsTest, RightwardCloudGoesOnceItsLeftEdgePassesTheScreen) {
  // Queued clouds are deleted by the delete pass: this one lives on the heap.
  cCloud& cloud = *new cCloud();
  cloud.loadXML(test::parseXml("<C Visible=\"1\" Enable=\"1\" type=\"0\" Speed=\"-10\" size=\"100 40\"/>"));
  cloud.setDirection(false);
  // The layout's -10 becomes 10: the direction sets the sign, the layout only the size.
  EXPECT_EQ(10.0f, cloud.getSpeed());
  cloud.setPosition(cVector2(-49, 300));
  timer.step = 1.0f;
  // Each update tests the edge at the position the last one left.
  float testedAt = 0.0f;
  // Steps of 10 units from -49 reach 1081 after 113 updates and the next one queues the cloud, so
  // 200 only bounds a failing run.
  for (int frame = 0; frame < 200 && Engine::cView::getDeleteQueue().count(&cloud) == 0; ++frame) {
    testedAt = cloud.getPosition().x;
    cloud.update();
  }
  ASSERT_EQ(1u, Engine::cView::getDeleteQueue().count(&cloud));
  EXPECT_EQ(1081.0f, testedAt);  // left edge 1031; at 1071 it was 1021
  EXPECT_FALSE(cloud.getVisibleFlag());
  // The queue is static and outlives the test, so it is emptied here; cloud must not be touched
  // afterwards.
  Engine::cView::processDeferredDeletes();
}

TEST_F(CloudsTest, BothDirectionsOccurAndEveryCloudFollowsTheLayer) {
  // Each load (a map visit) picks the direction anew.
  std::set<bool> seen;
  // The seed is set once, before the loop. Reseeding at each visit would repeat the same direction
  // twelve times.
  for (int visit = 0; visit < 12; ++visit) {
    SCOPED_TRACE(visit);
    cClouds layer;
    layer.loadXML(test::parseXml(layout(std::string(kQuiet) + " MaxStartClouds0=\"2\"")));
    layer.start();
    seen.insert(layer.isLeftward());
    for (int t = 0; t < cClouds::TYPE_COUNT; ++t) {
      const cCloud& prototype = *layer.getPrototypes(t).front();
      // A position is the cloud's centre. With a half width of 50, -49 puts the right edge at 1
      // and 1073 puts the left edge at 1023, so a new cloud just touches the screen.
      EXPECT_EQ(layer.isLeftward() ? 1073.0f : -49.0f, prototype.getPosition().x);
      EXPECT_FALSE(prototype.getVisibleFlag());
    }
    for (Engine::cView* child : layer.getChildren()) {
      EXPECT_EQ(layer.isLeftward(), static_cast<cCloud*>(child)->getSpeed() < 0.0f);
    }
  }
  EXPECT_EQ(2u, seen.size());
}

TEST_F(CloudsTest, StartCountIsAScreensWorthAndAPeriodOfZeroAddsNoCloud) {
  cClouds layer;
  layer.loadXML(test::parseXml(layout("Period0=\"0 0\" Period1=\"1000 1000\" Period2=\"1000 1000\" "
                                      "MaxStartClouds1=\"1e9\" MaxStartClouds2=\"3e38\"", "0")));
  layer.start();
  // 1e9 fits a 32-bit integer but 3e38 does not, so the limit of 64 has to apply before any
  // conversion to an integer.
  EXPECT_EQ(64, drifting(layer, 1));
  EXPECT_EQ(64, drifting(layer, 2));
  // A period of zero could look due at every one of these 20 updates; it must mean no clouds
  // instead.
  step(layer, 20);
  EXPECT_EQ(0, drifting(layer, 0));
}

TEST_F(CloudsTest, UnknownOrMissingTypeIsALayoutError) {
  // In the second case the third cloud repeats type 1, so every type is valid but type 2 has no
  // prototype.
  const struct {
    const char* name;
    std::string xml;
    const char* error;
  } cases[] = {
      {"type 3", layout(kQuiet, "40", "3"), "A cloud of Clouds has type 3; types are 0 to 2."},
      {"type 2 missing", layout(kQuiet, "40", "1"), "All cloud types not found."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cClouds layer;
    EXPECT_EQ(c.error, test::thrownText([&] { layer.loadXML(test::parseXml(c.xml)); }));
  }
}
