#pragma once
// cGameSounds: the game's sound table. Sound ids map to sounds declared once in
// "GameSounds.xml" (each loaded when first used); playSingle keeps a cooldown per id for
// sounds many objects trigger at once, and one music channel restarts only
// when the music really changes. A hidden, disabled view whose absolute update
// counts the cooldowns down; one instance, made by the entry, never deleted.

#include <list>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Singleton.h"
#include "engine/platform/SoundChannel.h"
#include "engine/platform/SoundResource.h"
#include "engine/ui/View.h"

namespace Engine {
class cSound;
}

class cGameSounds : public Engine::cView, public Engine::cSingleton<cGameSounds> {
public:
  static constexpr const char* FILE_NAME = "GameSounds.xml";

  // Registers the one table (a second throws "Object already exist."), loads
  // FILE_NAME through the resource manager (its exceptions pass out), takes the
  // sound system (none plays nothing but keeps the bookkeeping) and runs hidden
  // and disabled with absolute updates.
  cGameSounds();
  ~cGameSounds() override;

  // Null before construction.
  static cGameSounds* instance() { return getInstance(); }

  // Refills the table from the root's children, each with "id" (its first
  // word) and "path" (a sound file; one the file system holds is loaded when
  // first played or asked for, any other now, so a missing file throws the
  // resource manager's load error here; a file that turns out damaged when first
  // used is logged once and stays silent, rather than ending a level in play). Throws a std::string naming
  // FILE_NAME for an element without id or path and for an id declared twice
  // (the table is then partly filled).
  void loadXML(const Engine::XmlNodePtr& node) override;

  // The sound of id. Throws the std::string "Unknown sound id: " + id.
  Engine::SoundResourcePtr getSound(const std::string& id) const;
  // Plays id once in the sound group. Unknown ids throw as getSound.
  void play(const std::string& id);
  // Plays id once unless its cooldown runs; then the cooldown becomes delay
  // plus a random part from 0 to spread (seconds of scaled frame time). Throws
  // "cGameSounds::playSingle(): unknown sound id: " + id.
  void playSingle(const std::string& id, float delay, float spread);
  // setMusic with id's sound. Unknown ids throw as getSound.
  void playMusic(const std::string& id, bool force);
  // Restarts the music (looped, music group) when forced, when none is held or
  // when sound is another resource than the one playing; otherwise it goes on.
  void setMusic(const Engine::SoundResourcePtr& sound, bool force);
  // Lets the music channel go, which stops it.
  void stopMusic();
  // Whether a music channel is held.
  bool hasMusic() const { return static_cast<bool>(music_); }
  // The sound the music channel plays; empty without music.
  Engine::SoundResourcePtr getMusicSound() const { return music_ ? music_->getSound() : Engine::SoundResourcePtr(); }
  // New looped channels the caller owns, in the sound or the music group; the
  // table's music is untouched. Unknown ids throw as getSound.
  Engine::SoundChannelPtr playLoop(const std::string& id);
  Engine::SoundChannelPtr playMusicLoop(const std::string& id);

  // Counts every running cooldown down by the frame's scaled time.
  void update() override;
  // The table is never enabled, so this is the pass that runs update.
  void absoluteUpdate() override { update(); }

  // Lets go of every sound, the music channel and the sound system before the
  // application deletes them; the table is empty afterwards. Registered with
  // the game engine's shutdown by the entry.
  void release();

  // Seconds left of id's cooldown; 0 for an unknown id.
  float getCooldown(const std::string& id) const;

private:
  struct Record {
    float cooldown = 0.0f;
    std::string path;
    mutable Engine::SoundResourcePtr sound;  // loaded when first asked for
    mutable bool refused = false;            // its load failed: silent from then on
  };

  const Record& find(const std::string& id) const;
  // The record's sound, loaded through the resource manager on first use; null
  // when that load fails (logged the first time).
  static const Engine::SoundResourcePtr& soundOf(const Record& record);

  std::map<std::string, std::unique_ptr<Record>> sounds_;
  // Records whose cooldown runs; owned by sounds_. A record whose cooldown was
  // set to 0 may stand here more than once until the next update.
  std::list<Record*> cooldowns_;
  Engine::cSound* sound_ = nullptr;
  Engine::SoundChannelPtr music_;
};

// The sound table; null before the entry made it.
cGameSounds* getGameSounds();
