// Fuzz target: the binary document reader, both variants. The input is the file
// after its '>' form byte, placed in a buffer of exactly the file's size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include <boost/make_shared.hpp>

#include "engine/core/XmlElement.h"
#include "engine/core/XmlHashedElement.h"
#include "engine/core/XmlLoader.h"
#include "fuzz/DocumentFuzzWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t fileSize = size + 1;
  std::unique_ptr<char[]> file(new char[fileSize]);
  file[0] = '>';
  if (size > 0) std::memcpy(file.get() + 1, data, size);
  std::string error;
  auto named = boost::make_shared<Engine::cXmlElement>();
  if (Engine::buildDocument(*named, file.get(), fileSize, error)) fuzz::walkDocument(*named);
  auto hashed = boost::make_shared<Engine::cXmlHashedElement>();
  if (Engine::buildDocument(*hashed, file.get(), fileSize, error)) fuzz::walkDocument(*hashed);
  return 0;
}
