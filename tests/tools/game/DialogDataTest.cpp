// The generated question, message and options layouts (<build>/Data) read by
// the classes that show them: the game's yes/no question built from its
// template without the hint, the toolkit's own yes/no panel beside it, the
// exit question with its faces, the system message and the options with their
// controls where the scripted runs click them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/Settings.h"
#include "engine/core/XmlNode.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/TextAnimButton.h"
#include "engine/ui/View.h"
#include "engine/ui/YesNo.h"
#include "engine/ui/ProgressFloat.h"
#include "engine/ui/ScrollBox.h"
#include "engine/ui/ScrollSlider.h"
#include "game/states/Options.h"
#include "game/states/SystemMessage.h"
#include "game/states/YesNoExitPanel.h"
#include "game/states/YesNoPanel.h"
#include "support/FoundationServices.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"
#include "support/UiInputRig.h"
#include "tools/game/ShippedTree.h"

namespace {

const std::string kTree = QM_DATA_TREE;

class DialogData : public testing::Test {
protected:
  // Views handed to deleteLater() during a test are destroyed here, in the destructor body, while
  // the members they were built on still exist; members go only after the body ends. The settings
  // are dropped after the views and before the services.
  ~DialogData() override {
    Engine::cView::processDeferredDeletes();
    settings.reset();
  }

  // Members are built in declaration order and destroyed in reverse, so the data home and the
  // services on the tree exist before the input rig and the settings store. Keep this order.
  test::ScopedDataHome home;
  test::FoundationServices services{kTree};
  test::UiInputRig ui;
  std::unique_ptr<Engine::cSettings> settings = std::make_unique<Engine::cSettings>("sys/settings.xml");
  // Expected control positions by name. The tests read them with at(), so a missing name throws
  // and fails the test instead of comparing with a zero point.
  std::map<std::string, Engine::cVector2> points = test::shippedPositions();
};

} // namespace

TEST_F(DialogData, TheGamesQuestionIsItsTemplateWithoutTheHint) {
  const Engine::XmlNodePtr layout = Engine::getResourceManager()->getDocument(cYesNoPanel::DEFAULT_LAYOUT, true);
  Engine::XmlNodePtr child;
  EXPECT_TRUE(layout->getChild(L"StyleCommon", child));
  EXPECT_TRUE(layout->getChild(L"YesButton", child));
  EXPECT_FALSE(layout->getChild(L"Hint", child));
  // The panel has no parent and is held by a raw pointer, so the test must pass it to
  // deleteLater() itself. The checks in between are EXPECT, which lets a failed one still reach
  // that call.
  auto* panel = new cYesNoPanel(nullptr);
  EXPECT_EQ(panel->getYesButton().getPosition(), points.at("yes_no.yes"));
  EXPECT_EQ(panel->getNoButton().getPosition(), points.at("yes_no.no"));
  EXPECT_TRUE(panel->getYesButton().getEnabledFlag());
  panel->setQuestion(L"Start the level?");
  Engine::cView::deleteLater(panel);
  // The toolkit's deletion question keeps its own layout.
  auto* toolkit = new Engine::cYesNo(nullptr);
  Engine::cView::deleteLater(toolkit);
}

TEST_F(DialogData, TheExitQuestionHasItsFacesAndAnswers) {
  auto* panel = new cYesNoExitPanel(nullptr);
  EXPECT_EQ(panel->getYesHome(), points.at("exit.yes"));
  EXPECT_EQ(panel->getNoButton().getPosition(), points.at("exit.no"));
  // Each of the three faces must have a width, but only the one at LOGO_NORMAL may be visible at
  // the start.
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(panel->getLogo(i).getSize().x, 0.0f) << i;
    EXPECT_EQ(panel->getLogo(i).getVisibleFlag(), i == cYesNoExitPanel::LOGO_NORMAL) << i;
  }
  EXPECT_GT(panel->getDeep(), 9999.0f);
  Engine::cView::deleteLater(panel);
}

TEST_F(DialogData, TheSystemMessageLiesOverEveryDialog) {
  auto* message = new cSystemMessage(nullptr);
  EXPECT_EQ(message->getOkButton().getPosition(), points.at("system_message.ok"));
  // The bound is strict and well beyond the 9999 used for the exit question, a larger depth
  // counting as further in front.
  EXPECT_GT(message->getOkButton().getDeep(), 14000.0f);
  EXPECT_FALSE(message->getBackViews().empty());
  Engine::cView::deleteLater(message);
}

TEST_F(DialogData, TheOptionsTakeTheTemplatesPanelAndTheirOwnControls) {
  const Engine::XmlNodePtr layout = Engine::getResourceManager()->getDocument(cOptions::LAYOUT, true);
  Engine::XmlNodePtr child;
  EXPECT_FALSE(layout->getChild(L"YesButton", child));
  // ASSERT, because child is dereferenced next and is only usable when getChild() succeeds.
  ASSERT_TRUE(layout->getChild(L"StyleCommon", child));
  EXPECT_EQ(child->getAttribute(L"size"), L"560 400");
  EXPECT_EQ(child->getAttribute(L"Picture"), L"Textures/ui.atlas:panel");
  auto* options = new cOptions(nullptr);
  // The same numbers as the "560 400" attribute above, now as the view's parsed size.
  EXPECT_EQ(options->getSize(), Engine::cVector2(560.0f, 400.0f));
  EXPECT_EQ(options->getSoundSlider().getPosition(), points.at("options.sound"));
  EXPECT_EQ(options->getMusicSlider().getPosition(), points.at("options.music"));
  EXPECT_EQ(options->getOkButton().getPosition(), points.at("options.ok"));
  EXPECT_EQ(options->getSoundSlider().getMin(), 0.0f);
  EXPECT_EQ(options->getSoundSlider().getMax(), 100.0f);
  EXPECT_EQ(options->getMusicBar().getMaxValue(), 100.0f);
  EXPECT_FALSE(options->getFullScreenTick().isChecked()) << "the shipped settings run windowed";
  Engine::cView::deleteLater(options);
}

// The level under a volume slider grows from the track's start and ends where
// the thumb stands, at both ends of the track.
TEST_F(DialogData, TheVolumeBarsGrowWithTheirSliders) {
  auto* options = new cOptions(nullptr);
  // These point into the options view, so they are valid only until its deferred deletion runs.
  const std::pair<Engine::cScrollBox*, Engine::cProgressFloat*> pairs[] = {
      {&options->getSoundSlider(), &options->getSoundBar()}, {&options->getMusicSlider(), &options->getMusicBar()}};
  for (const auto& [slider, bar] : pairs) {
    SCOPED_TRACE(slider == &options->getSoundSlider() ? "sound" : "music");
    EXPECT_EQ(bar->getSide(), Engine::cProgressFloat::SIDE_RIGHT) << "the left edge stays, the right one moves";
    // The init capture copies the pointer because a structured binding cannot be captured plainly
    // before C++20. The thumb's position is read only after updateSlider() has followed
    // setValue().
    const auto thumbAt = [slider = slider](float value) {
      slider->setValue(value);
      slider->updateSlider();
      return slider->getSlider()->getPosition().x;
    };
    // A position is the centre, so each edge lies half the width away: a bar centred at 300 and
    // 200 wide would run from 200 to 400.
    const float left = bar->getPosition().x - bar->getSize().x / 2.0f;
    const float right = bar->getPosition().x + bar->getSize().x / 2.0f;
    // The minimum must put the thumb on the bar's left edge and the maximum on its right, within
    // one unit.
    EXPECT_NEAR(thumbAt(slider->getMin()), left, 1.0f);
    EXPECT_NEAR(thumbAt(slider->getMax()), right, 1.0f);
  }
  Engine::cView::deleteLater(options);
}
