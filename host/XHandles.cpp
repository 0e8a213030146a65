// The X handles under an SDL window; see XHandles.h.
#include "host/XHandles.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace host {

XHandles xHandlesOf(void* sdlWindow) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (sdlWindow != nullptr && SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) &&
      info.subsystem == SDL_SYSWM_X11)
    return {info.info.x11.display, info.info.x11.window};
#else
  (void)sdlWindow;
#endif
  return {};
}

} // namespace host
