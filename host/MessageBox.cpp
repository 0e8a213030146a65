// The user-facing message box over SDL, with stderr as the fallback; see MessageBox.h.
#include "host/MessageBox.h"

#include <SDL.h>

#include "host/DisplayLoss.h"
#include "host/Utf.h"
#include "host/MessageBoxChild.h"
#include "host/MessageBoxProcess.h"
#include "host/NoDisplayText.h"
#include "host/SdlErrorLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>   // getenv
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>  // _exit
#include <vector>

namespace host {

namespace {

// The byte offsets of the characters of line, and its size at the end. A byte
// outside well-formed UTF-8 is a character of its own, as the box shows one
// mark for it.
std::vector<size_t> characterStarts(const std::string& line) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < line.size(); i += utf8CharacterLength(line.data() + i, line.size() - i)) starts.push_back(i);
  starts.push_back(line.size());
  return starts;
}

bool isBlank(char character) { return character == ' ' || character == '\t'; }

// The characters of the next line of line from its character first on, at
// most columns of them (and the space or tab it breaks at): see wrapMessageText.
size_t nextLineLength(const std::string& line, const std::vector<size_t>& starts, size_t first, size_t columns) {
  const size_t count = starts.size() - 1;
  if (count - first <= columns) return count - first;
  auto at = [&](size_t character) { return line[starts[character]]; };
  size_t wordEnd = first;
  while (wordEnd < count && !isBlank(at(wordEnd))) ++wordEnd;
  if (wordEnd - first <= columns) {
    // The first word fits: break after the last space or tab whose line fits.
    size_t space = first + columns;
    while (!isBlank(at(space))) --space;
    return space + 1 - first;
  }
  // A word longer than a line: after its last '/' that fits (not the first
  // character: a line of "/" alone says nothing), else where the line is full.
  for (size_t slash = first + columns - 1; slash > first; --slash) {
    if (at(slash) == '/') return slash + 1 - first;
  }
  return columns;
}

std::string wrapLine(const std::string& line, size_t columns) {
  const std::vector<size_t> starts = characterStarts(line);
  std::string out;
  size_t first = 0;
  while (true) {
    const size_t length = nextLineLength(line, starts, first, columns);
    out.append(line, starts[first], starts[first + length] - starts[first]);
    first += length;
    if (first == starts.size() - 1) return out;
    out += '\n';
  }
}

// The box's process ends without its box, saying why.
[[noreturn]] void endWithoutBox(const std::string& why) {
  std::fprintf(stderr, "(no message box: %s)\n", why.c_str());
  std::fflush(stderr);
  ::_exit(MessageBoxProcess::NO_BOX_EXIT_CODE);
}

// Shows the box in this process (the box's process) and ends it. SDL opens
// the display itself, and on X11 shows the box in a forked copy of this
// process, which must end, not linger, when the display goes, when the box's
// window goes, and when the program is asked to end. Standard error is the
// player's all the while: only the display's opening is captured, for the
// reason a server that refuses it gives there.
[[noreturn]] void showHere(const std::string& title, const std::string& text) {
  catchDisplayLoss();
  const char* display = std::getenv("DISPLAY");
  std::string refusal;
  if (display != nullptr && *display != 0 && !xDisplayOpens(refusal)) {
    endWithoutBox("the X display \"" + std::string(display) + "\" " +
                  (refusal.empty() ? std::string("cannot be opened") : "refuses it: " + refusal));
  }
  MessageBoxChild copy;
  SdlErrorLog errors;
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), text.c_str(), nullptr) == 0) ::_exit(0);
  // A copy that ended without an error of SDL's had its box up: its window
  // was destroyed, its display lost, or it was stopped.
  const std::string ofCopies = errors.ofCopies();
  if (ofCopies.empty() && copy.copyStarted()) ::_exit(0);
  const std::string all = errors.all();
  endWithoutBox("SDL: " + (!ofCopies.empty() ? ofCopies : !all.empty() ? all : std::string(SDL_GetError())));
}

// The box's process (see MessageBoxProcess.h) shows its box before anything
// else of the program runs, and ends: the program's own start-up never runs
// there. The priority puts this before every other constructor of the
// executable, so nothing here may need one of them. glibc hands constructors
// of an executable its arguments, where the request is marked.
__attribute__((constructor(101))) void showBoxIfStartedForOne(int argc, char** argv, char**) {
  std::string title, text;
  if (MessageBoxProcess::takeRequest(argc, argv, title, text)) showHere(title, text);
}

// A box that failed says so: the text said on stderr is then all the player got.
void reportBoxEnd(int status, const std::string& error) {
  if (status < 0) {
    std::fprintf(stderr, "(no message box: %s)\n", error.c_str());
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0 &&
             WEXITSTATUS(status) != MessageBoxProcess::NO_BOX_EXIT_CODE) {
    // NO_BOX_EXIT_CODE: the box's process has said why.
    std::fprintf(stderr, "(the message box's process ended with code %d)\n", WEXITSTATUS(status));
  } else if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL && WTERMSIG(status) != SIGTERM &&
             WTERMSIG(status) != SIGINT) {
    // Not one of the stops: SIGKILL is this process's own.
    std::fprintf(stderr, "(the message box's process ended by signal %d)\n", WTERMSIG(status));
  }
  std::fflush(stderr);
}

} // namespace

std::string wrapMessageText(const std::string& text, size_t columns) {
  columns = std::max<size_t>(columns, 1);
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    out += wrapLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start), columns);
    if (end == std::string::npos) return out;
    out += '\n';
    start = end + 1;
  }
}

void showMessageBox(const std::string& title, const std::string& text) {
  // First on stderr, box or not: a program started from a terminal says there
  // why it ended.
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  std::fflush(stderr);
  if (std::getenv("QUILLMOOR_HEADLESS") != nullptr) return;
  std::string error;
  reportBoxEnd(MessageBoxProcess::run(title, wrapMessageText(text, MESSAGE_BOX_COLUMNS), error), error);
  // The program's own display is read once the box has gone: one lost
  // meanwhile (the box may have ended with it) ends the program as a lost
  // display does.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_PumpEvents();
}

} // namespace host
