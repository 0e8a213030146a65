#pragma once
// SDL keeps only the last error of a thread, and its message box on X11 sets
// the errors that say why it failed (no display, no font) in a forked copy of
// the process, whose memory goes with it: the caller gets -1 and a stale or
// general error. SDL also logs every error it sets when its error category
// logs at debug priority. While an object of this class lives, those logs of
// this process and of every copy forked meanwhile are kept in a file in
// memory that the copies share; the other categories log as before.

#include <string>

namespace host {

class SdlErrorLog {
public:
  SdlErrorLog();
  // Puts back SDL's log output and the error category's priority.
  ~SdlErrorLog();
  SdlErrorLog(const SdlErrorLog&) = delete;
  SdlErrorLog& operator=(const SdlErrorLog&) = delete;

  // The errors set in forked copies, in the order set, joined by "; ".
  std::string ofCopies() const;
  // Every error set meanwhile, in this process and its copies, the same way.
  std::string all() const;

private:
  std::string joined(bool copiesOnly) const;
};

} // namespace host
