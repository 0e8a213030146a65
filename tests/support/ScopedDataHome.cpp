// Private data homes and constants files for tests that build a file system.
#include "support/ScopedDataHome.h"

namespace test {

const char* const kTestAppDirectory = "Quillmoor Test";

ScopedDataHome::ScopedDataHome() : env_("XDG_DATA_HOME", dir_.path()) {}

std::string ScopedDataHome::dataFolder(const std::string& appDirectory) const {
  return dir_.path() + "/" + appDirectory + "/";
}

std::string writeConstants(const std::string& rootFolder, const std::string& appDirectory) {
  const std::string path = rootFolder + "/sys/constants.xml";
  const std::string xml = "<constants><game app_directory=\"" + appDirectory + "\"/></constants>";
  return TempDir::writeFile(path, xml);
}

} // namespace test
