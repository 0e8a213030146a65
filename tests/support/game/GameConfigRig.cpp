// Configurations over test-made data roots.
#include "support/game/GameConfigRig.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "engine/core/Profiles.h"
#include "engine/core/Settings.h"
#include "engine/core/XmlHashedElement.h"
#include "engine/core/XmlLoader.h"
#include "game/model/GameConfig.h"
#include "support/FoundationServices.h"

namespace test {

// Turns XML texts into a running game configuration and parses single texts for loaders. The
// constructor writes the data root before starting the services that read it, and opens the
// settings store last because it reads through them. Building the configuration and starting a
// profile are separate later steps that can be repeated, each replacing the previous object. The
// installed configuration is a plain pointer to one the rig owns, so it is uninstalled before that
// object is destroyed.
GameConfigRig::GameConfigRig(const GameDataFiles& files, const std::string& settingsXml,
                             const char* profilesFolder) {
  std::string game = std::string("<game app_directory=\"") + kTestAppDirectory + "\"";
  if (profilesFolder != nullptr) game += std::string(" profiles=\"") + profilesFolder + "\"";
  root_.write("sys/constants.xml", "<constants>" + game + "/></constants>");
  const std::pair<const char*, const std::string*> data[] = {{"Game/Game.xml", &files.game},
                                                              {"Units/StartPoint.xml", &files.startPoint},
                                                              {"Resources/Resources.xml", &files.resources},
                                                              {"Units/Units.xml", &files.units}};
  for (const auto& file : data) {
    if (!file.second->empty()) root_.write(file.first, *file.second);
  }
  for (const auto& file : files.extra) root_.write(file.first, file.second);
  if (!settingsXml.empty()) root_.write("sys/settings.xml", settingsXml);
  services_ = std::make_unique<FoundationServices>(root_.path());
  if (!settingsXml.empty()) settings_ = std::make_unique<Engine::cSettings>("sys/settings.xml");
}

GameConfigRig::~GameConfigRig() {
  // Clears the global pointer first, then tears down in reverse order of dependence, with the
  // services last.
  GameConfig::install(nullptr);
  config_.reset();
  profiles_.reset();
  settings_.reset();
  services_.reset();
}

GameConfig& GameConfigRig::build() {
  // The old configuration goes before the new one is constructed, so if the constructor throws,
  // none is left installed.
  GameConfig::install(nullptr);
  config_.reset();
  config_ = std::make_unique<GameConfig>();
  GameConfig::install(config_.get());
  return *config_;
}

Engine::cProfiles& GameConfigRig::startProfile(const std::wstring& user) {
  // Without this reset the new store would be constructed while the old one still existed, as
  // assignment frees the old one only afterwards.
  profiles_.reset();
  profiles_ = std::make_unique<Engine::cProfiles>(user);
  return *profiles_;
}

void GameConfigRig::stopProfile() { profiles_.reset(); }

GameDataFiles dataFilesFrom(const std::vector<std::pair<std::string, std::string>>& files) {
  GameDataFiles data;
  const std::pair<const char*, std::string*> named[] = {{"Game/Game.xml", &data.game},
                                                        {"Units/StartPoint.xml", &data.startPoint},
                                                        {"Resources/Resources.xml", &data.resources},
                                                        {"Units/Units.xml", &data.units}};
  // A text missing from the list keeps its default, such as an empty Units element. If one of the
  // four paths occurs twice the later text wins, while other files are all kept in order.
  for (const auto& file : files) {
    std::string* field = nullptr;
    for (const auto& name : named) {
      if (file.first == name.first) field = name.second;
    }
    if (field != nullptr) {
      *field = file.second;
    } else {
      data.extra.push_back(file);
    }
  }
  return data;
}

Engine::XmlNodePtr parseXml(const std::string& xml) {
  auto document = boost::make_shared<Engine::cXmlHashedElement>();
  std::string error;
  const bool built = Engine::buildDocument(*document, xml.data(), xml.size(), error);
  // This check does not end the test, so a caller goes on running after a failed parse and has to
  // expect null.
  EXPECT_TRUE(built) << error << " in " << xml;
  return built ? document : nullptr;
}

} // namespace test
