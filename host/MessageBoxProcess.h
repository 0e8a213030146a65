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

#include <string>
#include <sys/types.h>   // pid_t

namespace host {

class MessageBoxProcess {
public:
  // Starts the box's process for title and text (the box's whole text, as
  // shown) and waits for its end, which a SIGTERM or SIGINT to this process
  // brings at once (see MessageBoxChild.h). Returns its wait status, or -1
  // when it could not be started, with why in error.
  static int run(const std::string& title, const std::string& text, std::string& error);

  // In a process started by run: ties the process's life to the one that
  // started it (it ends with it), fills title and text and returns true.
  // Anywhere else returns false and changes nothing.
  static bool takeRequest(std::string& title, std::string& text);
};

} // namespace host
