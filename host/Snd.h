#pragma once
// The sound kit: samples, voices ("channels") and volume groups over SDL_mixer.
// Contract: every call is made on the main thread; failures are negative results,
// never exceptions; sample files are read only through the caller's file callbacks.

#include <cstdint>   // int16_t, int32_t
#include <string>

namespace host::snd {

// Negative results of the kit. Ids and other successful results are >= 0.
enum Result : int {
  Ok = 0,
  ErrorNotStarted = -1,    // init has not succeeded (or free was called)
  ErrorStartFailed = -2,   // no audio device, or the mixer would not open
  ErrorBadArgument = -3,   // unknown sample id, missing callback, bad path
  ErrorFile = -4,          // the file callbacks failed (open -1, short or failed read, threw)
  ErrorDecode = -5,        // the bytes are no sound the mixer can decode
  ErrorNoVoice = -6,       // every voice holds a looping sound
  ErrorNoChannel = -7,     // the channel id is stale or was never issued
};

// What channelStatus reports.
enum Status : int { Stopped = 0, Playing = 1, Paused = 2 };

// The start-up record. Only sampleRate and channels shape the mixer; the other
// fields are accepted and ignored (there is no window, hardware or 3D sound here).
struct InitParams {
  int window = 0;
  int device = 0;
  int sampleRate = 44100;     // output rate in Hz; outside 8000..192000 means 44100
  int bitsPerSample = 16;     // output is always 16-bit
  int channels = 16;          // voices wanted; the kit allocates at least 32, at most 64
  int hardware2d = 0;
  int hardware3d = 0;
  int algorithm3d = 0;
  int bufferMs = 200;
  int listenerMode = 0;
  float distanceFactor = 1.0f;
  float rolloffFactor = 1.0f;
  float dopplerFactor = 1.0f;
};

// The file callbacks through which every sample is read. They are plain functions
// of the caller and may throw: the kit catches everything and fails the load.
//   open(name) -> handle >= 0, or -1 when there is no such file
//   seek(handle, 0, 2) -> the file's size (other seeks are not needed)
//   read(handle, buffer, count) -> bytes read, 0 at the end
//   close(handle)
struct FileCallbacks {
  int (*open)(const char* name) = nullptr;
  int (*seek)(int handle, int offset, int origin) = nullptr;
  int (*read)(int handle, void* buffer, int count) = nullptr;
  void (*close)(int handle) = nullptr;
};

// Group whose short sounds give way first when every voice is busy.
constexpr int kEffectsGroup = 1;
// Largest sample file the kit reads (bytes).
constexpr int kMaxSampleFileBytes = 256 * 1024 * 1024;

// Starts SDL audio and the mixer. Ok, or ErrorStartFailed when there is no
// usable audio device (the caller then runs without sound). A second init
// while started fails with ErrorBadArgument.
int init(const InitParams& params);
// Stops every voice, unloads every sample and closes the mixer. Safe to call
// when not started.
void free();
bool isStarted();

int setFileCallbacks(const FileCallbacks& callbacks);
// Environment presets do not exist here: accepted and ignored.
int listenerPreset(int preset);

// Reads the whole file through the callbacks (open, seek to the end for the size,
// read, close) and decodes it (WAV or OGG). An Ogg Vorbis file at least
// streamFromSeconds long (music) is not decoded here: its compressed bytes are
// kept and each of its voices decodes them as it plays, so loading it costs
// only its headers. memFlag and defaults are accepted and ignored.
// Returns the sample id (> 0), or a negative Result.
int sampleLoadFile(const char* path, int memFlag = 1, const void* defaults = nullptr);
// Stops the sample's voices, then frees it. Ok or ErrorBadArgument.
int sampleUnload(int sample);
// Whether the sample is kept compressed and decoded as it plays (see
// sampleLoadFile); false for unknown ids.
bool sampleIsStreamed(int sample);
// The rate the sample plays at (the mixer's output rate: samples are converted
// on load). Negative for an unknown sample.
int sampleFileFrequency(int sample);

// Starts a voice. level is the voice's volume 0..100 (gain (level/100)^2), pan
// 0..100 with 50 the centre; both are clamped. start false creates a paused
// voice (nothing is heard until it is resumed). priority and frequency are
// accepted and ignored. When every voice is busy the oldest non-looping voice of
// kEffectsGroup, else of any group, is stopped and reused. Returns a channel id
// (>= 0) that goes stale once its voice is reused, or a negative Result.
int samplePlayEx(int sample, bool loop, int group, bool start, int priority, int level,
                 int frequency, int pan);

// Stopped for stale ids, finished voices and when not started.
int channelStatus(int channel);
// pause 1 pauses, 0 resumes (a voice created paused starts then; while the
// whole kit is paused it waits for pauseAll(false)).
int channelPause(int channel, int pause);
int channelStop(int channel);
// Sets the volume (0..100, clamped) of every current voice of the group; later
// voices take the level they are played with.
int groupSetVolume(int group, int level);
// Pauses or resumes every voice, including voices paused one by one or created
// paused. Voices played while paused start paused and resume with the rest.
int pauseAll(bool paused);
int stopAll();

// Ogg Vorbis files of at least this many seconds are decoded while they play.
constexpr double kDefaultStreamFromSeconds = 10.0;
// Sets that length for the loads that follow (tests stream short fixtures).
void setStreamFromSeconds(double seconds);

// Gain 0..128 (SDL_mixer's scale) for a level 0..100: round(128 * (level/100)^2).
int gainForLevel(int level);

// Diagnostic text of the last failure (empty when none), for the caller's log.
std::string lastErrorText();

// Observes the mixed output (interleaved signed 16-bit frames of the output's
// channel count) after every mix. Runs on the audio thread; tests use it to
// hear what plays. Pass nullptr to remove it. Does nothing when not started.
using MixTap = void (*)(void* user, const int16_t* samples, int count);
void setMixTap(MixTap tap, void* user);
// Output rate and channel count of the open mixer (0 when not started).
int outputRate();
int outputChannels();

} // namespace host::snd
