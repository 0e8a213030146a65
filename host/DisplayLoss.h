#pragma once
// The display going away under the program: the X server ends, or it closes
// this client's connection (a window manager's force quit, xkill). Xlib then
// calls its I/O error handler, and nothing can go on: every later call on the
// display fails. Xlib's own handler ends the process with exit(1), whose
// exit-time destructors would tear down a game still in play. The handler
// installed here ends the program itself instead: it runs the saver, which
// writes what can be written without the display (files), and then ends the
// process at once with DISPLAY_LOST_EXIT_CODE, running no exit-time code.
// A forked copy of the process (SDL shows its message box in a forked child)
// ends at once without saving: the files are the parent's to write.

#include <functional>

namespace host {

// The exit code of a program whose display went away.
constexpr int DISPLAY_LOST_EXIT_CODE = 3;

// Installs the handler (once per process; later calls change nothing). Opens
// no display; the handler serves every display the process opens.
void catchDisplayLoss();

// What the handler runs before the end; empty for nothing. It runs once, and
// only on the thread that set it: a loss met on another thread, or met again
// while the saver runs, ends the process at once.
void setDisplayLossSaver(std::function<void()> saver);

// What the handler does: a line on stderr, the saver (in the process that
// installed the handler), then the end with DISPLAY_LOST_EXIT_CODE.
[[noreturn]] void endForLostDisplay();

} // namespace host
