// The unit progress bar over layouts the tests write: the background picture,
// the reversed mode, values past the maximum and a lowered maximum.
#include "game/scene/UnitProgress.h"

#include <gtest/gtest.h>

#include "support/game/GameConfigRig.h"

namespace {

// Both tests count on a maximum of 10 and a progress of 3, which a reversed bar shows as 10 - 3 =
// 7.
const char* const kProgressLayout =
    "<Bar ProgressMaxValue=\"10\" ProgressCurrentValue=\"3\"><Substrate Visible=\"1\" size=\"5 6\"/></Bar>";

} // namespace

TEST(UnitProgress, LoadsItsBackgroundAndMirrorsIt) {
  cUnitProgress bar(nullptr, false);
  bar.loadXML(test::parseXml(kProgressLayout));
  EXPECT_FLOAT_EQ(3.0f, bar.getValue());
  EXPECT_EQ(Engine::cVector2(5, 6), bar.getSubstrate().getSize());
  EXPECT_EQ(&bar, bar.getSubstrate().getParent());
  EXPECT_TRUE(bar.getSubstrate().getVisibleFlag());
  // The background is a view of its own, so the bar has to pass the mirroring on to it, both when
  // it is set and when it is cleared.
  bar.setInverceX(true);
  EXPECT_TRUE(bar.isInverceX());
  EXPECT_TRUE(bar.getSubstrate().isInverceX());
  bar.setInverceX(false);
  EXPECT_FALSE(bar.getSubstrate().isInverceX());

  // A layout without a Substrate element loads as well and leaves the background hidden at 1 x 1.
  cUnitProgress plain(nullptr, false);
  plain.loadXML(test::parseXml("<Bar ProgressMaxValue=\"10\"/>"));
  EXPECT_FALSE(plain.getSubstrate().getVisibleFlag());
  EXPECT_EQ(Engine::cVector2(1, 1), plain.getSubstrate().getSize());
}

TEST(UnitProgress, ShowsProgressNormalOrReversed) {
  struct Case {
    const char* name;
    bool reversed;
    float progress;       // set after loading; negative: none
    float maximum;        // set last; negative: none
    float shownValue;     // the bar's value
    float readProgress;   // getProgress
  };
  // Reversed, the bar holds the maximum less the progress, and getProgress turns that back. With
  // progress 4 it holds 6; raising the maximum to 20 must make that 16, since a kept 6 would read
  // back as 14.
  const Case cases[] = {
      {"loaded", false, -1, -1, 3, 3},
      {"loaded reversed", true, -1, -1, 7, 3},
      {"past the maximum is full", false, 15, -1, 10, 10},
      {"past the maximum reversed is empty", true, 15, -1, 0, 10},
      {"a lower maximum pulls the progress down", false, 8, 5, 5, 5},
      {"reversed too", true, 8, 5, 0, 5},
      {"a higher maximum keeps the progress", false, 4, 20, 4, 4},
      {"reversed too", true, 4, 20, 16, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cUnitProgress bar(nullptr, c.reversed);
    bar.loadXML(test::parseXml(kProgressLayout));
    // The progress goes in before the new maximum, so setMaxProgress has to adjust a value already
    // held: 8 is accepted under 10 and then cut to 5.
    if (c.progress >= 0) bar.setProgress(c.progress);
    if (c.maximum >= 0) bar.setMaxProgress(c.maximum);
    EXPECT_FLOAT_EQ(c.shownValue, bar.getValue());
    EXPECT_FLOAT_EQ(c.readProgress, bar.getProgress());
  }
}
