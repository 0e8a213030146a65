// The no-display line; see NoDisplayText.h.
#include "host/NoDisplayText.h"

#include "host/StderrCapture.h"

#include <X11/Xlib.h>

#include <cstdlib>   // getenv

namespace host {
namespace {

// text on one line: its lines joined by "; ", blanks at the ends gone, cut to
// a length a line can show.
std::string oneLine(const std::string& text) {
  constexpr size_t kLongest = 200;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack a newline; it then ends where the text does, and start = end + 1
    // stops the loop.
    if (end == std::string::npos) end = text.size();
    const size_t first = text.find_first_not_of(" \t\r", start);
    const size_t last = text.find_last_not_of(" \t\r", end == 0 ? 0 : end - 1);
    // A blank line is dropped here: a newline is not among the blanks, so first stops at end (or
    // is npos at the text's end) and fails first < end. " a \n\nb" becomes "a; b".
    if (first < end && last != std::string::npos && last >= first) {
      if (!line.empty()) line += "; ";
      line.append(text, first, last + 1 - first);
    }
    start = end + 1;
  }
  // The limit counts bytes before the dots, so a cut line is 203 bytes long.
  return line.size() > kLongest ? line.substr(0, kLongest) + "..." : line;
}

// What Xlib says on opening the display DISPLAY names; "" when it opens or
// nothing is said (no server answers).
std::string xlibRefusal() {
  std::string refusal;
  return xDisplayOpens(refusal) ? std::string() : refusal;
}

bool isAuthorisation(const std::string& reason) {
  // The search is case-sensitive, so the first letter is left out to match both "Authorization"
  // and "authorization".
  for (const char* word : {"uthoriz", "uthoris", "COOKIE", "protocol specified"}) {
    if (reason.find(word) != std::string::npos) return true;
  }
  return false;
}

std::string unlessEmpty(const std::string& reason) { return reason.empty() ? "" : " (" + reason + ")"; }

} // namespace

bool xDisplayOpens(std::string& refusal) {
  // The capture must stand before XOpenDisplay, since Xlib writes its reason during that call.
  StderrCapture capture;
  Display* display = XOpenDisplay(nullptr);
  const std::string said = capture.take();
  if (display != nullptr) {
    XCloseDisplay(display);
    return true;
  }
  // Set on failure alone; on success the caller's string is left as it was.
  refusal = oneLine(said);
  return false;
}

std::string noDisplayText(const std::string& sdlReason) {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string start = "The game needs a display to show its window, and ";
  const std::string running = ". Start the game from a graphical session, or set DISPLAY to a display that is running.";
  // An empty variable counts as unset. A named X display settles the answer, so the Wayland name
  // matters only without one.
  if (x != nullptr && *x != 0) {
    const std::string named = "the X display \"" + std::string(x) + "\" (DISPLAY)";
    const std::string refusal = xlibRefusal();
    // No words from Xlib also covers a display that opens on this try; SDL's reason, if there is
    // one, then fills the gap.
    if (refusal.empty()) return start + named + " cannot be opened" + unlessEmpty(sdlReason) + running;
    if (isAuthorisation(refusal))
      return start + named + " refuses the game: " + refusal +
             ". Start the game in the graphical session as its user, or set XAUTHORITY to that session's "
             "authority file.";
    return start + named + " refuses the game: " + refusal + ". Set DISPLAY to a display that accepts it.";
  }
  if (wayland != nullptr && *wayland != 0)
    return start + "the Wayland display \"" + std::string(wayland) + "\" (WAYLAND_DISPLAY) cannot be opened" +
           unlessEmpty(sdlReason) + running;
  return start + "DISPLAY is not set" + running;
}

} // namespace host
