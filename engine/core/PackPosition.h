#pragma once
// Engine::cPackPosition: where one entry of a zip pack lies, as the pack finder
// reports it and a pack stream goes back to it without scanning the pack again.

#include <cstdint>

namespace Engine {

struct cPackPosition {
  uint64_t directoryOffset = 0;  // offset of the entry's central-directory record
  uint64_t entryNumber = 0;      // the entry's index in the central directory
};

} // namespace Engine
