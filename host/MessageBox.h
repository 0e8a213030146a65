#pragma once
// A message for the user that must be seen even when the program is about to
// end: a line on stderr, and a modal box with a warning icon and one OK button
// on the desktop where there is one. With the environment variable
// QUILLMOOR_HEADLESS set (to anything; tests and CI) there is no box, so it
// never waits for a click.

#include <cstddef>   // size_t
#include <string>

namespace host {

// The longest line of a box's text, in characters. The system box does not
// wrap and grows as wide as its longest line, centred on the screen: at its
// font (12 points) 80 characters keep it inside a 1024-px-wide screen.
constexpr size_t MESSAGE_BOX_COLUMNS = 80;

// Writes "<title>: <text>" and a line break to stderr, as given, then shows
// the box and returns once it has gone: closed by the user, its window
// destroyed, the display lost, or the program asked to end (SIGTERM, SIGINT;
// see MessageBoxChild.h). The box has a process of its own (see
// MessageBoxProcess.h); a box that cannot come (no display, no font, a
// display that refuses it) says why on stderr, and this returns at once.
// title and text are UTF-8. The box shows the text broken by wrapMessageText.
void showMessageBox(const std::string& title, const std::string& text);

// text (UTF-8) with line breaks added so that no line holds more than columns
// characters (a space or tab that ends a line not counted). A line breaks after
// its last space or tab that fits; a word longer than a line (a long path)
// breaks after its last '/' that fits, else after columns characters. A byte
// that is not part of well-formed UTF-8 counts as a character of its own; a
// line never breaks inside a well-formed one. Only line breaks are added:
// removing them gives text back, byte for byte. Its own line breaks stay;
// columns of 0 counts as 1.
std::string wrapMessageText(const std::string& text, size_t columns);

} // namespace host
