// The sound kit over SDL_mixer: SDL_mixer mixes, resamples, pans and decodes;
// this file keeps the kit's ids (samples, generation-tagged channels), groups
// and pause rules. Only the main thread calls in; the audio thread runs only
// SDL_mixer's own mixing and the optional mix tap.
#include "host/Snd.h"

#include "host/VorbisStream.h"

#include <SDL.h>        // Required for: SDL_InitSubSystem, SDL_RWFromConstMem
#include <SDL_mixer.h>  // Required for: Mix_* (mixing, decoding, channels)

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace host::snd {
namespace {

// Channel ids are generation * kIdStride + voice index, so a reused voice gives
// its new sound a new id and the old id finds nothing.
constexpr int kIdStride = 64;
constexpr int kMinVoices = 32;
constexpr int kMaxVoices = kIdStride;
constexpr uint32_t kMaxGeneration = INT_MAX / kIdStride;
constexpr int kReadChunk = 64 * 1024;
// The silent looping chunk a streamed voice plays: its mixes are where the
// stream writes its sound. A multiple of every output frame size.
constexpr int kCarrierBytes = 16 * 1024;

// A sample: decoded whole (chunk), or kept compressed and decoded while it
// plays (bytes of an Ogg Vorbis file at least streamFromSeconds long).
struct Sample {
  Mix_Chunk* chunk = nullptr;
  VorbisStream::Bytes bytes;
};

struct Voice {
  uint32_t generation = 0;
  int sample = 0;        // 0: the voice holds nothing
  int group = 0;
  bool loop = false;
  bool pending = false;  // created paused and not yet handed to the mixer
  uint64_t order = 0;    // play order, for "oldest"
  int pan = 50;
  // The decoder of a streamed sample's voice; the audio thread writes through it
  // while the voice's effect is registered.
  std::unique_ptr<VorbisStream> stream;
};

struct Kit {
  bool started = false;
  bool paused = false;
  FileCallbacks callbacks;
  std::map<int, Sample> samples;
  int lastSampleId = 0;   // never reset, so ids stay unique across restarts
  std::vector<Voice> voices;
  uint64_t plays = 0;
  int rate = 0;
  int channels = 0;
  Uint16 format = AUDIO_S16SYS;
  double streamFromSeconds = kDefaultStreamFromSeconds;
  std::vector<uint8_t> carrierBytes;
  Mix_Chunk* carrier = nullptr;
  MixTap tap = nullptr;
  void* tapUser = nullptr;
  std::string lastError;
};

// Never destroyed: SDL_mixer's audio thread goes on mixing the voices while a
// program ending by exit() runs its exit-time destructors.
Kit& kit() {
  static Kit* const k = new Kit();
  return *k;
}

int fail(int result, std::string text) {
  kit().lastError = std::move(text);
  return result;
}

// The voice is current while it plays, is paused, or waits to start. A
// streamed voice that is not looping ends with its track, though its silent
// carrier goes on until the voice is cleared.
bool isCurrent(int index) {
  const Voice& v = kit().voices[index];
  if (v.sample == 0) return false;
  if (v.pending) return true;
  return Mix_Playing(index) != 0 && !(v.stream && v.stream->ended());
}

// The voice index a channel id names, or -1 when the id is stale or unknown.
int voiceIndex(int channel) {
  Kit& k = kit();
  if (!k.started || channel < 0) return -1;
  const int index = channel % kIdStride;
  const uint32_t generation = static_cast<uint32_t>(channel / kIdStride);
  if (index >= static_cast<int>(k.voices.size())) return -1;
  if (k.voices[index].generation != generation || !isCurrent(index)) return -1;
  return index;
}

// SDL_mixer marks a paused voice with SDL's tick count, and a mark of 0 reads as
// "not paused": a pause in the first millisecond after SDL started (or when the
// 32-bit count wraps) would not hold and the voice would go on playing. The
// pause is made again, a millisecond later, until the mixer reports it held.
constexpr int kPauseAttempts = 100;

void holdVoice(int index) {
  for (int attempt = 0; attempt < kPauseAttempts; ++attempt) {
    Mix_Pause(index);
    if (Mix_Playing(index) == 0 || Mix_Paused(index) != 0) return;
    SDL_Delay(1);
  }
}

void setPan(int index, int pan) {
  pan = std::clamp(pan, 0, 100);
  const int left = pan <= 50 ? 255 : static_cast<int>(std::lround(255.0 * (100 - pan) / 50.0));
  const int right = pan >= 50 ? 255 : static_cast<int>(std::lround(255.0 * pan / 50.0));
  Mix_SetPanning(index, static_cast<Uint8>(left), static_cast<Uint8>(right));
}

// Runs on the audio thread, under SDL_mixer's lock, for each mix of a streamed
// voice: the carrier's silence is replaced by the track's next bytes. The
// channel's volume and panning apply after it.
void SDLCALL streamEffect(int, void* buffer, int bytes, void* user) {
  auto* v = static_cast<Voice*>(user);
  v->stream->fill(static_cast<uint8_t*>(buffer), bytes, v->loop);
}

// A streamed voice plays the silent carrier for ever; its stream effect comes
// first so that the panning effect works on the track's sound.
void startStreamVoice(int index) {
  Kit& k = kit();
  Voice& v = k.voices[index];
  std::string error;
  v.stream = VorbisStream::open(k.samples[v.sample].bytes, k.format, k.channels, k.rate, error);
  if (!v.stream) return;  // opened once at load: only memory can fail here; the voice stays silent
  Mix_UnregisterAllEffects(index);
  Mix_RegisterEffect(index, streamEffect, nullptr, &v);
  setPan(index, v.pan);
  Mix_PlayChannel(index, k.carrier, -1);
}

void startVoice(int index) {
  Voice& v = kit().voices[index];
  v.pending = false;
  const Sample& sample = kit().samples[v.sample];
  if (sample.bytes) {
    startStreamVoice(index);
  } else {
    Mix_PlayChannel(index, sample.chunk, v.loop ? -1 : 0);
  }
}

void clearVoice(int index) {
  Voice& v = kit().voices[index];
  v.pending = false;
  v.sample = 0;
  Mix_HaltChannel(index);
  if (v.stream) {
    // Taking the effects off waits for a running mix: the stream is then free.
    Mix_UnregisterAllEffects(index);
    v.stream.reset();
  }
}

// A free voice, else the oldest non-looping voice of the effects group, else
// the oldest non-looping voice of any group; -1 when every voice loops.
int takeVoice() {
  Kit& k = kit();
  const int count = static_cast<int>(k.voices.size());
  for (int i = 0; i < count; ++i) {
    if (!isCurrent(i)) return i;
  }
  int best = -1;
  for (int pass = 0; pass < 2 && best < 0; ++pass) {
    for (int i = 0; i < count; ++i) {
      const Voice& v = k.voices[i];
      if (v.loop || (pass == 0 && v.group != kEffectsGroup)) continue;
      if (best < 0 || v.order < k.voices[best].order) best = i;
    }
  }
  return best;
}

void SDLCALL postMix(void*, Uint8* stream, int bytes) {
  const Kit& k = kit();
  if (k.tap) k.tap(k.tapUser, reinterpret_cast<const int16_t*>(stream), bytes / 2);
}

// Calls a file callback; any exception becomes false (nothing crosses the kit).
template <typename F>
bool guarded(F&& call, const char* what, const char* path) {
  try {
    call();
    return true;
  } catch (const std::exception& e) {
    fail(ErrorFile, std::string("sound file callback '") + what + "' failed for \"" + path + "\": " + e.what());
  } catch (...) {
    fail(ErrorFile, std::string("sound file callback '") + what + "' failed for \"" + path + "\"");
  }
  return false;
}

// Reads the whole file through the callbacks into bytes; Ok or a negative Result.
int readThroughCallbacks(const char* path, std::vector<uint8_t>& bytes) {
  const FileCallbacks cb = kit().callbacks;
  int handle = -1;
  if (!guarded([&] { handle = cb.open(path); }, "open", path)) return ErrorFile;
  if (handle < 0) return fail(ErrorFile, std::string("sound file not found: \"") + path + "\"");

  int size = 0;
  bool ok = guarded([&] { size = cb.seek(handle, 0, 2); }, "seek", path);
  if (ok && (size < 0 || size > kMaxSampleFileBytes)) {
    fail(ErrorFile, std::string("sound file size out of range: \"") + path + "\"");
    ok = false;
  }
  if (ok) {
    // A known size is read exactly; an unknown one (0) is read to the end.
    const size_t limit = size > 0 ? static_cast<size_t>(size) : static_cast<size_t>(kMaxSampleFileBytes) + 1;
    if (size > 0) bytes.reserve(static_cast<size_t>(size));
    while (ok && bytes.size() < limit) {
      const int want = static_cast<int>(std::min<size_t>(kReadChunk, limit - bytes.size()));
      const size_t at = bytes.size();
      bytes.resize(at + static_cast<size_t>(want));
      int got = 0;
      ok = guarded([&] { got = cb.read(handle, bytes.data() + at, want); }, "read", path);
      if (!ok) break;
      if (got < 0 || got > want) {
        fail(ErrorFile, std::string("sound file read failed: \"") + path + "\"");
        ok = false;
        break;
      }
      bytes.resize(at + static_cast<size_t>(got));
      if (got == 0) break;
    }
    if (ok && bytes.size() > static_cast<size_t>(kMaxSampleFileBytes)) {
      fail(ErrorFile, std::string("sound file too large: \"") + path + "\"");
      ok = false;
    }
  }
  const bool closed = guarded([&] { cb.close(handle); }, "close", path);
  return ok && closed ? Ok : ErrorFile;
}

// The file's bytes, kept to be decoded while they play, when they are an Ogg
// Vorbis track at least streamFromSeconds long; else null and bytes untouched
// (they are decoded whole, as every other sound).
VorbisStream::Bytes streamable(std::vector<uint8_t>&& bytes) {
  const Kit& k = kit();
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) return nullptr;
  auto held = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
  std::string error;
  const std::unique_ptr<VorbisStream> probe = VorbisStream::open(held, k.format, k.channels, k.rate, error);
  if (probe && probe->seconds() >= k.streamFromSeconds) return held;
  bytes = std::move(*held);  // the whole decode reports what is wrong with it, by the file's name
  return nullptr;
}

} // namespace

int gainForLevel(int level) {
  const double l = std::clamp(level, 0, 100) / 100.0;
  return static_cast<int>(std::lround(MIX_MAX_VOLUME * l * l));
}

int init(const InitParams& params) {
  Kit& k = kit();
  if (k.started) return fail(ErrorBadArgument, "sound kit already started");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return fail(ErrorStartFailed, std::string("no audio: ") + SDL_GetError());
  }
  // OGG support is optional: WAV plays without it, an OGG then fails to decode.
  Mix_Init(MIX_INIT_OGG);
  const int rate = params.sampleRate >= 8000 && params.sampleRate <= 192000 ? params.sampleRate : 44100;
  if (Mix_OpenAudio(rate, AUDIO_S16SYS, 2, 1024) != 0) {
    const std::string reason = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(ErrorStartFailed, "audio device would not open: " + reason);
  }
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  const int voices = std::clamp(params.channels, kMinVoices, kMaxVoices);
  Mix_AllocateChannels(voices);
  Mix_Volume(-1, MIX_MAX_VOLUME);
  k.voices.clear();
  k.voices.resize(static_cast<size_t>(voices));
  k.rate = frequency;
  k.channels = channels;
  k.format = format;
  k.carrierBytes.assign(kCarrierBytes, format == AUDIO_U8 ? 0x80 : 0);
  k.carrier = Mix_QuickLoad_RAW(k.carrierBytes.data(), kCarrierBytes);
  k.paused = false;
  k.started = true;
  k.lastError.clear();
  return Ok;
}

void free() {
  Kit& k = kit();
  if (!k.started) return;
  Mix_SetPostMix(nullptr, nullptr);
  // Nothing may be left playing when the device closes, or the close waits for
  // SDL to drain it.
  for (int i = 0; i < static_cast<int>(k.voices.size()); ++i) clearVoice(i);
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  for (auto& entry : k.samples) {
    if (entry.second.chunk) Mix_FreeChunk(entry.second.chunk);
  }
  k.samples.clear();
  if (k.carrier) Mix_FreeChunk(k.carrier);
  k.carrier = nullptr;
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  k.voices.clear();
  k.callbacks = FileCallbacks{};
  k.tap = nullptr;
  k.tapUser = nullptr;
  k.rate = 0;
  k.channels = 0;
  k.paused = false;
  k.started = false;
}

bool isStarted() { return kit().started; }

int setFileCallbacks(const FileCallbacks& callbacks) {
  Kit& k = kit();
  if (!k.started) return fail(ErrorNotStarted, "sound kit not started");
  if (!callbacks.open || !callbacks.seek || !callbacks.read || !callbacks.close) {
    return fail(ErrorBadArgument, "sound file callbacks incomplete");
  }
  k.callbacks = callbacks;
  return Ok;
}

int listenerPreset(int) { return kit().started ? Ok : fail(ErrorNotStarted, "sound kit not started"); }

int sampleLoadFile(const char* path, int, const void*) {
  Kit& k = kit();
  if (!k.started) return fail(ErrorNotStarted, "sound kit not started");
  if (!path) return fail(ErrorBadArgument, "sound file path missing");
  if (!k.callbacks.open) return fail(ErrorBadArgument, std::string("no sound file callbacks for \"") + path + "\"");

  std::vector<uint8_t> bytes;
  const int read = readThroughCallbacks(path, bytes);
  if (read != Ok) return read;
  if (bytes.empty()) return fail(ErrorDecode, std::string("sound file is empty: \"") + path + "\"");

  Sample sample;
  sample.bytes = streamable(std::move(bytes));
  if (!sample.bytes) {
    // The chunk keeps its own converted copy, so the file's bytes go with this scope.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    sample.chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!sample.chunk) {
      return fail(ErrorDecode, std::string("cannot decode sound file \"") + path + "\": " + Mix_GetError());
    }
  }
  do {
    k.lastSampleId = k.lastSampleId == INT_MAX ? 1 : k.lastSampleId + 1;
  } while (k.samples.count(k.lastSampleId) != 0);
  k.samples[k.lastSampleId] = std::move(sample);
  return k.lastSampleId;
}

int sampleUnload(int sample) {
  Kit& k = kit();
  if (!k.started) return fail(ErrorNotStarted, "sound kit not started");
  const auto it = k.samples.find(sample);
  if (it == k.samples.end()) return fail(ErrorBadArgument, "unknown sample id " + std::to_string(sample));
  for (int i = 0; i < static_cast<int>(k.voices.size()); ++i) {
    if (k.voices[i].sample == sample) clearVoice(i);
  }
  if (it->second.chunk) Mix_FreeChunk(it->second.chunk);
  k.samples.erase(it);
  return Ok;
}

bool sampleIsStreamed(int sample) {
  const auto it = kit().samples.find(sample);
  return it != kit().samples.end() && it->second.bytes != nullptr;
}

int sampleFileFrequency(int sample) {
  Kit& k = kit();
  if (!k.started) return fail(ErrorNotStarted, "sound kit not started");
  if (k.samples.count(sample) == 0) return fail(ErrorBadArgument, "unknown sample id " + std::to_string(sample));
  return k.rate;
}

int samplePlayEx(int sample, bool loop, int group, bool start, int, int level, int, int pan) {
  Kit& k = kit();
  if (!k.started) return fail(ErrorNotStarted, "sound kit not started");
  if (k.samples.count(sample) == 0) return fail(ErrorBadArgument, "unknown sample id " + std::to_string(sample));
  const int index = takeVoice();
  if (index < 0) return fail(ErrorNoVoice, "every voice holds a looping sound");
  clearVoice(index);

  Voice& v = k.voices[index];
  v.generation = v.generation >= kMaxGeneration ? 1 : v.generation + 1;
  v.sample = sample;
  v.group = group;
  v.loop = loop;
  v.order = ++k.plays;
  v.pan = pan;
  Mix_Volume(index, gainForLevel(level));
  setPan(index, pan);
  if (start && !k.paused) {
    startVoice(index);
  } else {
    v.pending = true;
  }
  return static_cast<int>(v.generation) * kIdStride + index;
}

int channelStatus(int channel) {
  const int index = voiceIndex(channel);
  if (index < 0) return Stopped;
  if (kit().voices[index].pending || Mix_Paused(index) != 0) return Paused;
  return Playing;
}

int channelPause(int channel, int pause) {
  const int index = voiceIndex(channel);
  if (index < 0) return fail(ErrorNoChannel, "no such sound channel " + std::to_string(channel));
  Voice& v = kit().voices[index];
  if (pause != 0) {
    if (!v.pending) holdVoice(index);
  } else if (!kit().paused) {
    if (v.pending) {
      startVoice(index);
    } else {
      Mix_Resume(index);
    }
  }
  return Ok;
}

int channelStop(int channel) {
  const int index = voiceIndex(channel);
  if (index < 0) return fail(ErrorNoChannel, "no such sound channel " + std::to_string(channel));
  clearVoice(index);
  return Ok;
}

int groupSetVolume(int group, int level) {
  Kit& k = kit();
  if (!k.started) return fail(ErrorNotStarted, "sound kit not started");
  const int gain = gainForLevel(level);
  for (int i = 0; i < static_cast<int>(k.voices.size()); ++i) {
    if (k.voices[i].group == group && isCurrent(i)) Mix_Volume(i, gain);
  }
  return Ok;
}

int pauseAll(bool paused) {
  Kit& k = kit();
  if (!k.started) return fail(ErrorNotStarted, "sound kit not started");
  k.paused = paused;
  if (paused) {
    for (int i = 0; i < static_cast<int>(k.voices.size()); ++i) {
      if (k.voices[i].sample != 0 && !k.voices[i].pending) holdVoice(i);
    }
    return Ok;
  }
  Mix_Resume(-1);
  for (int i = 0; i < static_cast<int>(k.voices.size()); ++i) {
    if (k.voices[i].sample != 0 && k.voices[i].pending) startVoice(i);
  }
  return Ok;
}

int stopAll() {
  Kit& k = kit();
  if (!k.started) return fail(ErrorNotStarted, "sound kit not started");
  for (int i = 0; i < static_cast<int>(k.voices.size()); ++i) clearVoice(i);
  return Ok;
}

std::string lastErrorText() { return kit().lastError; }

void setMixTap(MixTap tap, void* user) {
  Kit& k = kit();
  if (!k.started) return;
  // Detach first: Mix_SetPostMix waits for a running mix, so the audio thread
  // never sees a half-changed tap.
  Mix_SetPostMix(nullptr, nullptr);
  k.tap = tap;
  k.tapUser = user;
  if (tap) Mix_SetPostMix(postMix, nullptr);
}

int outputRate() { return kit().rate; }

void setStreamFromSeconds(double seconds) { kit().streamFromSeconds = seconds; }
int outputChannels() { return kit().channels; }

} // namespace host::snd
