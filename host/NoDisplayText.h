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

// Opens the X display DISPLAY names and closes it again: true when it opens.
// Otherwise refusal holds, on one line, what Xlib said: a server that answers
// and refuses says why only on standard error (by xcb), which is captured for
// the call alone. "" when nothing was said (no server answers).
bool xDisplayOpens(std::string& refusal);

} // namespace host
