// Reads counted UTF-16 texts one after another from arbitrary bytes with the
// bounds-checked reader; a written text must read back unchanged.
#include "engine/core/TextUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t offset = 0;
  while (offset < size) {
    std::wstring text;
    const size_t used = Engine::readCountedText(data + offset, size - offset, text);
    if (used == 0) break;
    if (used > size - offset) __builtin_trap();
    offset += used;

    std::string bytes;
    Engine::writeCountedText(bytes, text);
    std::wstring back;
    if (Engine::readCountedText(bytes.data(), bytes.size(), back) != bytes.size()) __builtin_trap();
    if (!text.empty() && back != text) __builtin_trap();
  }
  return 0;
}
