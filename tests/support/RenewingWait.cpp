// A wait's hang guard that counts processor time; see RenewingWait.h.
#include "support/RenewingWait.h"

#include <algorithm>
#include <cstdio>

#include "host/Sys.h"

namespace test {

std::string secondsText(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", ms / 1000.0);
  return text;
}

namespace {

// Milliseconds from one count of nanoseconds to a later one; none when the
// later is smaller, as when a thread or a process below the child has ended
// and its time left the sum.
double msBetween(unsigned long long earlierNs, unsigned long long laterNs) {
  return laterNs > earlierNs ? double(laterNs - earlierNs) / 1e6 : 0.0;
}

} // namespace

RenewingWait::RenewingWait(pid_t pid, int timeoutMs, const Moment& first)
    : pid_(pid), timeoutMs_(timeoutMs), first_(first), since_(first) {}

RenewingWait::RenewingWait(pid_t pid, int timeoutMs) : RenewingWait(pid, timeoutMs, Moment{}) {
  first_ = since_ = now();
}

RenewingWait RenewingWait::fromStart(pid_t pid, int timeoutMs, uint32_t startedAtMs) {
  return RenewingWait(pid, timeoutMs, Moment{startedAtMs, ProcFile::CoreTimes{}});
}

RenewingWait::Moment RenewingWait::now() const { return {host::clockMs(), ProcFile::coreTimes(pid_)}; }

int RenewingWait::leftMs() const {
  return std::max(0, timeoutMs_ - static_cast<int>(host::clockMs() - since_.atMs));
}

double RenewingWait::waitedMs() const { return double(host::clockMs() - first_.atMs); }

bool RenewingWait::starvedBetween(const Moment& since, const Moment& until) {
  if (!since.core || !until.core) return false;
  const double waitedMs = double(until.atMs - since.atMs);
  const double ranMs = msBetween(since.core->runNs, until.core->runNs);
  const double queuedMs = msBetween(since.core->waitNs, until.core->waitNs);
  // The kernel counts a wait for a core once the core comes: a process ready
  // to run now (R) may be waiting still.
  return queuedMs > waitedMs / 2 || (until.core->ready && ranMs < waitedMs / 2);
}

bool RenewingWait::renew() {
  const Moment until = now();
  if (!starvedBetween(since_, until)) return false;
  const double ranMs = first_.core && until.core ? msBetween(first_.core->runNs, until.core->runNs) : 0.0;
  if (ranMs >= timeoutMs_) return false;
  ++renewals_;
  since_ = until;
  return true;
}

std::optional<std::string> RenewingWait::howItWasSpent() const {
  const Moment until = now();
  const std::optional<ProcFile::Stat> stat = ProcFile::stat(pid_);
  if (!first_.core || !until.core || !stat) return std::nullopt;
  const double waitedMs = double(until.atMs - first_.atMs);
  const double ranMs = msBetween(first_.core->runNs, until.core->runNs);
  const double queuedMs = msBetween(first_.core->waitNs, until.core->waitNs);
  std::string how = "it ran " + secondsText(ranMs) + " on a core and waited " + secondsText(queuedMs) +
                    " for one, state " + std::string(1, stat->state);
  // Ready for most of the wait: the machine is slow. Neither running nor
  // ready: it sleeps or blocks, as a hung one does.
  if (starvedBetween(first_, until))
    how += " (a starved machine, not a hang)";
  else if (!until.core->ready && ranMs + queuedMs < waitedMs / 10)
    how += " (it slept or blocked: a hang, not a slow machine)";
  if (renewals_ > 0) how += ", its wait renewed " + std::to_string(renewals_) + " times while it starved";
  return how;
}

} // namespace test
