// Reads upgrade records and resource sets of the level save from arbitrary bytes:
// every damaged input must end in a save-format error, and a record read once
// must write bytes that read and write back unchanged.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/model/SaveFormatError.h"
#include "game/model/SaveStream.h"
#include "game/model/UpgradeRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cSaveStream stream(std::vector<uint8_t>(data, data + size));
  try {
    while (stream.seek(0, 1) < stream.size()) {
      const long start = stream.seek(0, 1);
      UpgradeRecord record;
      record.load(stream);
      const long end = stream.seek(0, 1);
      cSaveStream written;
      record.save(written);
      // Repeated ids collapse to the first, so the form never grows.
      if (written.bytes().size() > static_cast<size_t>(end - start)) __builtin_trap();
      written.seek(0, 0);
      UpgradeRecord again;
      again.load(written);
      cSaveStream rewritten;
      again.save(rewritten);
      if (rewritten.bytes() != written.bytes()) __builtin_trap();
    }
  } catch (const cSaveFormatError&) {
  }
  return 0;
}
