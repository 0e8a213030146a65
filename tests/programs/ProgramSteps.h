// Steps shared by the end-to-end test programs: their progress lines, the
// closing screenshot and the application's run with the fatal report.
#pragma once

#include <cstdio>
#include <memory>

#include "engine/platform/Application.h"
#include "engine/platform/Logic.h"
#include "host/Window.h"

namespace programs {

// One progress line on stdout, flushed at once: the tests read it while the program runs.
inline void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// Captures the screen into the user file "screenshot.jpg" when the loop ended
// while the window still stands (the frame limit); between frames the back
// buffer holds the last frame drawn, not yet shown.
inline void captureIfWindowStands() {
  Engine::cApplication* application = Engine::cApplication::getInstance();
  host::Window* window = application != nullptr ? application->getWindow() : nullptr;
  if (window != nullptr && window->exists()) {
    Engine::cLogic::getInstance()->takeScreenshot();
    say("captured");
  }
}

// Runs the application over the given start and exit hooks; 0 after a normal
// end, 1 after reporting a fatal error.
inline int runApplication(Engine::cApplicationParams& params) {
  try {
    std::unique_ptr<Engine::cApplication> application(Engine::cApplication::create(params));
    if (!application) throw "Not enough memory to start.";
    application->run();
    application.reset();
    return 0;
  } catch (...) {
    return Engine::reportFatalException();
  }
}

} // namespace programs
