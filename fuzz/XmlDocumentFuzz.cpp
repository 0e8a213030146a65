// Fuzz target: the XML document loader, name-keyed and hash-keyed, over any bytes
// (a leading '>' byte is flipped so every input reaches the XML parser).
#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/make_shared.hpp>

#include "engine/core/XmlElement.h"
#include "engine/core/XmlHashedElement.h"
#include "engine/core/XmlLoader.h"
#include "fuzz/DocumentFuzzWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!bytes.empty() && bytes[0] == '>') bytes[0] = '<';
  std::string error;
  auto named = boost::make_shared<Engine::cXmlElement>();
  if (Engine::buildDocument(*named, bytes.data(), bytes.size(), error)) fuzz::walkDocument(*named);
  auto hashed = boost::make_shared<Engine::cXmlHashedElement>();
  if (Engine::buildDocument(*hashed, bytes.data(), bytes.size(), error)) fuzz::walkDocument(*hashed);
  return 0;
}
