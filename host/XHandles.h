#pragma once
// The X display (a Display*) and window under an SDL window: what X calls of
// the program's own, and other clients, need of the game's window.

namespace host {

struct XHandles {
  void* display = nullptr;
  unsigned long window = 0;
};

// Of sdlWindow (an SDL_Window*); none (null, 0) without a window or on
// another video driver than X11.
XHandles xHandlesOf(void* sdlWindow);

} // namespace host
