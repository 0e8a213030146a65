// The game's sound table; see GameSounds.h.
#include "game/scene/GameSounds.h"

#include "engine/core/ErrorReport.h"
#include "engine/core/FileSystem.h"
#include "engine/core/FromString.h"
#include "engine/core/Random.h"
#include "engine/core/String.h"
#include "engine/core/XmlNode.h"
#include "engine/platform/DataFileRefusal.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Sound.h"
#include "engine/platform/Timer.h"

namespace {

// Maps sound ids to files, loads each sound late and plays it through the sound system. loadXML
// fills sounds_, find turns an id into its record, and soundOf turns a record into its sound.
// playSingle also puts the record into cooldowns_, which update counts down and empties.
// cooldowns_ holds bare pointers into sounds_, so the two must be cleared together.
std::string inFile() { return std::string(" in \"") + cGameSounds::FILE_NAME + "\""; }

} // namespace

cGameSounds::cGameSounds() : Engine::cView(nullptr) {
  loadXML(Engine::getResourceManager()->getDocument(FILE_NAME, true));
  sound_ = Engine::cSound::getInstance();
  hide();
  disable();
  absoluteEnable();
}

cGameSounds::~cGameSounds() { release(); }

void cGameSounds::loadXML(const Engine::XmlNodePtr& node) {
  cooldowns_.clear();
  sounds_.clear();
  Engine::XmlNodeList children;
  if (node) node->getChildren(children);
  int position = 0;
  for (const Engine::XmlNodePtr& child : children) {
    // Counted from 1, so an error in the first element names element 1.
    ++position;
    std::string id;
    Engine::fromString(id, child->getAttribute(L"id"));
    if (id.empty()) {
      throw Engine::cDataFileRefusal(std::string("cGameSounds::loadXML(): sound element ") +
                                     std::to_string(position) + " has no id" + inFile());
    }
    // Tested before the record is stored, since the assignment below would silently replace the
    // earlier one.
    if (sounds_.count(id) != 0) {
      throw Engine::cDataFileRefusal(std::string("cGameSounds::loadXML(): duplicated sound id: ") + id + inFile());
    }
    const std::string path = Engine::toNarrow(child->getAttribute(L"path"));
    if (path.empty()) {
      throw Engine::cDataFileRefusal(std::string("cGameSounds::loadXML(): sound id ") + id + " has no path" + inFile());
    }
    auto record = std::make_unique<Record>();
    record->path = path;
    // A sound is decoded when first asked for: the table names every piece of
    // music, minutes of audio that would all be decoded before the first
    // screen. A file the packs do not hold is still refused here, by the
    // resource manager's own load and message.
    const Engine::cFileSystem* files = Engine::getFileSystem();
    if (files == nullptr || !files->exists(path)) record->sound = Engine::getResourceManager()->getSound(path);
    sounds_[id] = std::move(record);
  }
}

const cGameSounds::Record& cGameSounds::find(const std::string& id) const {
  const auto found = sounds_.find(id);
  // Throws a std::string, which a handler for std::exception does not catch.
  if (found == sounds_.end()) throw std::string("Unknown sound id: ") + id;
  return *found->second;
}

const Engine::SoundResourcePtr& cGameSounds::soundOf(const Record& record) {
  // A refused record returns its null sound here, so a damaged file costs one load attempt and one
  // log line.
  if (record.sound || record.refused) return record.sound;
  try {
    record.sound = Engine::getResourceManager()->getSound(record.path);
  } catch (const std::string& error) {
    // Only a thrown std::string marks the record. Another kind of exception passes out and leaves
    // it unmarked, so the next use tries the load again.
    record.refused = true;
    Engine::logError("cGameSounds: " + error + "; it is not played");
  }
  return record.sound;
}

Engine::SoundResourcePtr cGameSounds::getSound(const std::string& id) const { return soundOf(find(id)); }

void cGameSounds::play(const std::string& id) {
  const Record& record = find(id);
  // Without a sound system the file is not even loaded, but an unknown id has already thrown
  // above.
  if (sound_ != nullptr) sound_->playSoundOnce(soundOf(record));
}

void cGameSounds::playSingle(const std::string& id, float delay, float spread) {
  const auto found = sounds_.find(id);
  if (found == sounds_.end()) {
    throw std::string("cGameSounds::playSingle(): unknown sound id: ") + id;
  }
  Record& record = *found->second;
  if (record.cooldown > 0.0f) return;
  if (sound_ != nullptr) sound_->playSoundOnce(soundOf(record));
  // A delay of 0.5 with a spread of 0.2 blocks the id for 0.5 to 0.7 seconds. The random part
  // keeps repeated triggers from falling into a fixed beat.
  record.cooldown = delay + Engine::randomFloat(0.0f, spread);
  cooldowns_.push_back(&record);
}

// A sound that failed to load arrives in setMusic as null. That differs from the sound of the
// running music, so the old music is let go.
void cGameSounds::playMusic(const std::string& id, bool force) { setMusic(soundOf(find(id)), force); }

void cGameSounds::setMusic(const Engine::SoundResourcePtr& sound, bool force) {
  // One resource per path in the manager's cache: two ids of one file are one music.
  const bool restart = force || !music_ || music_->getSound() != sound;
  if (!restart) return;
  // The old channel goes before the new one starts, so the two pieces do not overlap.
  music_.reset();
  if (sound_ != nullptr) music_ = sound_->playMusic(sound, true, true);
}

void cGameSounds::stopMusic() { music_.reset(); }

Engine::SoundChannelPtr cGameSounds::playLoop(const std::string& id) {
  const Record& record = find(id);
  // The channel is empty without a sound system, so the caller has to test it before use.
  return sound_ != nullptr ? sound_->playSound(soundOf(record), true, true) : Engine::SoundChannelPtr();
}

Engine::SoundChannelPtr cGameSounds::playMusicLoop(const std::string& id) {
  const Record& record = find(id);
  return sound_ != nullptr ? sound_->playMusic(soundOf(record), true, true) : Engine::SoundChannelPtr();
}

void cGameSounds::update() {
  if (cooldowns_.empty()) return;
  const float dt = Engine::scaledFrameTime();
  for (auto it = cooldowns_.begin(); it != cooldowns_.end();) {
    Record* record = *it;
    record->cooldown -= dt;
    // A not-a-number cooldown compares false and stays listed.
    if (record->cooldown <= 0.0f) {
      // The last step can overshoot: 0.1 left less a frame of 0.16 gives -0.06. Storing 0 keeps
      // getCooldown from reporting a negative time.
      record->cooldown = 0.0f;
      it = cooldowns_.erase(it);
    } else {
      ++it;
    }
  }
}

void cGameSounds::release() {
  // The music goes while the sound system still exists, and the cooldown pointers go before the
  // records they point to. A second call, such as the destructor's after shutdown, finds
  // everything empty and changes nothing.
  music_.reset();
  cooldowns_.clear();
  sounds_.clear();
  sound_ = nullptr;
}

float cGameSounds::getCooldown(const std::string& id) const {
  const auto found = sounds_.find(id);
  return found != sounds_.end() ? found->second->cooldown : 0.0f;
}

cGameSounds* getGameSounds() { return cGameSounds::getInstance(); }
