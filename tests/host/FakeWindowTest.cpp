// The display-less window: the close -> destroy -> quit chain as the engine's
// window procedure drives it, and the window rectangle kept across full screen.
#include "host/FakeWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::WinMsg;
using host::WinMsgType;

TEST(FakeWindow, CloseDestroysTheWindowUnlessTheHandlerTakesIt) {
  host::FakeWindow window;
  ASSERT_TRUE(window.create(L"Quillmoor", true));
  std::vector<WinMsgType> seen;
  bool keepOpen = true;
  window.setHandler([&](const WinMsg& msg) {
    seen.push_back(msg.type);
    if (msg.type == WinMsgType::Destroy) window.postQuit();
    return msg.type == WinMsgType::Close && keepOpen;
  });

  window.close();
  EXPECT_TRUE(window.exists());
  EXPECT_TRUE(window.pump());

  keepOpen = false;
  window.queue(WinMsg{WinMsgType::Close, 0, false});
  window.queue(WinMsg{WinMsgType::KeyDown, 0x41, false});
  EXPECT_FALSE(window.pump());   // Close -> Destroy -> the quit, before the key
  EXPECT_FALSE(window.exists());
  EXPECT_EQ(seen, (std::vector<WinMsgType>{WinMsgType::Close, WinMsgType::Close, WinMsgType::Destroy}));
  EXPECT_TRUE(window.pump());    // the key stayed queued behind the quit
  EXPECT_EQ(seen.back(), WinMsgType::KeyDown);
}

TEST(FakeWindow, LeavingFullScreenRestoresTheLastWindowRectangle) {
  host::FakeWindow window;
  window.setDesktop({1920, 1080}, {0, 0, 1920, 1040});
  ASSERT_TRUE(window.create(L"", false));
  window.setClientRect({100, 50, 800, 600});
  ASSERT_TRUE(window.setFullscreenDesktop(true));
  const host::Rect full = window.clientRectOnDesktop();
  EXPECT_EQ(full.width, 1920);
  EXPECT_EQ(full.height, 1080);
  window.setClientRect({10, 20, 1024, 768});   // taken when full screen ends
  ASSERT_TRUE(window.setFullscreenDesktop(false));
  const host::Rect back = window.clientRectOnDesktop();
  EXPECT_EQ(back.x, 10);
  EXPECT_EQ(back.y, 20);
  EXPECT_EQ(back.width, 1024);
  EXPECT_EQ(back.height, 768);

  window.refuseFullscreen(true);
  EXPECT_FALSE(window.setFullscreenDesktop(true));
  EXPECT_FALSE(window.isFullscreenDesktop());
  window.setBorders({3, 25, 3, 3});
  EXPECT_EQ(window.frameSize({800, 600}).width, 806);
  EXPECT_EQ(window.frameSize({800, 600}).height, 628);
}

} // namespace
