#pragma once
// One running copy of the program per user: the first copy holds an abstract
// UNIX datagram socket named after the program; a later copy finds the name
// taken, sends the first copy a request to bring its window forward, and is
// told to end. Abstract sockets leave nothing on disk and vanish with the
// process, so a crashed copy never blocks the next start. A forked copy of a
// holder (SDL's message box runs in one) lets go of the name at once (for the
// first 8 names held in the process): only the claiming process holds it.

#include <string>

namespace host {

class SingleInstance {
public:
  enum class Claim {
    First,         // this process holds the name now
    OtherRunning,  // another copy holds it and has been asked to come forward
    Failed,        // the system refused (errorText() says why); nothing is held
  };

  SingleInstance() = default;
  // Gives the name back.
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // name: the program's instance name. The socket is named name + ":" + the
  // user id, so copies started by other users do not count; the whole is cut
  // to the 107 bytes an abstract socket name can hold. Call it once.
  Claim claim(const std::string& name);

  // For the first copy: true when a later copy of the same user asked to come
  // forward since the last call. Never blocks; false when nothing is held.
  bool takeRaiseRequests();

  std::string errorText() const { return error_; }

private:
  int fd_ = -1;
  std::string error_;
};

} // namespace host
