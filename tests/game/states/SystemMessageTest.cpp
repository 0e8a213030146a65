// The system message: its OK closes it once (the closed signal fires once and
// the message deletes itself at the frame's end); later presses do nothing.
#include "game/states/SystemMessage.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/TextAnimButton.h"
#include "game/states/GameEngine.h"
#include "support/game/DialogRig.h"

namespace {

const char* const kMessageLayout =
    "<SystemMessage><BackMultitext><Text Visible=\"1\" position=\"512 360\" deep=\"15001\"/></BackMultitext>"
    "<OkButton Visible=\"1\" Enable=\"1\" position=\"512 430\" size=\"128 48\" deep=\"15002\"/></SystemMessage>";

} // namespace

TEST(SystemMessage, OkClosesOnceAndTheMessageDeletesItself) {
  test::DialogRig rig{{{"MainMenu/SystemMessage.xml", kMessageLayout}}};
  auto* message = new cSystemMessage(nullptr);
  message->show();
  message->enable();
  EXPECT_TRUE(message->getOkButton().isEnabled());
  int closed = 0;
  Engine::cView* closedView = nullptr;
  message->connectClosed([&](Engine::cView* view) {
    ++closed;
    closedView = view;
  });
  rig.ui.clickAt(512, 430);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(closedView, message);
  EXPECT_FALSE(Engine::cView::isLive(message));
}

TEST(SystemMessage, ASecondOkDoesNothing) {
  test::DialogRig rig{{{"MainMenu/SystemMessage.xml", kMessageLayout}}};
  auto* message = new cSystemMessage(nullptr);
  message->show();
  message->enable();
  int closed = 0;
  message->connectClosed([&](Engine::cView*) { ++closed; });
  // Both presses land before the frame's deletion pass.
  message->getOkButton().clickSignal(&message->getOkButton());
  message->getOkButton().clickSignal(&message->getOkButton());
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(message->isClosed());
  EXPECT_EQ(Engine::cView::getDeleteQueue().count(message), 1u);
  rig.ui.frame();
  EXPECT_FALSE(Engine::cView::isLive(message));
}

// The shutdown deletes the messages still open through one hook, however many
// messages opened and closed before it.
TEST(SystemMessage, MessagesOpenedOneAfterAnotherAddOneReleaseHook) {
  test::DialogRig rig{{{"MainMenu/SystemMessage.xml", kMessageLayout}}};
  CGameEngine& engine = CGameEngine::instance();
  std::vector<size_t> hooks;
  for (int round = 0; round < 3; ++round) {
    auto* message = new cSystemMessage(nullptr);
    hooks.push_back(engine.getReleaseHookCount());
    message->onOk();
    rig.ui.frame();
    ASSERT_FALSE(Engine::cView::isLive(message));
  }
  EXPECT_EQ(hooks, std::vector<size_t>(3, hooks[0]));
}
