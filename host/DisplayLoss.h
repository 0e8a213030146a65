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
//
// The game's window going away while the connection stays (another client
// destroys it) is met in the window's event stream (its DestroyNotify, which
// a window that draws no frames, as a minimised one, meets alone), or as an X
// protocol error on the window: the GL driver asks for the window's size
// after each swap. The program ends the same way, from the window's next
// pump: Xlib's error callback is no place to save from. Other protocol errors
// are logged and the program goes on.

#include <functional>

namespace host {

// The exit code of a program whose display went away.
constexpr int DISPLAY_LOST_EXIT_CODE = 3;

// Installs the handler (once per process; later calls change nothing). Opens
// no display; the handler serves every display the process opens.
void catchDisplayLoss();

// Installs the protocol error handler and takes window (an X window id on
// display, an Xlib Display*) as the game's own. Call it once the video has
// started: SDL installs a handler of its own then, and ours must come after
// it. A window of 0 changes nothing. The saver runs only in a process that has
// called catchDisplayLoss.
void watchGameWindow(void* display, unsigned long window);
// Installs the protocol error handler before the game's window is made (the
// video must have started), and holds the errors it meets until
// watchGameWindow names the window: errors on a window that another program
// destroys as soon as it exists come while it is made.
void holdErrorsUntilGameWindow();
// The game destroys the window itself: errors on it end nothing any more.
void forgetGameWindow(unsigned long window);
// An event the window's pump read from the display (an XEvent*): the game's
// window destroyed by another client marks it gone.
void noteWindowEvent(const void* xevent);
// Ends the program as endForLostWindow does once the window's event stream or
// an error has said that the game's window is gone; else nothing. The
// window's pump calls it.
void endIfGameWindowLost();
// The same once the server, asked now (a round trip), says that the game's
// window is gone: for a failure that a window another program destroyed may
// have caused (the GL context's creation), before it is reported as another
// fault. The error handler SDL installs around its own requests swallows the
// error that would have said so.
void endIfGameWindowGone();
// Maps the game's window (watchGameWindow's) on display when the server says
// it is unmapped, and waits for its MapNotify, which it takes from the queue,
// or its DestroyNotify: a window another program destroyed ends the program
// as endForLostWindow does. SDL, showing a hidden window, maps it and then
// waits without a bound for a MapNotify that a window destroyed in between
// never gets; mapped here, SDL finds it mapped and waits for nothing. The
// wait has a generous bound, for a window manager that never maps it; the
// server is then asked whether the window is still there, and a window still
// unmapped ends the program as endForUnshownWindow does: SDL would map it
// again and wait for ever, and the player would have a game without a window.
void mapGameWindow(void* display, unsigned long window);
// Runs hide (SDL's hiding of the game's window) with a window that is gone
// said to be unmapped, then ends the program as endForLostWindow does when it
// is gone. SDL withdraws a window it is told is mapped and waits without a
// bound for its UnmapNotify, which a window destroyed before never sends.
void hideGameWindow(const std::function<void()>& hide);
// The bound of mapGameWindow's wait (60 s); tests shorten it.
void setGameWindowMapWaitMs(int ms);
// How many window geometry queries of the process the server refused (their
// drawable was gone); each was answered with zeros, see DisplayLoss.cpp.
unsigned long refusedGeometryQueries();

// What the handler runs before the end; empty for nothing. It runs once, and
// only on the thread that set it: a loss met on another thread, or met again
// while the saver runs, ends the process at once.
void setDisplayLossSaver(std::function<void()> saver);

// What the handlers do: a line on stderr, the saver (in the process that
// installed the handler), then the end with DISPLAY_LOST_EXIT_CODE.
[[noreturn]] void endForLostDisplay();
[[noreturn]] void endForLostWindow();
// The game's window never came on the screen: no MapNotify within the bound.
[[noreturn]] void endForUnshownWindow();

} // namespace host
