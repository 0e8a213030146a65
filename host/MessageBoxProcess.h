#pragma once
// The message box's own process. SDL shows its box on X11 in a forked copy of
// the calling process, which then opens the display and allocates: in a
// process with other threads (the sound mixer, the GL driver, a sanitizer's),
// a lock one of them held at the fork stays held in the copy for good, and the
// box never comes. So the box runs in a fresh process of this program's own
// executable: started with posix_spawn, which runs none of this process's code
// in the new one, it shows the box from a constructor that runs before the
// program's own start-up, and ends. It has one thread, so SDL's fork is safe
// there.
//
// The request is marked where nothing inherited can carry it: the process's
// argument list (REQUEST_ARGUMENT, then the starter's id) together with a
// sealed file in memory holding the text on descriptor 3. An environment
// variable would pass on to every program a launcher or a debugger starts.

#include <string>
#include <sys/types.h>   // pid_t

namespace host {

class MessageBoxProcess {
public:
  // The box's process's first argument.
  static constexpr const char* REQUEST_ARGUMENT = "--quillmoor-message-box-for";
  // The exit code of a box's process that showed no box; it has said why on
  // standard error.
  static constexpr int NO_BOX_EXIT_CODE = 5;

  // Starts the box's process for title and text (the box's whole text, as
  // shown) and waits for its end, which a SIGTERM or SIGINT to this process
  // brings at once (see MessageBoxChild.h). Returns its wait status, or -1
  // when it could not be started, with why in error.
  static int run(const std::string& title, const std::string& text, std::string& error);

  // In a process started by run (argc and argv its arguments): ties the
  // process's life to the one that started it, fills title and text and
  // returns true. A process marked so whose starter has ended, or that lacks
  // the text, says so on standard error and ends with NO_BOX_EXIT_CODE.
  // Anywhere else returns false and changes nothing.
  static bool takeRequest(int argc, char** argv, std::string& title, std::string& text);
};

} // namespace host
