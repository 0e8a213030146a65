// Sound channel: a kit voice whose life ends with its last shared pointer.
#include "engine/platform/SoundChannel.h"

#include "engine/core/String.h"
#include "engine/platform/LastError.h"
#include "engine/platform/Sound.h"
#include "host/Snd.h"

namespace Engine {

namespace {

// True while the kit runs under a working sound system.
bool kitRunning() {
  const cSound* sound = cSound::getInstance();
  return sound != nullptr && !sound->isDisabled();
}

} // namespace

cSoundChannel::cSoundChannel(int channel, const SoundResourcePtr& sound) : channel_(channel), sound_(sound) {
  if (channel < 0) {
    lastErrorMessage() = "Error sound channel creating. Error code:" + std::to_string(channel);
    throw cString<std::string>(lastErrorMessage());
  }
}

cSoundChannel::~cSoundChannel() {
  // After the sound system's shutdown the kit is closed and the id means nothing.
  if (kitRunning()) host::snd::channelStop(channel_);
}

void cSoundChannel::pause() {
  if (!kitRunning()) return;
  if (host::snd::channelStatus(channel_) == host::snd::Paused) return;
  host::snd::channelPause(channel_, 1);
}

} // namespace Engine
