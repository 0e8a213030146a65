// The sound kit on SDL's dummy audio driver: loading through the file callbacks,
// voices and their ids, groups, pause rules, and what the mixed output carries.
#include "host/Snd.h"

#include "support/HangGuard.h"
#include "support/ScopedEnv.h"
#include "support/SoundFixtures.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>  // alarm

namespace snd = host::snd;

namespace {

using test::listen;
using test::Peaks;
using test::squareWav;
using test::waitMixes;

// ---- in-memory files behind the kit's callbacks, shaped like the engine's ----

struct OpenFile {
  // A copy of the content as it was at the open, so changing Files::contents later does not alter
  // a file already open. pos is the next byte fileRead hands out and stays at or below
  // bytes.size().
  std::string bytes;
  size_t pos = 0;
};

// Marks "answer the real size". A value apart from 0 and negative sizes such as -7 is needed,
// since the refused-load cases report those on purpose.
constexpr int kTrueSize = INT_MIN;

// The callbacks are plain functions without a context argument, so all they share lives here and
// is reached through files(). Assigning a fresh Files{} resets contents, handles, counters and
// fault switches together.
struct Files {
  std::map<std::string, std::string> contents;
  std::map<int, OpenFile> open;
  // Handles count up and are not reused until the next reset, so a handle used after its close is
  // found out by handleFile instead of reaching another file.
  int nextHandle = 2;
  int opens = 0;
  int closes = 0;
  bool throwOnOpen = false;
  bool throwOnRead = false;
  int reportedSize = kTrueSize;  // what seek-to-end answers instead of the size
};

Files& files() {
  static Files f;
  return f;
}

// An unknown name answers -1 and leaves the counters alone; opens counts successes only. The throw
// comes before the lookup, so no handle exists when it leaves.
int fileOpen(const char* name) {
  Files& f = files();
  if (f.throwOnOpen) throw std::runtime_error("open failed");
  const auto it = f.contents.find(name);
  if (it == f.contents.end()) return -1;
  ++f.opens;
  f.open[f.nextHandle] = OpenFile{it->second, 0};
  return f.nextHandle++;
}

// Throws a std::wstring, which is not derived from std::exception: a caller that catches only
// std::exception would let it through. The returned reference holds until fileClose erases the
// entry.
OpenFile& handleFile(int handle) {
  const auto it = files().open.find(handle);
  if (it == files().open.end()) throw std::wstring(L"Invalid handle.");
  return it->second;
}

int fileSeek(int handle, int offset, int origin) {
  OpenFile& file = handleFile(handle);
  if (offset == 0 && origin == 2) {
    return files().reportedSize != kTrueSize ? files().reportedSize : static_cast<int>(file.bytes.size());
  }
  return 0;
}

// Gives what is left when more is asked for, then 0 at the end: a 30-byte file read in blocks of
// 4,096 answers 30, then 0. The handle is checked before the fault switch, so a bad handle throws
// either way.
int fileRead(int handle, void* buffer, int count) {
  OpenFile& file = handleFile(handle);
  if (files().throwOnRead) throw std::wstring(L"Invalid handle.");
  const size_t n = std::min(static_cast<size_t>(count), file.bytes.size() - file.pos);
  std::copy_n(file.bytes.data() + file.pos, n, static_cast<char*>(buffer));
  file.pos += n;
  return static_cast<int>(n);
}

void fileClose(int handle) {
  // Called for its check alone: closing an unknown or already closed handle throws before the
  // count goes up, so closes counts real closes.
  handleFile(handle);
  ++files().closes;
  files().open.erase(handle);
}

// ---- sounds made here ----

constexpr int kAmplitude = 8000;
// The number of voices that fills the mixer. The two full-mixer tests play exactly this many and
// expect the next one to take a voice or be refused.
constexpr int kVoices = 32;

// Starts the kit anew for each test and frees it afterwards, so samples, voices and group levels
// do not carry over. A test may free and start the kit itself, as long as TearDown can still call
// free().
class Snd : public ::testing::Test {
protected:
  void SetUp() override {
    // Reset ahead of init and the loads, so tests can compare opens and closes with exact numbers.
    files() = Files{};
    ASSERT_EQ(snd::init(snd::InitParams{}), snd::Ok) << snd::lastErrorText();
    snd::FileCallbacks callbacks;
    callbacks.open = fileOpen;
    callbacks.seek = fileSeek;
    callbacks.read = fileRead;
    callbacks.close = fileClose;
    ASSERT_EQ(snd::setFileCallbacks(callbacks), snd::Ok);
    test::attachMixMeter();
    snd::setStreamFromSeconds(snd::kDefaultStreamFromSeconds);
  }

  // The length from which tracks stream is put back because SndStreamed lowers it to 0.1 seconds;
  // left there, it would decide how later tests load their tracks.
  void TearDown() override {
    snd::free();
    snd::setStreamFromSeconds(snd::kDefaultStreamFromSeconds);
  }

  // Loads bytes under a name through the callbacks; the sample id.
  int load(const std::string& name, const std::string& bytes) {
    files().contents[name] = bytes;
    // The check is not fatal because the function returns a value, which ASSERT macros do not
    // allow. After a failed load the caller gets the error code as its id.
    const int id = snd::sampleLoadFile(name.c_str());
    EXPECT_GT(id, 0) << snd::lastErrorText();
    return id;
  }

  // The counter gives each sound its own name, so two loads in one test are two files. The WAV is
  // made at the output rate, so its frames match the mixer's one to one and peaks can be compared
  // with the amplitude.
  int loadSquare(double seconds = 1.0, int amplitude = kAmplitude) {
    return load("square" + std::to_string(++loaded_) + ".wav",
                squareWav(snd::outputRate(), seconds, amplitude));
  }

  // Defaults are full level and centre pan, at the file's own frequency. For an unloaded sample
  // the frequency is a negative error and is passed on as it is; the play call is then expected to
  // refuse the id.
  static int play(int sample, bool loop, int group, bool start = true, int level = 100, int pan = 50) {
    return snd::samplePlayEx(sample, loop, group, start, 0, level, snd::sampleFileFrequency(sample), pan);
  }

  // A member rather than a line in SetUp: it is built before SetUp and destroyed after TearDown,
  // so the dummy driver is chosen for the whole life of the kit.
  test::ScopedEnv driver_{"SDL_AUDIODRIVER", std::string("dummy")};
  int loaded_ = 0;
};

// The gain is 128 * (level / 100)^2, rounded to the nearest whole number: level 50 gives 32, and
// 70 gives 62.72, hence 63. Levels outside 0 to 100 are clamped first, so -5 gives 0 and 150 gives
// 128.
TEST_F(Snd, GainIsSquareOfLevelOnMixerScale) {
  const struct {
    int level;
    int gain;
  } cases[] = {{0, 0}, {50, 32}, {70, 63}, {100, 128}, {-5, 0}, {150, 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(snd::gainForLevel(c.level), c.gain);
  }
}

TEST_F(Snd, WithoutAudioDeviceStartFailsAndEveryCallFails) {
  // SetUp has already started the kit, so it must be stopped before a start without a device can
  // be tried.
  snd::free();
  {
    // The inner scope limits the bad driver name to the one failing start; the dummy driver is in
    // force again for the last init of the test.
    test::ScopedEnv missing("SDL_AUDIODRIVER", std::string("no-such-driver"));
    EXPECT_LT(snd::init(snd::InitParams{}), 0);
  }
  EXPECT_FALSE(snd::isStarted());
  files().contents["a.wav"] = squareWav(44100, 0.1, kAmplitude);
  EXPECT_EQ(snd::sampleLoadFile("a.wav"), snd::ErrorNotStarted);
  // The load is refused before the open callback runs, though the file is there to be found.
  EXPECT_EQ(files().opens, 0);
  EXPECT_LT(snd::samplePlayEx(1, false, 1, true, 0, 100, 44100, 50), 0);
  EXPECT_EQ(snd::channelStatus(64), snd::Stopped);
  EXPECT_LT(snd::groupSetVolume(1, 50), 0);
  EXPECT_LT(snd::pauseAll(true), 0);
  EXPECT_LT(snd::listenerPreset(3), 0);
  snd::free();  // harmless when never started

  ASSERT_EQ(snd::init(snd::InitParams{}), snd::Ok);  // and a later start works
}

TEST_F(Snd, SamplesAreReadWholeThroughTheCallbacks) {
  const int id = load("tone.wav", squareWav(snd::outputRate(), 0.5, kAmplitude));
  EXPECT_EQ(files().opens, 1);
  EXPECT_EQ(files().closes, 1);
  // An empty handle table along with equal counts shows that the load closed its own file before
  // returning, rather than reading on from it later.
  EXPECT_TRUE(files().open.empty());
  EXPECT_EQ(snd::sampleFileFrequency(id), snd::outputRate());
  EXPECT_EQ(snd::listenerPreset(3), snd::Ok);
  EXPECT_NE(load("again.wav", squareWav(snd::outputRate(), 0.1, kAmplitude)), id);
}

// Failures of the callbacks or of the reported size are ErrorFile; bytes that were read but make
// no sound are ErrorDecode. A reported size of 0 means unknown: the WAV is read until the data
// ends and loads. The empty file also reports 0, but gives no bytes and so fails in decoding.
TEST_F(Snd, RefusedLoadsFailWithoutLeavingFilesOpen) {
  const std::string wav = squareWav(44100, 0.1, kAmplitude);
  const struct {
    const char* name;
    const char* path;
    std::string bytes;  // content stored under path ("" with store false: missing)
    bool store;
    bool throwOnOpen;
    bool throwOnRead;
    int reportedSize;
    int expected;
  } cases[] = {
      {"missing file", "missing.wav", "", false, false, false, kTrueSize, snd::ErrorFile},
      {"open throws", "a.wav", wav, true, true, false, kTrueSize, snd::ErrorFile},
      {"read throws a wide text", "a.wav", wav, true, false, true, kTrueSize, snd::ErrorFile},
      {"size beyond the bound", "a.wav", wav, true, false, false, snd::kMaxSampleFileBytes + 1, snd::ErrorFile},
      {"negative size", "a.wav", wav, true, false, false, -7, snd::ErrorFile},
      {"size unknown, read to the end", "a.wav", wav, true, false, false, 0, snd::Ok},
      {"empty file", "empty.wav", "", true, false, false, kTrueSize, snd::ErrorDecode},
      {"not a sound", "text.wav", "just some words, not audio at all", true, false, false, kTrueSize, snd::ErrorDecode},
      {"truncated wav", "cut.wav", wav.substr(0, 30), true, false, false, kTrueSize, snd::ErrorDecode},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the fault switches and stored files of the case before, since several cases share the
    // name a.wav.
    files() = Files{};
    if (c.store) files().contents[c.path] = c.bytes;
    files().throwOnOpen = c.throwOnOpen;
    files().throwOnRead = c.throwOnRead;
    files().reportedSize = c.reportedSize;
    const int result = snd::sampleLoadFile(c.path);
    if (c.expected == snd::Ok) {
      EXPECT_GT(result, 0);
    } else {
      EXPECT_EQ(result, c.expected);
      EXPECT_NE(snd::lastErrorText().find(c.path), std::string::npos) << snd::lastErrorText();
    }
    // Holds for each case, also when the read throws after a successful open: the handle must be
    // closed on the way out.
    EXPECT_TRUE(files().open.empty());
  }
}

TEST_F(Snd, OggDecodesAndIsHeard) {
  const std::string ogg = test::readTestData("tone.ogg");
  ASSERT_GT(ogg.size(), 100u) << "tests/data/tone.ogg missing (tools/make-sound-fixture.sh writes it)";
  const int id = load("tone.ogg", ogg);
  ASSERT_GT(id, 0);
  // Looped, so sound goes on for as long as listen() measures, however short the fixture is.
  ASSERT_GE(play(id, true, 2), 0);
  // The fixture is a sine at about half of full scale.
  EXPECT_GT(listen().both(), 8000);
}

TEST_F(Snd, WavIsHeardAtTheLevelRatioOfGroupVolumes) {
  const int id = loadSquare();
  const int channel = play(id, true, 1);
  ASSERT_GE(channel, 0);
  const int full = listen().both();
  EXPECT_NEAR(full, kAmplitude, kAmplitude / 100);

  ASSERT_EQ(snd::groupSetVolume(1, 50), snd::Ok);
  const int half = listen().both();
  // Level 50 is gain 32 of 128, a quarter: a peak of 8,000 falls to about 2,000. Comparing with
  // the measured full peak keeps the check free of the first measurement's own tolerance.
  EXPECT_NEAR(static_cast<double>(half) / full, 0.25, 0.01);

  ASSERT_EQ(snd::groupSetVolume(2, 0), snd::Ok);  // another group leaves it alone
  EXPECT_NEAR(listen().both(), half, 1);

  ASSERT_EQ(snd::groupSetVolume(1, 0), snd::Ok);
  EXPECT_EQ(listen().both(), 0);

  // A new voice takes the level it is played with, not the group's last one.
  ASSERT_GE(play(id, true, 1, true, 50), 0);
  // The first voice still loops in the group but at gain 0, so the sum is the new voice alone, at
  // a quarter of full.
  EXPECT_NEAR(listen().both(), half, 1);
}

TEST_F(Snd, PanSendsToOneSide) {
  const int id = loadSquare();
  const int left = play(id, true, 1, true, 100, 0);
  ASSERT_GE(left, 0);
  Peaks p = listen();
  EXPECT_NEAR(p.left, kAmplitude, kAmplitude / 100);
  EXPECT_EQ(p.right, 0);

  // Without this the left voice would go on looping and the left peak could not be 0 below.
  snd::channelStop(left);
  ASSERT_GE(play(id, true, 1, true, 100, 100), 0);
  p = listen();
  EXPECT_EQ(p.left, 0);
  EXPECT_NEAR(p.right, kAmplitude, kAmplitude / 100);
}

TEST_F(Snd, PausedVoicesAreSilentUntilResumed) {
  const int id = loadSquare();
  // Played with start false: the voice gets its id and is held paused at once, so it can be
  // released later with channelPause.
  const int waiting = play(id, true, 2, false);
  ASSERT_GE(waiting, 0);
  EXPECT_EQ(snd::channelStatus(waiting), snd::Paused);
  EXPECT_EQ(listen().both(), 0);

  ASSERT_EQ(snd::channelPause(waiting, 0), snd::Ok);
  EXPECT_EQ(snd::channelStatus(waiting), snd::Playing);
  EXPECT_GT(listen().both(), 0);

  ASSERT_EQ(snd::channelPause(waiting, 1), snd::Ok);
  EXPECT_EQ(snd::channelStatus(waiting), snd::Paused);
  EXPECT_EQ(listen().both(), 0);

  // Resuming everything also resumes the voice paused on its own.
  ASSERT_EQ(snd::pauseAll(false), snd::Ok);
  EXPECT_EQ(snd::channelStatus(waiting), snd::Playing);
  EXPECT_GT(listen().both(), 0);
}

TEST_F(Snd, PauseAllHoldsEveryVoiceAndVoicesPlayedMeanwhile) {
  const int id = loadSquare();
  const int first = play(id, true, 1);
  ASSERT_GE(first, 0);
  ASSERT_EQ(snd::pauseAll(true), snd::Ok);
  // A voice played during the global pause is accepted and gets an id, but reports Paused and
  // stays silent until pauseAll(false).
  const int later = play(id, true, 2);
  ASSERT_GE(later, 0);
  EXPECT_EQ(snd::channelStatus(first), snd::Paused);
  EXPECT_EQ(snd::channelStatus(later), snd::Paused);
  EXPECT_EQ(snd::channelPause(later, 0), snd::Ok);  // waits for the global resume
  EXPECT_EQ(listen().both(), 0);

  ASSERT_EQ(snd::pauseAll(false), snd::Ok);
  EXPECT_EQ(snd::channelStatus(first), snd::Playing);
  EXPECT_EQ(snd::channelStatus(later), snd::Playing);
  // Two peaks of 8,000 add to 16,000, within 160. That is below the 16-bit limit of 32,767, so
  // clipping does not hide the sum.
  EXPECT_NEAR(listen().both(), 2 * kAmplitude, kAmplitude / 50);  // both voices add up
}

TEST_F(Snd, StoppedAndReusedChannelIdsAreStale) {
  const int id = loadSquare();
  const int first = play(id, true, 1);
  ASSERT_GE(first, 0);
  ASSERT_EQ(snd::channelStop(first), snd::Ok);
  EXPECT_EQ(snd::channelStatus(first), snd::Stopped);
  EXPECT_EQ(snd::channelStop(first), snd::ErrorNoChannel);
  EXPECT_EQ(listen().both(), 0);

  const int second = play(id, true, 1);
  ASSERT_GE(second, 0);
  // The freed voice may be used again, but under a new id. An old id kept by a caller must not
  // stop or pause the sound that came after it.
  EXPECT_NE(second, first);
  EXPECT_EQ(snd::channelStatus(first), snd::Stopped);
  EXPECT_EQ(snd::channelPause(first, 1), snd::ErrorNoChannel);
  EXPECT_EQ(snd::channelStop(first), snd::ErrorNoChannel);
  EXPECT_EQ(snd::channelStatus(second), snd::Playing);

  // Ids that belong to no voice. Asking for the status answers Stopped, not an error, while
  // stopping or pausing a stale id answers ErrorNoChannel.
  for (int bad : {-1, 0, 63, 1 << 30}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(snd::channelStatus(bad), snd::Stopped);
  }
}

TEST_F(Snd, FinishedVoiceReportsStopped) {
  const int id = loadSquare(0.02);
  const int channel = play(id, false, 1);
  ASSERT_GE(channel, 0);
  // At 44,100 Hz, for example, 0.02 seconds are 882 frames, less than one mix of 1,024, so four
  // mixes leave room for the voice to be seen as ended.
  ASSERT_TRUE(waitMixes(4));
  EXPECT_EQ(snd::channelStatus(channel), snd::Stopped);
}

TEST_F(Snd, UnloadStopsOnlyThatSamplesVoices) {
  const int a = loadSquare();
  const int b = loadSquare();
  const int playsA = play(a, true, 1);
  // Held paused so that it adds no sound: the silence checked at the end then proves that the
  // voice of the unloaded sample is gone.
  const int playsB = play(b, true, 2, false);
  ASSERT_GE(playsA, 0);
  ASSERT_GE(playsB, 0);
  ASSERT_EQ(snd::sampleUnload(a), snd::Ok);
  EXPECT_EQ(snd::channelStatus(playsA), snd::Stopped);
  EXPECT_EQ(snd::channelStatus(playsB), snd::Paused);
  EXPECT_EQ(snd::sampleUnload(a), snd::ErrorBadArgument);
  EXPECT_EQ(play(a, false, 1), snd::ErrorBadArgument);
  EXPECT_LT(snd::sampleFileFrequency(a), 0);
  EXPECT_EQ(listen().both(), 0);
}

TEST_F(Snd, FullMixerTakesTheOldestNonLoopingEffect) {
  // Ten seconds, so no voice ends by itself and frees a place during the test; amplitude 0, as
  // only the statuses matter.
  const int id = loadSquare(10.0, 0);
  std::vector<int> channels;
  channels.push_back(play(id, false, 2));  // oldest, but music
  channels.push_back(play(id, true, 1));   // an effect, but looping
  while (static_cast<int>(channels.size()) < kVoices) channels.push_back(play(id, false, 1));
  for (int ch : channels) ASSERT_GE(ch, 0);
  // Checked in a second pass after all 32 are playing, so a voice taken too early, while the mixer
  // was still filling, would show.
  for (int ch : channels) ASSERT_EQ(snd::channelStatus(ch), snd::Playing);

  const int extra = play(id, false, 1);
  ASSERT_GE(extra, 0);
  EXPECT_EQ(snd::channelStatus(channels[2]), snd::Stopped);  // the oldest non-looping effect
  EXPECT_EQ(snd::channelStatus(channels[0]), snd::Playing);
  EXPECT_EQ(snd::channelStatus(channels[1]), snd::Playing);
  EXPECT_EQ(snd::channelStatus(channels[3]), snd::Playing);
  EXPECT_EQ(snd::channelStatus(extra), snd::Playing);

  // A looping voice of group 2 also takes its place from the effects. channels[2] is gone already,
  // so channels[3] is now the oldest that qualifies.
  ASSERT_GE(play(id, true, 2), 0);
  EXPECT_EQ(snd::channelStatus(channels[3]), snd::Stopped);
}

TEST_F(Snd, MixerFullOfLoopsRefusesANewVoice) {
  const int id = loadSquare(1.0, 0);
  std::vector<int> loops;
  // i % 2 + 1 puts the loops in groups 1 and 2 by turns, 16 in each, so neither group's loops may
  // give way.
  for (int i = 0; i < kVoices; ++i) loops.push_back(play(id, true, i % 2 + 1));
  for (int ch : loops) ASSERT_GE(ch, 0);
  EXPECT_EQ(play(id, false, 1), snd::ErrorNoVoice);
  for (int ch : loops) EXPECT_EQ(snd::channelStatus(ch), snd::Playing);

  ASSERT_EQ(snd::stopAll(), snd::Ok);
  for (int ch : loops) EXPECT_EQ(snd::channelStatus(ch), snd::Stopped);
  EXPECT_GE(play(id, false, 1), 0);
}

// ---- long Vorbis tracks, decoded while they play ----
// The quarter-second fixture streams once the length from which tracks stream
// is lowered below it.

class SndStreamed : public Snd {
protected:
  void SetUp() override {
    // Must come first: the base SetUp sets the default stream length and would undo the 0.1
    // seconds set below.
    Snd::SetUp();
    ogg_ = test::readTestData("tone.ogg");
    ASSERT_GT(ogg_.size(), 100u) << "tests/data/tone.ogg missing (tools/make-sound-fixture.sh writes it)";
    snd::setStreamFromSeconds(0.1);
  }
  // Enough mixes (1,024 frames each) to play the fixture out twice over.
  static constexpr long kPastTheTrack = 30;
  std::string ogg_;
};

TEST_F(SndStreamed, LoopingTrackIsHeardAsDecodedAndFollowsVolumePanAndPause) {
  // The same bytes are first loaded decoded whole, to get a peak to compare the streamed copy
  // with. The length counts at the load, so it is set before each one.
  snd::setStreamFromSeconds(snd::kDefaultStreamFromSeconds);
  const int decoded = load("decoded.ogg", ogg_);
  EXPECT_FALSE(snd::sampleIsStreamed(decoded));  // shorter than the default length
  ASSERT_GE(play(decoded, true, 2), 0);
  const int decodedPeak = listen().both();
  // Stopped before the streamed copy plays, or the two peaks would add up.
  ASSERT_EQ(snd::stopAll(), snd::Ok);

  snd::setStreamFromSeconds(0.1);
  const int streamed = load("streamed.ogg", ogg_);
  EXPECT_TRUE(snd::sampleIsStreamed(streamed));
  const int channel = play(streamed, true, 2);
  ASSERT_GE(channel, 0);
  const int peak = listen().both();
  EXPECT_NEAR(peak, decodedPeak, decodedPeak / 20);

  // 30 mixes of 1,024 frames are 30,720 frames, about 0.7 seconds at 44,100 Hz, so a
  // quarter-second track has wrapped more than once.
  ASSERT_TRUE(waitMixes(kPastTheTrack));  // past the track's end: it starts over
  EXPECT_EQ(snd::channelStatus(channel), snd::Playing);
  EXPECT_NEAR(listen().both(), peak, peak / 20);

  ASSERT_EQ(snd::groupSetVolume(2, 50), snd::Ok);  // gain (1/2)^2
  EXPECT_NEAR(listen().both(), peak / 4, peak / 20);
  ASSERT_EQ(snd::groupSetVolume(2, 100), snd::Ok);

  ASSERT_EQ(snd::channelPause(channel, 1), snd::Ok);
  EXPECT_EQ(snd::channelStatus(channel), snd::Paused);
  EXPECT_EQ(listen().both(), 0);
  ASSERT_EQ(snd::channelPause(channel, 0), snd::Ok);
  EXPECT_GT(listen().both(), peak / 2);

  ASSERT_EQ(snd::stopAll(), snd::Ok);
  const int left = play(streamed, true, 2, true, 100, 0);
  ASSERT_GE(left, 0);
  const Peaks side = listen();
  EXPECT_GT(side.left, peak / 2);
  EXPECT_EQ(side.right, 0);
}

// Made before the kit, so it goes after it at the program's exit: its
// destructor gives the audio thread time for several mixes while everything
// made later has gone already.
struct MixesOnAtTheExit {
  ~MixesOnAtTheExit() {
    if (armed) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // Set only by the exit test, in its child process, so an ordinary end of the test program does
  // not wait.
  bool armed = false;
} mixesOnAtTheExit;

// A program ending by exit() while a track streams: the audio thread goes on
// mixing through the exit-time destructors.
TEST_F(SndStreamed, TrackStreamingAtTheExitLetsTheProgramEnd) {
  // In this style the child runs the test program again up to this test instead of going on from a
  // bare fork. A fork copies only the calling thread, so it would have no audio thread to mix
  // during the exit.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Passes only if the child reaches exit(0) and its destructors finish. A failed play leaves with
  // code 3, and a hang is ended by the alarm's signal; neither counts as code 0. The two mixes
  // before the exit make sure the track is really streaming.
  EXPECT_EXIT(
      {
        // A hang guard: the case asks that the program ends, not how soon.
        alarm(test::kHangGuardSeconds);
        const int streamed = load("streamed.ogg", ogg_);
        if (play(streamed, true, 2) < 0) std::_Exit(3);
        waitMixes(2);
        mixesOnAtTheExit.armed = true;
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(SndStreamed, TrackPlayedOnceEndsAndItsVoiceIsFreeAgain) {
  const int id = load("once.ogg", ogg_);
  // Heard from its start to its end by the mixer's count, not the test's
  // clock: the track is over in a quarter second, a stall of a busy machine.
  test::startHearing();
  const int channel = play(id, false, 2);
  ASSERT_GE(channel, 0);
  ASSERT_TRUE(test::waitMixesUntil([&] { return snd::channelStatus(channel) == snd::Stopped; }, kPastTheTrack));
  EXPECT_GT(test::heard().both(), 8000);
  EXPECT_EQ(listen().both(), 0);
  // Two voices of one track play apart; unloading stops both.
  const int a = play(id, true, 2);
  // The second voice starts paused while the first plays, so each must keep its own state. The
  // unload has to stop both, the paused one too.
  const int b = play(id, true, 2, false);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(snd::channelStatus(b), snd::Paused);
  ASSERT_EQ(snd::sampleUnload(id), snd::Ok);
  EXPECT_EQ(snd::channelStatus(a), snd::Stopped);
  EXPECT_EQ(snd::channelStatus(b), snd::Stopped);
  EXPECT_EQ(listen().both(), 0);
}

TEST_F(SndStreamed, DamagedTracksAreRefusedByNameOrEndWithoutHarm) {
  // Two pages of sound: the damage lies in the second.
  const std::string hiss = test::readTestData("hiss.ogg");
  const size_t lastPage = hiss.rfind("OggS");
  // rfind gives the start of the last page. An offset above 3,000 shows that a good stretch of
  // sound lies before it, so the damaged files still have a start that loads.
  ASSERT_TRUE(lastPage != std::string::npos && lastPage > 3000) << "tests/data/hiss.ogg missing or one page";
  std::string garbled = hiss;
  // Changes every seventh byte from 64 bytes into the page. The page's OggS mark stays, and XOR
  // with a nonzero value alters each byte it touches.
  for (size_t i = lastPage + 64; i < garbled.size(); i += 7) garbled[i] = static_cast<char>(garbled[i] ^ 0x5A);
  const struct {
    const char* name;
    std::string bytes;
    bool loads;
  } cases[] = {
      {"headers.ogg", ogg_.substr(0, 40), false},
      {"noheaders.ogg", "OggS and then nothing a decoder knows", false},
      {"cut.ogg", hiss.substr(0, lastPage + 200), true},
      {"garbled.ogg", garbled, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files().contents[c.name] = c.bytes;
    const int id = snd::sampleLoadFile(c.name);
    if (!c.loads) {
      EXPECT_EQ(id, snd::ErrorDecode);
      EXPECT_NE(snd::lastErrorText().find(c.name), std::string::npos) << snd::lastErrorText();
      continue;
    }
    ASSERT_GT(id, 0) << snd::lastErrorText();
    EXPECT_TRUE(snd::sampleIsStreamed(id));
    const int once = play(id, false, 2);
    const int looped = play(id, true, 2);
    ASSERT_GE(once, 0);
    ASSERT_GE(looped, 0);
    // The mixes must keep coming while both voices run into the damage. The single voice must then
    // have ended; the looped one has no status it must show, only that it does not stall the
    // mixer.
    ASSERT_TRUE(waitMixes(kPastTheTrack));
    EXPECT_EQ(snd::channelStatus(once), snd::Stopped);
    ASSERT_EQ(snd::stopAll(), snd::Ok);
  }
}

} // namespace
