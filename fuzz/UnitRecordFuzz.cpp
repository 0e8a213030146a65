// Reads a unit's arrival routes and tutorial tips of the level save from
// arbitrary bytes: damaged input must end in a save-format error, and a record
// read once must write the bytes it was read from.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/model/Route.h"
#include "game/model/SaveFormatError.h"
#include "game/model/SaveStream.h"
#include "game/model/TutorialTip.h"

namespace {

template <class Record>
void readBack(cSaveStream& stream, Record& record, Record& again) {
  const long start = stream.seek(0, 1);
  record.load(stream);
  const long end = stream.seek(0, 1);
  cSaveStream written;
  record.save(written);
  const std::vector<uint8_t>& bytes = stream.bytes();
  // Texts decode and encode losslessly and flags may hold any nonzero byte.
  if (written.bytes().size() != static_cast<size_t>(end - start)) __builtin_trap();
  if (!std::equal(bytes.begin() + start, bytes.begin() + end - 1, written.bytes().begin())) __builtin_trap();
  written.seek(0, 0);
  again.load(written);
  cSaveStream rewritten;
  again.save(rewritten);
  if (rewritten.bytes() != written.bytes()) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cSaveStream stream(std::vector<uint8_t>(data, data + size));
  try {
    while (stream.seek(0, 1) < stream.size()) {
      cRoute route, routeAgain;
      readBack(stream, route, routeAgain);
      TutorialTip tip{boost::shared_ptr<cUnit>()}, tipAgain{boost::shared_ptr<cUnit>()};
      readBack(stream, tip, tipAgain);
    }
  } catch (const cSaveFormatError&) {
  }
  return 0;
}
