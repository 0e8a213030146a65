// Fuzz target: the XML document loader, name-keyed and hash-keyed, over any bytes
// (a leading '>' byte is flipped so every input reaches the XML parser).
#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/make_shared.hpp>

#include "engine/core/String.h"
#include "engine/core/XmlElement.h"
#include "engine/core/XmlHashedElement.h"
#include "engine/core/XmlLoader.h"
#include "engine/platform/ProcessHelpers.h"
#include "fuzz/DocumentFuzzWalk.h"

namespace {

// A "copy" of another file fails here (there is no file system); that failure is an
// exception by design. Copies within the document run in full.
template <class Element>
void buildAndWalk(const std::string& bytes) {
  auto document = boost::make_shared<Element>();
  std::string error;
  try {
    if (Engine::buildDocument(*document, bytes.data(), bytes.size(), error)) fuzz::walkDocument(*document);
  } catch (const Engine::cString<std::string>&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool logsAside = [] {
    // Refused copies are logged; keep the log out of the working folder.
    Engine::setLogFolder(L"/tmp");
    return true;
  }();
  (void)logsAside;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!bytes.empty() && bytes[0] == '>') bytes[0] = '<';
  buildAndWalk<Engine::cXmlElement>(bytes);
  buildAndWalk<Engine::cXmlHashedElement>(bytes);
  return 0;
}
