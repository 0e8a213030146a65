// A GL window on the real SDL window and GL device, for the tests of a window
// another client destroys. Usage:
//   window_loss_probe <draw|idle|hidden>
// Prints "ready <X window id>" once the window is shown and a frame is drawn.
// Then "draw" draws and presents frames until the server refuses a geometry
// query (the driver's, once the window is gone; at most 10 s of them) and
// then pumps the window, as the game does after a frame; "idle" only pumps
// it, over and over, as a paused game does; "hidden" first unmaps it, as a
// window manager does to a minimised window, and then only pumps it. When the
// window is lost the saver prints "saved", with how many geometry queries the
// server refused, before the program ends.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/XHandles.h"
#include "host/DisplayLoss.h"
#include "host/Sys.h"
#include "support/GlWindow.h"
#include "support/HangGuard.h"

// After the project's headers: Xlib's macros (None, Status) would break them.
#include <SDL.h>

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void drawFrame(test::GlWindow& rig) {
  rig.device.clear(host::gfx::ClearTarget, 0xFF204060u, 1.0f, 0);
  rig.device.present();
}

unsigned long xWindowOf(test::GlWindow& rig) { return host::xHandlesOf(rig.window.nativeHandle()).window; }

} // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "draw" && mode != "idle" && mode != "hidden") {
    std::fprintf(stderr, "usage: %s <draw|idle|hidden>\n", argv[0]);
    return 2;
  }
  host::catchDisplayLoss();
  test::GlWindow rig(320, 240, L"window loss probe");
  if (rig.result != host::gfx::Result::Ok) {
    say("no window: " + rig.window.errorText());
    return 1;
  }
  host::setDisplayLossSaver(
      [] { say("saved; refused geometry queries: " + std::to_string(host::refusedGeometryQueries())); });
  drawFrame(rig);
  rig.window.pump();
  if (mode == "hidden") {
    rig.window.hide();
    rig.window.pump();
  }
  say("ready " + std::to_string(xWindowOf(rig)));
  if (mode == "draw") {
    // The window's events wait: the driver's query must meet the loss first,
    // however late the test's destroy comes (up to the hang guard's time).
    const uint32_t start = host::clockMs();
    while (host::refusedGeometryQueries() == 0 && host::clockMs() - start < uint32_t(test::kHangGuardMs)) {
      drawFrame(rig);
      ::usleep(5000);
    }
  }
  for (;;) {
    if (!rig.window.pump()) return 0;
    ::usleep(5000);
  }
}
