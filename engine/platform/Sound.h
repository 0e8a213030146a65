#pragma once
// Engine::cSound: the engine's sound system over the sound kit (host/Snd.h). It
// loads samples through the virtual file system, plays sound resources as effects
// (group 1) or music (group 2), keeps one volume in percent per group (read from
// and written back to the settings group "Sound") and pauses all sound at once.
// A kit that cannot start (no audio device) leaves the system disabled for good:
// playing returns empty channels, loading returns sample id 0. Main thread only.

#include <map>
#include <memory>
#include <string>

#include "engine/core/Singleton.h"
#include "engine/core/Stream.h"
#include "engine/platform/SoundChannel.h"
#include "engine/platform/SoundResource.h"

namespace Engine {

class cSound : public cSingleton<cSound> {
public:
  // Starts the kit (44100 Hz, 16 bits, 16 voices), hands it the file callbacks
  // below and sets both volumes from the settings store's group "Sound", keys
  // "Music" and "Sound" (100 when absent, not a number, or without a settings
  // store). A disabled system reads no settings. Throws "Object already exist."
  // while another sound system exists, and the wide text "Can't setup squall file
  // callbacks." when the kit refuses the callbacks.
  cSound();
  // Unless disabled: writes both volumes back to the settings store (when there
  // is one), stops all sound and closes the kit. Streams the kit left open are
  // destroyed.
  virtual ~cSound();

  // Plays sound in the effects group at the sound level. start false gives a
  // channel that waits paused (only setPaused(false) starts it). Empty when
  // disabled, when sound is empty, or when the kit gives no voice (then the
  // failure is written to the "error" log).
  virtual SoundChannelPtr playSound(const SoundResourcePtr& sound, bool loop, bool start);
  // Plays sound once in the effects group; the kit ends the voice by itself.
  virtual void playSoundOnce(const SoundResourcePtr& sound);
  // As playSound, in the music group at the music level.
  virtual SoundChannelPtr playMusic(const SoundResourcePtr& sound, bool loop, bool start);

  virtual bool isDisabled() const { return disabled_; }
  // Volumes in percent as the user sees them; not clamped (above 100 the kit
  // plays at full volume). A change applies to every voice of the group.
  virtual unsigned getSoundVolume() const { return soundPercent_; }
  virtual void setSoundVolume(unsigned percent);
  virtual unsigned getMusicVolume() const { return musicPercent_; }
  virtual void setMusicVolume(unsigned percent);
  virtual bool isPaused() const { return paused_; }
  // Pauses or resumes every voice; only a change of the value reaches the kit.
  virtual void setPaused(bool paused);

  // Loads the file at path (a path of the virtual file system, packs included)
  // whole into the kit; the sample id, or 0 when disabled. A file that is missing
  // or no sound throws the std::string "Error loading sound file \"<path>\"".
  int loadSample(const std::string& path);
  // Frees a sample (its voices stop); nothing when disabled.
  void unloadSample(int sampleId);

  // The kit level for a volume percent: linear amplitude percent/100 once the kit
  // squares it (0 -> 0, 25 -> 50, 50 -> 70, 100 -> 100, 1 -> 9).
  static unsigned levelForPercent(unsigned percent);

  // The kit's file callbacks. Handles count up from 2 over the life of the
  // process and are never reused. None of them throws: open answers -1 when the
  // file system opens nothing; the others answer -1 (close: nothing) for a
  // handle that is not open. seek answers the file's size for (0, 2) and 0 for
  // every other request, without moving.
  static int soundFileOpen(const char* name);
  static int soundFileSeek(int handle, int offset, int origin);
  static int soundFileRead(int handle, void* buffer, int count);
  static void soundFileClose(int handle);

private:
  SoundChannelPtr play(const SoundResourcePtr& sound, bool loop, int group, bool start, unsigned level);
  cStream* stream(int handle) const;

  bool paused_ = false;
  // The streams the kit holds open, by handle; owned here.
  std::map<int, std::unique_ptr<cStream>> streams_;
  unsigned musicPercent_ = 100;
  unsigned soundPercent_ = 100;
  unsigned musicLevel_ = 100;
  unsigned soundLevel_ = 100;
  bool disabled_ = false;
};

} // namespace Engine
