// Sound fixtures: WAV bytes and the peak meter on the mix tap.
#include "support/SoundFixtures.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "host/Snd.h"
#include "support/HangGuard.h"

namespace test {

namespace {

// Low byte first, as WAV wants it: 0x1234 goes out as 34 12.
void put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

struct Meter {
  std::atomic<int> peakLeft{0};
  std::atomic<int> peakRight{0};
  std::atomic<long> mixes{0};
};

Meter& meter() {
  static Meter m;
  return m;
}

// A failed exchange reloads old, so the loop also ends when another thread has stored a higher
// peak.
void raise(std::atomic<int>& peak, int value) {
  int old = peak.load();
  while (value > old && !peak.compare_exchange_weak(old, value)) {
  }
}

// Runs on the audio thread.
void tap(void*, const int16_t* samples, int count) {
  Meter& m = meter();
  const int channels = std::max(1, host::snd::outputChannels());
  for (int i = 0; i < count; ++i) {
    // Samples are interleaved: in stereo even i is left and odd i right, while in mono all go
    // left.
    raise(i % channels == 0 ? m.peakLeft : m.peakRight, std::abs(static_cast<int>(samples[i])));
  }
  // Counted after the peaks are raised, so whoever sees the new count also sees this buffer's
  // peaks.
  ++m.mixes;
}

} // namespace

std::string squareWav(int rate, double seconds, int amplitude) {
  const uint32_t frames = static_cast<uint32_t>(rate * seconds);
  std::string wav = "RIFF";
  // The bytes after this field: 36 of header and 2 per frame, so 100 frames give 236.
  put32(wav, 36 + frames * 2);
  wav += "WAVEfmt ";
  put32(wav, 16);
  put16(wav, 1);  // PCM
  put16(wav, 1);  // mono
  put32(wav, static_cast<uint32_t>(rate));
  put32(wav, static_cast<uint32_t>(rate) * 2);
  put16(wav, 2);
  put16(wav, 16);
  wav += "data";
  put32(wav, frames * 2);
  for (uint32_t i = 0; i < frames; ++i) {
    // The sign flips every 50 frames: 0 to 49 are positive, 50 to 99 negative.
    put16(wav, static_cast<uint16_t>(static_cast<int16_t>((i / 50) % 2 ? -amplitude : amplitude)));
  }
  return wav;
}

bool waitMixes(long n) {
  const long target = meter().mixes.load() + n;
  // One deadline covers all n buffers, not each.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangGuardMs);
  while (meter().mixes.load() < target) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

bool waitMixesUntil(const std::function<bool()>& done, long n) {
  const long last = meter().mixes.load() + n;
  // The count is read before done() is asked, so done() still gets a look after the last buffer
  // allowed.
  for (long seen = meter().mixes.load(); !done(); seen = meter().mixes.load()) {
    if (seen >= last || !waitMixes(1)) return false;
  }
  return waitMixes(1);
}

void attachMixMeter() { host::snd::setMixTap(tap, nullptr); }

void startHearing() {
  meter().peakLeft = 0;
  meter().peakRight = 0;
}

Peaks heard() { return {meter().peakLeft.load(), meter().peakRight.load()}; }

Peaks listen() {
  // The first buffer counted may have begun before the caller's change; the second began after it,
  // so the peaks are cleared only then.
  EXPECT_TRUE(waitMixes(2)) << "the mixer produced nothing";
  startHearing();
  EXPECT_TRUE(waitMixes(4)) << "the mixer produced nothing";
  return heard();
}

} // namespace test
