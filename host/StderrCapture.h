#pragma once
// Some libraries say why they failed only on standard error: xcb writes an X
// server's refusal there, and nothing else keeps it. While an object of this
// class lives, what the process writes to its standard error is kept aside
// instead; the caller takes it, or passes it on as it came. For short stretches
// of the start-up only: a write of another thread meanwhile is kept too.

#include <string>

namespace host {

class StderrCapture {
public:
  StderrCapture();
  // Passes on what is still kept.
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Ends the capture: standard error is the one it was again. Returns what was
  // written meanwhile, which is not passed on. Later calls return "".
  std::string take();
  // Ends the capture and writes what was written meanwhile to standard error.
  void passOn();

private:
  int saved_ = -1;  // the standard error before the capture
  int kept_ = -1;   // where the writes went meanwhile
};

} // namespace host
