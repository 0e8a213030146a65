#pragma once
// A game configuration built over a data root the test writes, installed as the
// one getGameConfig answers while the rig lives; and hash-keyed documents made
// from XML text for the loaders.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/XmlNode.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"

namespace Engine {
class cProfiles;
class cSettings;
} // namespace Engine

class GameConfig;

namespace test {

class FoundationServices;

// The four data files of a configuration as XML texts; the defaults are the
// smallest that build: no values, one parking row, no resources, no types.
struct GameDataFiles {
  std::string game = "<Game/>";
  std::string startPoint = "<StartPoint><Parking><Row pos1=\"0 0\"/></Parking></StartPoint>";
  std::string resources = "<Resources/>";
  std::string units = "<Units/>";
  // Further files of the data root: (path, text).
  std::vector<std::pair<std::string, std::string>> extra;
};

class GameConfigRig {
public:
  // Writes the files (an empty text leaves a file out), sys/constants.xml with
  // "game" "profiles" = profilesFolder (no such key when null) and, unless
  // settingsXml is empty, sys/settings.xml with a settings store over it; then
  // starts the file system, resource manager and constants store.
  explicit GameConfigRig(const GameDataFiles& files = GameDataFiles(), const std::string& settingsXml = "",
                         const char* profilesFolder = "Profiles");
  ~GameConfigRig();
  GameConfigRig(const GameConfigRig&) = delete;
  GameConfigRig& operator=(const GameConfigRig&) = delete;

  // Builds the configuration and installs it; passes on what its constructor throws.
  GameConfig& build();
  // A profile store with user as the current player.
  Engine::cProfiles& startProfile(const std::wstring& user);
  // No profile store any more.
  void stopProfile();
  // The store was closed and deleted by the program's own end path: forgotten, not deleted again.
  void forgetProfile() { (void)profiles_.release(); }
  // The per-user data folder the file system writes to.
  std::string dataFolder() const { return home_.dataFolder(); }

private:
  ScopedDataHome home_;
  TempDir root_;
  std::unique_ptr<FoundationServices> services_;
  std::unique_ptr<Engine::cSettings> settings_;
  std::unique_ptr<Engine::cProfiles> profiles_;
  std::unique_ptr<GameConfig> config_;
};

// The files of a data root given as (path, text) pairs, the four data files of
// a configuration taken out by their paths.
GameDataFiles dataFilesFrom(const std::vector<std::pair<std::string, std::string>>& files);

// A hash-keyed document built from XML text (as the game's data files are read);
// fails the test's assertion and answers null when the text does not parse.
Engine::XmlNodePtr parseXml(const std::string& xml);

} // namespace test
