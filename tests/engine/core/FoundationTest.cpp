// The engine foundation started headless, as the application starts it, up to the
// strings table: file system over a data root with a pack, resource manager,
// constants, settings, strings, then the game's profile store. A run changes a
// profile and a setting and shuts down in order; the next run finds all of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Constants.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Profiles.h"
#include "engine/core/Settings.h"
#include "engine/core/String.h"
#include "engine/core/StringTable.h"
#include "engine/platform/ResourceManager.h"
#include "host/Utf.h"
#include "support/ErrorLog.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace {

using Engine::cProfiles;

const char kApp[] = "Quillmoor Foundation Test";

// The services in the order the application creates them (the window, graphics,
// input, timer, sound and frame core, which sit between settings and strings,
// are left out: nothing here draws). Destroyed in the application's order.
class Foundation {
public:
  explicit Foundation(const std::string& root) {
    files_ = std::make_unique<Engine::cFileSystem>(Engine::toWide(root), "pack");
    resources_ = std::make_unique<Engine::cResourceManager>();
    constants_ = std::make_unique<Engine::cConstants>("sys/constants.xml");
    settings_ = std::make_unique<Engine::cSettings>("sys/settings.xml");
    strings_ = std::make_unique<Engine::cStringTable>();
  }
  ~Foundation() {
    strings_.reset();
    settings_.reset();  // writes sys/settings.xml
    constants_.reset();
    resources_.reset();
    files_.reset();
  }
  Engine::cSettings& settings() { return *settings_; }
  Engine::cStringTable& strings() { return *strings_; }

private:
  std::unique_ptr<Engine::cFileSystem> files_;
  std::unique_ptr<Engine::cResourceManager> resources_;
  std::unique_ptr<Engine::cConstants> constants_;
  std::unique_ptr<Engine::cSettings> settings_;
  std::unique_ptr<Engine::cStringTable> strings_;
};

std::vector<std::string> filesUnder(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    out.push_back(entry.path().string() + " " + std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Foundation, RestartFindsProfilesAndSettingsAsLeft) {
  const size_t errorsBefore = test::errorLogText().size();
  test::ScopedDataHome home;
  test::TempDir root;
  root.write("sys/constants.xml", std::string("<constants><game app_directory=\"") + kApp +
                                      "\" profiles=\"profiles\" DumpStrings=\"0\"/></constants>");
  root.write("sys/settings.xml", "<settings><graphics width=\"800\" height=\"600\"/></settings>");
  const std::wstring strings = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Strings>"
                               L"<s><text>New game</text><translation>Neues Spiel</translation></s></Strings>";
  test::writeZip(root.file("data.pack"), {{"sys/strings.xml", host::wideToUtf16le(strings, true)}});
  const std::vector<std::string> shipped = filesUnder(root.path());

  {
    Foundation run(root.path());
    EXPECT_EQ(run.strings().translate(L"New game"), L"Neues Spiel");
    EXPECT_EQ(run.strings().translate(L"Quit"), L"Quit");
    EXPECT_FALSE(cProfiles::hasProfilesFile());

    // The main menu's first player, then a switch to a second one.
    cProfiles::setProp(L"CurrentLevel", 0);  // set by the program entry before any store
    auto store = std::make_unique<cProfiles>(L"Anna");
    cProfiles::setProp(L"CurrentLevel", 3);
    cProfiles::setProp(L"MusicVolume", 40u);
    store.reset();
    store = std::make_unique<cProfiles>(L"Bob");
    EXPECT_EQ(cProfiles::getProp<int>(L"CurrentLevel"), 0);
    cProfiles::setProp(L"CurrentLevel", 9);
    store->saveAll();

    int width = 0;
    EXPECT_TRUE(run.settings().getInt(L"graphics", L"width", width));
    EXPECT_EQ(width, 800);
    run.settings().setInt(L"graphics", L"width", 1024);
    run.settings().setWString(L"Player", L"last", L"Bob & co");
    store.reset();
  }

  // Nothing was written into the data root.
  EXPECT_EQ(filesUnder(root.path()), shipped);

  {
    Foundation run(root.path());
    EXPECT_EQ(run.strings().translate(L"New game"), L"Neues Spiel");
    int width = 0;
    EXPECT_TRUE(run.settings().getInt(L"graphics", L"width", width));
    EXPECT_EQ(width, 1024);
    std::wstring last;
    EXPECT_TRUE(run.settings().getWString(L"Player", L"last", last));
    EXPECT_EQ(last, L"Bob & co");

    ASSERT_TRUE(cProfiles::hasProfilesFile());
    ASSERT_EQ(cProfiles::readCurrentUser(), L"Bob");
    auto store = std::make_unique<cProfiles>(cProfiles::readCurrentUser());
    EXPECT_EQ(cProfiles::getProp<int>(L"CurrentLevel"), 9);
    std::vector<std::wstring> names;
    store->getNames(names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Anna", L"Bob"}));
    store.reset();
    store = std::make_unique<cProfiles>(L"Anna");
    EXPECT_EQ(cProfiles::getProp<int>(L"CurrentLevel"), 3);
    EXPECT_EQ(cProfiles::getProp<unsigned int>(L"MusicVolume"), 40u);
    store.reset();
  }
  EXPECT_EQ(test::errorLogText().size(), errorsBefore) << test::errorLogText();
  cProfiles::clearProps();
}

} // namespace
