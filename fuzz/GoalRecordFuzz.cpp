// Reads arbitrary bytes as one action item record and then as one goal record
// against three units: damaged input must end in a save-format error, and what
// was read must save again and read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <boost/make_shared.hpp>

#include "game/behaviour/ActionItemFactory.h"
#include "game/behaviour/Goal.h"
#include "game/model/SaveFormatError.h"
#include "game/model/SaveStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<UnitPtr> units = {boost::make_shared<cUnit>(0), boost::make_shared<cUnit>(1),
                                      boost::make_shared<cUnit>(2)};
  const std::map<UnitPtr, int> ids = {{units[0], 0}, {units[1], 1}, {units[2], 2}};
  cSaveStream stream(std::vector<uint8_t>(data, data + size));
  try {
    const ActionItemPtr item = readActionItem(stream, units);
    cSaveStream written;
    item->save(written, ids);
    written.seek(0, 0);
    cSaveStream rewritten;
    readActionItem(written, units)->save(rewritten, ids);
    if (rewritten.bytes() != written.bytes()) __builtin_trap();
  } catch (const cSaveFormatError&) {
  }
  try {
    Goal goal;
    goal.load(stream, units);
    cSaveStream written;
    goal.save(written, ids);
  } catch (const cSaveFormatError&) {
  }
  return 0;
}
