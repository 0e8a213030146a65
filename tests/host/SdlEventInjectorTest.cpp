// The injector's mouse on a real display (Xvfb in tools/test.sh): a move puts
// the display's pointer at the client-area point, where the window's cursor
// query finds it, and button presses and releases reach the input service
// through the window's pump. The test moves the display's one pointer and needs
// the focus, so it runs alone ("Serial").
#include "host/SdlEventInjector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "engine/platform/ApplicationParams.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputCodes.h"
#include "host/SdlInputBackend.h"
#include "host/SdlWindow.h"
#include "support/Display.h"

namespace {

using host::SdlEventInjector;

TEST(SdlEventInjector, SerialPointerWarpsAndButtonsReachTheInput) {
  QM_REQUIRE_DISPLAY();
  host::SdlWindow window;
  ASSERT_TRUE(window.create(L"", true)) << window.errorText();
  window.setClientRect({40, 30, 320, 240});
  window.show();
  window.setRawEventSink(&host::input::sdlEventSink());
  SdlEventInjector inject(window);
  auto input = std::make_unique<Engine::cInput>(Engine::cApplicationParams{});
  std::vector<boost::signals2::scoped_connection> connections;
  std::vector<int> codes;
  const int released = Engine::INPUT_MOUSE_RELEASED;
  const int pressed = Engine::INPUT_MOUSE_PRESSED;
  for (int code = released; code < pressed + 8; ++code) {
    connections.emplace_back(input->connectKey(code, [&codes, code] { codes.push_back(code); }));
  }
  ASSERT_TRUE(inject.windowEvent(SdlEventInjector::WindowEvent::FocusGained));
  window.pump();
  ASSERT_TRUE(input->acquire());
  const host::Rect client = window.clientRectOnDesktop();

  struct Case {
    int x, y;
    int sdlButton;
    int button;  // the input service's numbering
  } cases[] = {{0, 0, 1, 0}, {319, 239, 3, 1}, {160, 120, 2, 2}, {7, 200, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " button " + std::to_string(c.sdlButton));
    ASSERT_TRUE(inject.mouseMove(c.x, c.y));
    window.pump();
    const host::Point at = window.cursorPosition();
    EXPECT_EQ(at.x, client.x + c.x);
    EXPECT_EQ(at.y, client.y + c.y);
    codes.clear();
    ASSERT_TRUE(inject.mouseButton(c.sdlButton, true));
    window.pump();
    input->poll();
    EXPECT_EQ(codes, std::vector<int>{pressed + c.button});
    codes.clear();
    ASSERT_TRUE(inject.mouseButton(c.sdlButton, false));
    window.pump();
    input->poll();
    EXPECT_EQ(codes, std::vector<int>{released + c.button});
  }
  EXPECT_FALSE(inject.mouseButton(0, true)) << "SDL numbers its buttons from 1";
  connections.clear();
  input.reset();
  window.destroy();
}

} // namespace
