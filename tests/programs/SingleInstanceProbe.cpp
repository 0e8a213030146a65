// A copy of the program for the single-instance tests: an application over
// fakes, started from the program folder a test made, with the check on.
// Usage: single_instance_probe <program folder> <executable name> [minimised|quit]
// Prints "ready" once started; then, when a later copy asks it to come forward,
// "raised <how>" (how: "raise", or "restore" when its window is minimised), and
// quits with exit code 0. "quit" quits at the first frame instead. A later copy
// prints nothing: it exits with code 0 from inside its start-up.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/platform/Application.h"
#include "engine/platform/Logic.h"
#include "host/Clock.h"
#include "host/FakeWindow.h"
#include "host/Sys.h"
#include "support/ApplicationRig.h"
#include "support/HangGuard.h"

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <program folder> <executable name> [minimised|quit]\n", argv[0]);
    return 2;
  }
  const std::string mode = argc > 3 ? argv[3] : "";
  try {
    test::ApplicationRig rig(argv[1], argv[2]);
    Engine::cApplicationParams params = test::ApplicationRig::params();
    params.singleInstance = true;
    std::unique_ptr<Engine::cApplication> app(
        Engine::cApplication::create(params, rig.backends(host::systemClock())));
    if (mode == "minimised") rig.window->setMinimised(true);
    rig.window->clearCalls();   // the graphics device's own placing and showing
    say("ready");

    int code = 0;
    const uint32_t start = host::clockMs();
    Engine::cLogic* logic = Engine::cLogic::getInstance();
    logic->setFrameCallback([&] {
      if (mode == "quit") {
        logic->quit();
        return;
      }
      for (const std::string& call : rig.window->calls()) {
        if (call == "raise" || call == "restore") {
          say("raised " + call);
          logic->quit();
          return;
        }
      }
      // A hang guard: the second copy's start may take long on a starved machine.
      if (host::clockMs() - start > uint32_t(test::kHangGuardMs)) {
        say("timeout");
        code = 3;
        logic->quit();
      }
    });
    app->run();
    app.reset();
    return code;
  } catch (...) {
    return Engine::reportFatalException();
  }
}
