// Fuzz target: the settings file. Any bytes are read as a name-keyed document into
// groups; the settings text written from them must read back as the same groups.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/ConfigStore.h"
#include "engine/core/Settings.h"
#include "engine/core/String.h"
#include "engine/core/XmlElement.h"
#include "engine/core/XmlLoader.h"
#include "host/Utf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!bytes.empty() && bytes[0] == '>') bytes[0] = '<';  // XML only: the settings file is never binary
  Engine::cXmlElement document;
  std::string error;
  try {
    if (!Engine::buildDocument(document, bytes.data(), bytes.size(), error)) return 0;
  } catch (const Engine::cString<std::string>&) {
    return 0;  // a "copy" of another file: there is no file system here
  }
  Engine::cConfigStore::Groups groups;
  Engine::cConfigStore::readGroups(document, groups);

  const std::string saved = host::wideToUtf16le(Engine::cSettings::fileText(groups), true);
  Engine::cXmlElement again;
  if (!Engine::buildDocument(again, saved.data(), saved.size(), error)) std::abort();
  Engine::cConfigStore::Groups reread;
  Engine::cConfigStore::readGroups(again, reread);
  if (reread != groups) std::abort();
  return 0;
}
