#pragma once
// The player's one line when the game finds no display to show its window on.

#include <string>

namespace host {

// Why no display could be had, on one line, and what to do: the display
// DISPLAY (else WAYLAND_DISPLAY) names, or that none is set. An X display that
// refuses the connection (the server answers, as one does to a client without
// its authorisation) is named with the server's own reason as Xlib gives it,
// and the advice fits it. sdlReason: SDL's words on the failure, kept where
// Xlib gives none ("" for none).
std::string noDisplayText(const std::string& sdlReason);

} // namespace host
