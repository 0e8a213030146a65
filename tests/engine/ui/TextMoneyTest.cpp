// The money text: a required coin placed beside the text, its frame following
// the text's enabling, and a clear failure without the coin.
#include "engine/ui/TextMoney.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/String.h"
#include "engine/ui/Picture.h"
#include "support/FakeFrameSource.h"
#include "support/TextRig.h"

namespace {

using test::TextRig;

class TextMoney : public ::testing::Test {
protected:
  // The coin's image must be known to the frame source before a test loads the layout that names
  // it.
  TextMoney() { rig.frames().addImage("coin.png", 16, 32); }
  // TearDown runs before the fixture's members are destroyed, so queued views are deleted while
  // the rig still exists.
  void TearDown() override { Engine::cView::processDeferredDeletes(); }
  TextRig rig;
};

TEST_F(TextMoney, CoinSitsBesideTheTextAndShowsTheEnabledLook) {
  Engine::cTextMoney money;
  money.loadXML(test::layout("<M Visible=\"1\" position=\"100,50\" " + TextRig::fontAttributes() +
                             " String=\"1231\" DegreeOffset=\"3\">"
                             "<Coin Picture=\"coin.png\" position=\"-30,2\" size=\"16,16\" frames_count=\"2\""
                             " anim_length=\"2\" anim_columns=\"2\"/></M>"));
  Engine::cPicture* coin = money.getCoin();
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->getParent(), &money);
  EXPECT_FLOAT_EQ(money.getDegreeOffset(), 3.0f);
  // The coin's own position is an offset from the text: 100 - 30 = 70 across and 50 + 2 = 52 down.
  EXPECT_FLOAT_EQ(coin->getPosition().x, 70.0f);
  EXPECT_FLOAT_EQ(coin->getPosition().y, 52.0f);

  // Frame 0 is the enabled look and frame 1 the disabled one. Enabling a second time checks that
  // the coin also returns from frame 1.
  money.enable();
  EXPECT_EQ(coin->getCurrentFrame(), 0u);
  money.disable();
  EXPECT_EQ(coin->getCurrentFrame(), 1u);
  money.enable();
  EXPECT_EQ(coin->getCurrentFrame(), 0u);
}

TEST_F(TextMoney, MissingCoinFailsTheLoad) {
  Engine::cTextMoney money;
  // FAIL() records the failure and returns from the test, so a load that succeeds never reaches
  // the handler's check.
  try {
    money.loadXML(test::layout("<M " + TextRig::fontAttributes() + " String=\"12\"/>"));
    FAIL() << "loaded without a coin";
  } catch (const Engine::cString<std::string>& error) {
    // The cast picks the plain string out of the engine's string type, so the whole message is
    // compared and not just a part of it.
    EXPECT_EQ(static_cast<const std::string&>(error), "Can't find Coin");
  }
}

} // namespace
