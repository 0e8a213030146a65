// Whether window tests can run here; see Display.h.
#include "support/Display.h"

#include "host/SdlWindow.h"

#include <cstdlib>   // setenv

namespace test {

bool displayAvailable(std::string* why) {
  // Mesa's software renderer renders in the calling thread instead of one
  // thread per core (unless asked otherwise): test scenes are tiny, ctest runs
  // many GL tests at once, and LeakSanitizer's exit-time walk of the threads
  // has crashed on the idle renderer threads under that load.
  setenv("LP_NUM_THREADS", "0", 0);
  // With no display the window refuses SDL's drivers that draw into memory,
  // unless SDL_VIDEODRIVER names one.
  host::SdlWindow probe;
  if (!probe.videoReady()) {
    if (why) *why = probe.errorText();
    return false;
  }
  return true;
}

bool displayRequired() {
  const char* v = std::getenv("QUILLMOOR_REQUIRE_DISPLAY");
  return v && *v && std::string(v) != "0";
}

} // namespace test
