#pragma once
// Another client of a test's X server that destroys the main window a
// program makes there (its first top-level window larger than 32 x 32 that
// it does not destroy itself), at a moment of the program's start: when the
// window is mapped, or at a given time (at the window's creation when that
// comes later). It watches the root window's structure from its construction
// on, so that no creation or mapping before the wait is missed; make it before
// the program starts. The connection of the client that made the window stays
// open; this one closes once it has destroyed the window. A destroy the
// server refuses (the window was gone already) ends nothing: it comes back as
// a failed destroy, and failure() says why.

#include <functional>
#include <string>

namespace test {

class WindowDestroyer {
public:
  // Connects to the display named displayName (":<number>").
  explicit WindowDestroyer(const std::string& displayName);
  ~WindowDestroyer();
  WindowDestroyer(const WindowDestroyer&) = delete;
  WindowDestroyer& operator=(const WindowDestroyer&) = delete;

  bool ready() const { return display_ != nullptr; }
  // Destroys the main window afterMs after its mapping; its id, 0 when none
  // was mapped within timeoutMs or the destroy failed.
  unsigned long destroyAtMap(int timeoutMs, double afterMs = 0);
  // The same, waiting for the map until giveUp, asked every 100 ms or so,
  // says to stop (a limit on the program's own processor time, say).
  unsigned long destroyAtMap(const std::function<bool()>& giveUp, double afterMs);
  // Destroys the main window atMs after this object was made, or
  // at its creation when that comes later (within timeoutMs of the call); its
  // id, 0 for none. mapped says whether it had been mapped by then.
  unsigned long destroyAt(double atMs, int timeoutMs, bool& mapped);
  // Why the last destroy came back with 0; empty when it did not.
  const std::string& failure() const { return failure_; }

private:
  // How far the main window has come; Never is no window's state.
  enum class Seen { Nothing, Created, Mapped, Never };
  void readWaitingEvents();
  // Reads the root's events up to deadlineMs (since construction), or until
  // the main window has come as far as wanted. False when the deadline came
  // first.
  bool watchUntil(double deadlineMs, Seen wanted);
  // The same up to the first giveUp() that is true.
  bool watchUntil(const std::function<bool()>& giveUp, Seen wanted);
  unsigned long destroyFirst();

  void* display_ = nullptr;  // Display*
  double startMs_ = 0;
  unsigned long first_ = 0;  // the program's main window, once created
  Seen seen_ = Seen::Nothing;
  std::string failure_;
};

} // namespace test
