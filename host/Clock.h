#pragma once
// The millisecond clock and the sleep that the frame timer paces with, behind an
// interface so that timer tests run on a scripted clock (host/FakeClock.h).

#include <cstdint>   // uint32_t

namespace host {

class Clock {
public:
  virtual ~Clock() = default;

  // Milliseconds of a monotonic counter, truncated to 32 bits: it wraps about
  // every 49.7 days, and callers must treat a smaller reading as a wrap.
  virtual uint32_t clockMs() = 0;
  // Blocks the calling thread for at least ms milliseconds (0 returns at once).
  virtual void sleepMs(uint32_t ms) = 0;
  // Offers the rest of the time slice to another ready thread.
  virtual void yield() = 0;
};

// The process's real clock (CLOCK_MONOTONIC, nanosleep, sched_yield). Lives for
// the whole process; never null.
Clock& systemClock();

} // namespace host
