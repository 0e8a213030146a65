#pragma once
// The hang guard of one wait on a process: its time, renewed while the
// process (with those it started) waited for a core most of it, until it has
// used that time on a core. On a starved machine the guard so counts
// processor time, and a hang, asleep or spinning, still ends. ChildProcess
// waits under one; so can a test that waits on a process it did not start
// through ChildProcess (one spawned by the code under test).

#include <cstdint>
#include <optional>
#include <string>

#include <sys/types.h>

#include "support/ProcFile.h"

namespace test {

// Milliseconds as seconds to a tenth ("2.5 s"), for the messages about waits.
std::string secondsText(double ms);

class RenewingWait {
public:
  // A wait of timeoutMs on pid from now.
  RenewingWait(pid_t pid, int timeoutMs);
  // A wait of timeoutMs on pid from its start at startedAtMs (host::clockMs),
  // for a wait first looked at later: its times on a core count from zero.
  static RenewingWait fromStart(pid_t pid, int timeoutMs, uint32_t startedAtMs);

  // Milliseconds left of the time since the start or the last renewal; 0 once it has run out.
  int leftMs() const;
  // For a wait whose time has run out: true when it goes on for another
  // timeoutMs (the process starved over the time since the last renewal and
  // has used less than timeoutMs on a core since the start).
  bool renew();
  int renewals() const { return renewals_; }
  // Milliseconds since the start.
  double waitedMs() const;
  // How the process spent the wait since its start, for a wait that gives up:
  // its time on a core and waiting for one, its state, and whether that reads
  // as a starved machine or as a hang; nullopt when its times cannot be read.
  std::optional<std::string> howItWasSpent() const;

private:
  struct Moment {
    uint32_t atMs = 0;
    std::optional<ProcFile::CoreTimes> core;
  };
  RenewingWait(pid_t pid, int timeoutMs, const Moment& first);
  Moment now() const;
  // Whether the process spent most of the time from since to until waiting
  // for a core, or was ready to run at until and ran for less than half of
  // it: a starved machine, not a hang.
  static bool starvedBetween(const Moment& since, const Moment& until);

  pid_t pid_;
  int timeoutMs_;
  Moment first_, since_;
  int renewals_ = 0;
};

} // namespace test
