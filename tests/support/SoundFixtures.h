#pragma once
// Sounds made in code and a meter on the sound kit's mixed output, for tests that
// must hear what plays (SDL's dummy audio driver mixes in real time).

#include <functional>
#include <string>

namespace test {

// A mono 16-bit PCM WAV file at rate: a square wave of +-amplitude, 100 frames a period.
std::string squareWav(int rate, double seconds, int amplitude);

// Peak levels of the mixed output over a few buffers.
struct Peaks {
  int left = 0;
  int right = 0;
  int both() const { return left > right ? left : right; }
};

// Attaches the meter to the running kit (host::snd::setMixTap); call after the kit
// has started. The kit drops the tap when it closes.
void attachMixMeter();
// Waits for the mix in flight to pass, then measures the peaks of a few buffers
// mixed wholly after the caller's last change. Fails the test when the mixer
// produces nothing for as long as the hang guard (support/HangGuard.h).
Peaks listen();
// Waits until the mixer has produced n more buffers; false after the hang
// guard's time of none.
bool waitMixes(long n);
// Waits until done() holds, looking after each buffer mixed, and then for the
// buffer in flight to pass the meter; false when n buffers are mixed first,
// or none for the hang guard's time.
bool waitMixesUntil(const std::function<bool()>& done, long n);
// Forgets the peaks heard so far: heard() then gives those of every buffer
// mixed from now on, however long the caller takes to ask (a sound shorter
// than a stall of the test's thread is heard all the same).
void startHearing();
Peaks heard();

} // namespace test
