// Starting and stopping the services under the stores for a test.
#include "support/FoundationServices.h"

#include "engine/core/Constants.h"
#include "engine/core/FileSystem.h"
#include "engine/core/String.h"
#include "engine/platform/ResourceManager.h"
#include "host/Utf.h"
#include "support/TempDir.h"

namespace test {

// Three services come up one after another and go down in reverse, so the constants store can name
// its file relative to the root already given to the file system. A separate helper turns a
// UTF-16LE file into wide text.
FoundationServices::FoundationServices(const std::string& rootFolder) {
  files_ = std::make_unique<Engine::cFileSystem>(Engine::toWide(rootFolder), "pack");
  resources_ = std::make_unique<Engine::cResourceManager>();
  constants_ = std::make_unique<Engine::cConstants>("sys/constants.xml");
}

FoundationServices::~FoundationServices() {
  constants_.reset();
  resources_.reset();
  files_.reset();
}

std::wstring readUtf16File(const std::string& fullPath) {
  std::string bytes = TempDir::read(fullPath);
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') bytes.erase(0, 2);
  // Half the byte count goes in, so an odd last byte is left out.
  return host::utf16leToWide(bytes.data(), bytes.size() / 2);
}

} // namespace test
