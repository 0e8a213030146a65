#pragma once
// Lets code that may run inside a fatal-signal handler survive a fault of its
// own: while a guard lives, a SIGSEGV or SIGBUS raised on the guarding thread
// ends the innermost run() (or copy()) instead of the process. The guard
// unblocks both signals for its thread (a handler for one of them runs with it
// blocked, and a blocked fault kills at once) and puts the thread's mask and
// the previous handlers back when it goes. One guard at a time in the process.
// Uses only async-signal-safe calls.

#include <cstddef>  // size_t

namespace host {

class FaultGuard {
public:
  FaultGuard();
  ~FaultGuard();
  FaultGuard(const FaultGuard&) = delete;
  FaultGuard& operator=(const FaultGuard&) = delete;

  // Runs work(context); returns its result, or false when a fault stopped it
  // (errno is then EFAULT). Runs may nest: a fault ends the innermost one.
  bool run(bool (*work)(void* context), void* context);

  // Copies size bytes from memory that may not be readable; false (errno
  // EFAULT) when a fault stopped the copy, whose target is then partly written.
  bool copy(void* target, const void* source, size_t size);
};

} // namespace host
