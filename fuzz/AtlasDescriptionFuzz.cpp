// Fuzz target: the atlas description reader over any bytes, built as the
// hash-keyed document the atlas loader asks for (XML, or the binary form when
// the first byte is '>'). Every frame must come out under a lower-cased id.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <boost/make_shared.hpp>

#include "engine/core/String.h"
#include "engine/core/XmlHashedElement.h"
#include "engine/core/XmlLoader.h"
#include "engine/platform/Atlas.h"
#include "engine/platform/ProcessHelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool logsAside = [] {
    // Refused copies are logged; keep the log out of the working folder.
    Engine::setLogFolder(L"/tmp");
    return true;
  }();
  (void)logsAside;
  auto document = boost::make_shared<Engine::cXmlHashedElement>();
  std::string error;
  try {
    if (!Engine::buildDocument(*document, reinterpret_cast<const char*>(data), size, error)) return 0;
  } catch (const Engine::cString<std::string>&) {
    return 0;   // a "copy" of another file: there is no file system here
  }
  std::string imagePath;
  Engine::cAtlas::FrameMap frames;
  Engine::cAtlas::readDescription(*document, imagePath, frames);
  for (const auto& entry : frames)
    for (char c : entry.first)
      if (c >= 'A' && c <= 'Z') std::abort();
  return 0;
}
