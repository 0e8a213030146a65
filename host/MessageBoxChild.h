#pragma once
// SDL shows its message box on X11 in a forked copy of the process and waits
// for that copy without a limit. Left alone, the copy waits for ever once
// another client destroys the box's window, and a SIGTERM to the program never
// reaches the wait. While an object of this class lives, the next fork of the
// process is taken for the box's copy, and
// - the copy ends when its window goes (the X error of a window or drawable
//   that is gone: the box draws after every event, so its window's
//   DestroyNotify brings one), when it gets a SIGTERM or SIGINT, and when the
//   process that forked it ends;
// - a SIGTERM or SIGINT to the process ends the copy, and then runs the
//   signal's own handler as before.
// Either way the wait returns as after a failed box: SDL answers an error.
// A process that starts the box's process itself, not by a fork (see
// MessageBoxProcess.h), takes the constructor of Spawned and names that
// process with adopt: the stop signals then end it the same way.

#include <sys/types.h>   // pid_t

namespace host {

class MessageBoxChild {
public:
  MessageBoxChild();
  struct Spawned {};
  explicit MessageBoxChild(Spawned);
  // process: the box's process, started after this object (with the
  // constructor of Spawned). A stop signal that came before ends it at once.
  void adopt(pid_t process);
  // Whether the box's copy has been forked (the constructor without Spawned).
  bool copyStarted() const;
  // Puts back the signal and X error handlers it replaced.
  ~MessageBoxChild();
  MessageBoxChild(const MessageBoxChild&) = delete;
  MessageBoxChild& operator=(const MessageBoxChild&) = delete;

  // The exit code of a copy whose box window was destroyed by another client.
  static constexpr int WINDOW_GONE_EXIT_CODE = 4;
};

} // namespace host
