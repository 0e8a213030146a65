#pragma once
// A message for the user that must be seen even when the program is about to
// end: a modal box with a warning icon and one OK button on the desktop, or a
// line on stderr where there is no display. With the environment variable
// QUILLMOOR_HEADLESS set (to anything; tests and CI) it always goes to stderr,
// so it never waits for a click.

#include <string>

namespace host {

// Returns once the user has closed the box, or at once when the text went to
// stderr ("<title>: <text>" and a line break). title and text are UTF-8.
void showMessageBox(const std::string& title, const std::string& text);

} // namespace host
