// Configuration stores for graphics tests (see GraphicsStores.h).
#include "support/GraphicsStores.h"

#include "engine/core/Constants.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Settings.h"
#include "engine/core/TextUtils.h"
#include "host/Utf.h"
#include "support/ErrorLog.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"

namespace test {
namespace {

// One element per entry under a root: later entries of a group add keys.
std::string document(const char* root, const std::vector<ConfigEntry>& entries) {
  std::string xml = std::string("<") + root + ">";
  for (const ConfigEntry& e : entries)
    xml += "<" + e.group + " " + e.key + "=\"" +
           host::wideToUtf8(Engine::escapeXml(host::utf8ToWide(e.value))) + "\"/>";
  return xml + "</" + root + ">";
}

} // namespace

struct GraphicsStores::State {
  ScopedDataHome home;
  TempDir dir;
  std::unique_ptr<Engine::cFileSystem> files;
  std::unique_ptr<Engine::cConstants> constants;
  std::unique_ptr<Engine::cSettings> settings;
};

GraphicsStores::GraphicsStores(GraphicsConfig config) : s_(new State) {
  errorLogText();   // the "error" channel opens in a folder of its own
  config.constants.insert(config.constants.begin(), ConfigEntry{"game", "app_directory", kTestAppDirectory});
  s_->dir.write("Data/sys/constants.xml", document("constants", config.constants));
  s_->dir.write("Data/sys/settings.xml", document("settings", config.settings));
  for (const DataFile& file : config.files) s_->dir.write("Data/" + file.path, file.bytes);
  s_->files = std::make_unique<Engine::cFileSystem>(host::utf8ToWide(s_->dir.file("Data")), "pack");
  s_->constants = std::make_unique<Engine::cConstants>("sys/constants.xml");
  s_->settings = std::make_unique<Engine::cSettings>("sys/settings.xml");
}

// The settings store saves through the file system, so it goes first.
GraphicsStores::~GraphicsStores() {
  s_->settings.reset();
  s_->constants.reset();
  s_->files.reset();
}

std::string GraphicsStores::setting(const std::string& group, const std::string& key) const {
  std::wstring text;
  s_->settings->getWString(host::utf8ToWide(group), host::utf8ToWide(key), text);
  return host::wideToUtf8(text);
}

void GraphicsStores::set(const std::string& group, const std::string& key, const std::string& value) {
  s_->settings->setWString(host::utf8ToWide(group), host::utf8ToWide(key), host::utf8ToWide(value));
}

} // namespace test
