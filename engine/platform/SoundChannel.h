#pragma once
// Engine::cSoundChannel: one voice of the sound kit, handed out by Engine::cSound
// as a shared pointer. Releasing the last pointer stops the voice, finished or not,
// and lets go of the sound resource that keeps its sample loaded.

#include <boost/shared_ptr.hpp>

#include "engine/platform/SoundResource.h"

namespace Engine {

class cSoundChannel {
public:
  // Group numbers of the kit: sound effects and music.
  static constexpr int soundGroup = 1;
  static constexpr int musicGroup = 2;

  // channel: the kit's channel id, sound: the resource it plays (shared, not
  // copied). A negative id stores "Error sound channel creating. Error code:<id>"
  // as the last-error text and throws it as an Engine::cString<std::string>; the
  // sound system never passes one (it logs the failure and makes no channel).
  cSoundChannel(int channel, const SoundResourcePtr& sound);
  // Stops the voice (when the sound system still runs), then releases the resource.
  virtual ~cSoundChannel();
  cSoundChannel(const cSoundChannel&) = delete;
  cSoundChannel& operator=(const cSoundChannel&) = delete;

  // Pauses the voice; nothing when the sound system is disabled or gone, or when
  // the voice is already paused. There is no resume of one channel: resuming is
  // cSound::setPaused(false) for all sound at once.
  void pause();

  int getChannel() const { return channel_; }
  // soundGroup or musicGroup; 0 until the maker sets it.
  int getGroup() const { return group_; }
  void setGroup(int group) { group_ = group; }
  const SoundResourcePtr& getSound() const { return sound_; }

private:
  int channel_;
  SoundResourcePtr sound_;
  int group_ = 0;
};

using SoundChannelPtr = boost::shared_ptr<cSoundChannel>;

} // namespace Engine
