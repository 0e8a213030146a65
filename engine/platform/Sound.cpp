// Sound system: kit start-up and shutdown, the volume curve, playing, and the file
// callbacks through which the kit reads samples from the virtual file system.
#include "engine/platform/Sound.h"

#include <climits>

#include "engine/core/FastInvSqrt.h"
#include "engine/core/FileSystem.h"
#include "engine/core/LogManager.h"
#include "engine/core/Settings.h"
#include "host/Snd.h"

namespace Engine {

namespace {

// Incremented before each use, so the first handle is 2; never reused.
int& lastHandle() {
  static int counter = 1;
  return counter;
}

// Settings group and keys of the two volumes.
const wchar_t* const kGroup = L"Sound";
const wchar_t* const kMusicKey = L"Music";
const wchar_t* const kSoundKey = L"Sound";

// An absent key, or a text that is no number, leaves percent as it is.
void readVolume(const wchar_t* key, unsigned& percent) {
  if (cSettings* settings = cSettings::getInstance()) settings->getUInt(kGroup, key, percent);
}

void writeVolume(const wchar_t* key, unsigned percent) {
  if (cSettings* settings = cSettings::getInstance()) settings->setUInt(kGroup, key, percent);
}

// The kit takes int levels and clamps them to 0..100 itself.
int kitLevel(unsigned level) { return level > INT_MAX ? INT_MAX : static_cast<int>(level); }

// A line in the "error" log; a log that cannot be opened is no reason to fail.
void logError(const std::string& text) {
  try {
    cLogManager::getInstance()->getLog(L"error", false)->printf("%s", text.c_str());
  } catch (...) {
  }
}

} // namespace

cSound::cSound() {
  host::snd::InitParams params;
  params.window = 0;
  params.device = 0;
  params.sampleRate = 44100;
  params.bitsPerSample = 16;
  params.channels = 16;
  params.hardware2d = 0;
  params.hardware3d = 0;
  params.algorithm3d = 3;
  params.bufferMs = 200;
  params.listenerMode = 0;
  params.distanceFactor = 1.0f;
  params.rolloffFactor = 0.001f;
  params.dopplerFactor = 1.0f;
  if (host::snd::init(params) < 0) {
    // No audio device: run silent. Nothing is logged or shown.
    host::snd::free();
    disabled_ = true;
    return;
  }

  host::snd::FileCallbacks callbacks;
  callbacks.open = &cSound::soundFileOpen;
  callbacks.seek = &cSound::soundFileSeek;
  callbacks.read = &cSound::soundFileRead;
  callbacks.close = &cSound::soundFileClose;
  if (host::snd::setFileCallbacks(callbacks) < 0) {
    host::snd::free();  // the destructor does not run for a failed constructor
    throw std::wstring(L"Can't setup squall file callbacks.");
  }
  host::snd::listenerPreset(3);

  readVolume(kMusicKey, musicPercent_);
  readVolume(kSoundKey, soundPercent_);
  setMusicVolume(musicPercent_);
  setSoundVolume(soundPercent_);
}

cSound::~cSound() {
  if (!disabled_) {
    try {
      writeVolume(kMusicKey, musicPercent_);
      writeVolume(kSoundKey, soundPercent_);
    } catch (...) {
    }
    host::snd::stopAll();
    host::snd::free();
  }
  streams_.clear();
}

unsigned cSound::levelForPercent(unsigned percent) {
  const float x = static_cast<float>(static_cast<double>(percent) / 100.0);
  const float r = fastInvSqrt(x);
  const float t = r * x;
  const float u = t * 100.0f;
  return static_cast<unsigned>(u);
}

void cSound::setSoundVolume(unsigned percent) {
  soundPercent_ = percent;
  soundLevel_ = levelForPercent(percent);
  if (!disabled_) host::snd::groupSetVolume(cSoundChannel::soundGroup, kitLevel(soundLevel_));
}

void cSound::setMusicVolume(unsigned percent) {
  musicPercent_ = percent;
  musicLevel_ = levelForPercent(percent);
  if (!disabled_) host::snd::groupSetVolume(cSoundChannel::musicGroup, kitLevel(musicLevel_));
}

void cSound::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (!disabled_) host::snd::pauseAll(paused);
}

SoundChannelPtr cSound::play(const SoundResourcePtr& sound, bool loop, int group, bool start, unsigned level) {
  if (disabled_ || !sound) return SoundChannelPtr();
  const int sample = sound->getSampleId();
  const int channel = host::snd::samplePlayEx(sample, loop, group, start, 0,
                                              kitLevel(level), host::snd::sampleFileFrequency(sample), 50);
  if (channel < 0) {
    // Not worth ending the program over: the sound is simply not heard.
    logError("Error sound channel creating. Error code:" + std::to_string(channel));
    return SoundChannelPtr();
  }
  SoundChannelPtr made(new cSoundChannel(channel, sound));
  made->setGroup(group);
  return made;
}

SoundChannelPtr cSound::playSound(const SoundResourcePtr& sound, bool loop, bool start) {
  // A voice that is not to start is created paused by the kit, so not one sample
  // of it is heard; pause() then finds it paused already.
  SoundChannelPtr channel = play(sound, loop, cSoundChannel::soundGroup, start, soundLevel_);
  if (channel && !start) channel->pause();
  return channel;
}

void cSound::playSoundOnce(const SoundResourcePtr& sound) {
  if (disabled_ || !sound) return;
  const int sample = sound->getSampleId();
  // The voice is the kit's; a voice that could not be had is not reported.
  host::snd::samplePlayEx(sample, false, cSoundChannel::soundGroup, true, 0,
                          kitLevel(soundLevel_),
                          host::snd::sampleFileFrequency(sample), 50);
}

SoundChannelPtr cSound::playMusic(const SoundResourcePtr& sound, bool loop, bool start) {
  return play(sound, loop, cSoundChannel::musicGroup, start, musicLevel_);
}

int cSound::loadSample(const std::string& path) {
  if (disabled_) return 0;
  const int sample = host::snd::sampleLoadFile(path.c_str(), 1, nullptr);
  if (sample < 0) throw std::string("Error loading sound file \"") + path + "\"";
  return sample;
}

void cSound::unloadSample(int sampleId) {
  if (!disabled_) host::snd::sampleUnload(sampleId);
}

cStream* cSound::stream(int handle) const {
  const auto found = streams_.find(handle);
  return found == streams_.end() ? nullptr : found->second.get();
}

int cSound::soundFileOpen(const char* name) {
  cSound* sound = getInstance();
  const cFileSystem* files = getFileSystem();
  if (!sound || !files || !name) return -1;
  std::unique_ptr<cStream> opened;
  try {
    opened.reset(files->open(name));
  } catch (...) {
    // Missing or unreadable: the kit sees -1 and fails the load.
    return -1;
  }
  if (!opened) return -1;
  const int handle = ++lastHandle();
  sound->streams_[handle] = std::move(opened);
  return handle;
}

int cSound::soundFileSeek(int handle, int offset, int origin) {
  const cSound* sound = getInstance();
  cStream* file = sound ? sound->stream(handle) : nullptr;
  if (!file) return -1;
  if (offset != 0 || origin != 2) return 0;
  try {
    const long size = file->size();
    return size < 0 || size > INT_MAX ? -1 : static_cast<int>(size);
  } catch (...) {
    return -1;
  }
}

int cSound::soundFileRead(int handle, void* buffer, int count) {
  const cSound* sound = getInstance();
  cStream* file = sound ? sound->stream(handle) : nullptr;
  if (!file || !buffer || count < 0) return -1;
  try {
    return file->read(buffer, static_cast<unsigned>(count));
  } catch (...) {
    return -1;
  }
}

void cSound::soundFileClose(int handle) {
  cSound* sound = getInstance();
  if (!sound) return;
  const auto found = sound->streams_.find(handle);
  if (found == sound->streams_.end()) return;
  std::unique_ptr<cStream> file = std::move(found->second);
  sound->streams_.erase(found);
  try {
    file->close();
  } catch (...) {
  }
}

} // namespace Engine
